#pragma once
// The character set of the user's terminal, as the locale names it.

namespace vyk {

// True when the first of LC_ALL, LC_CTYPE and LANG that is set names UTF-8; otherwise text for
// people is written as code page 437 bytes, as on a PC console.
bool LocaleIsUtf8();

} // namespace vyk
