#pragma once
// UTF-8 inside the program, UTF-16 at the Windows API.

#include <string>
#include <string_view>

namespace vyk {

// Text that is no UTF-8 (a DOS peer's name) is taken as code page 437, byte by byte.
std::wstring Widen( std::string_view utf8 );
// A broken UTF-16 sequence becomes U+FFFD.
std::string Narrow( std::wstring_view wide );

} // namespace vyk
