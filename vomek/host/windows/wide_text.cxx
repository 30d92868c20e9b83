#include "host/windows/wide_text.hxx"

#include <windows.h>

std::wstring Utf8ToWide( const std::string & text )
{
    if ( text.empty() )
        return {};
    int length = MultiByteToWideChar( CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0 );
    std::wstring wide( (size_t) length, L'\0' );
    MultiByteToWideChar( CP_UTF8, 0, text.data(), (int) text.size(), wide.data(), length );
    return wide;
}

std::string WideToUtf8( const std::wstring & text )
{
    if ( text.empty() )
        return {};
    int length = WideCharToMultiByte( CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr );
    std::string utf8( (size_t) length, '\0' );
    WideCharToMultiByte( CP_UTF8, 0, text.data(), (int) text.size(), utf8.data(), length, nullptr, nullptr );
    return utf8;
}
