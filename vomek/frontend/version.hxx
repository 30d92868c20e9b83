#pragma once

// "Built for <target> <kind> on <dd Mon yyyy> <time> by <compiler> on <host>\n"
const char * build_string();
