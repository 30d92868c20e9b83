#pragma once
// UTF-8 inside the emulator, UTF-16 at the Windows API.

#include <string>

std::wstring Utf8ToWide( const std::string & text );
std::string WideToUtf8( const std::wstring & text );
