#pragma once
// The names an existing file's rival gets in the renaming overwrite modes: "FILE.ZIP" gives
// "FILE.ZI1" ... "FILE.Z99", "FILE" gives "FILE.001", "FILE.C" gives "FILE.C01".

#include <filesystem>
#include <optional>
#include <string>

namespace vyk {

// `name` is a DOS name "BASE" or "BASE.EXT"; `counter` 1..99.
std::string RenamedName( const std::string & name, int counter );

// The first renamed form of `name` in `directory` that names nothing yet.
std::optional<std::string> FirstFreeRenamedName( const std::filesystem::path & directory, const std::string & name );

} // namespace vyk
