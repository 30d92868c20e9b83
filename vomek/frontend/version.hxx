#pragma once

// "Built for <target> <kind> on <dd Mon yyyy> <time> by <compiler> on <host>\n"
const char * build_string();

// The release of the programs, as --version and the package name it.
const char * package_version();
