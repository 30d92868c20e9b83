#pragma once
// UTF-8 inside the emulator, UTF-16 at the Windows API.

#include <cstddef>
#include <string>

// Strict: false for text that is not valid UTF-8 (or UTF-16), such as a name no host file can have.
bool Widen( const std::string & text, std::wstring & wide );
bool Narrow( const wchar_t * wide, size_t size, std::string & text );

// Lenient: what cannot be converted becomes U+FFFD.
std::wstring Utf8ToWide( const std::string & text );
std::string WideToUtf8( const std::wstring & text );
