#pragma once
// Case conversion of the letters the program knows: A to Z and the accented letters of code
// page 437 that have both cases (written here in UTF-8). Other bytes stay as they are.

#include <string>
#include <string_view>

namespace vyk {

std::string LowerCase( std::string_view text );
std::string UpperCase( std::string_view text );

} // namespace vyk
