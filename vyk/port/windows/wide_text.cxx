#include "port/windows/wide_text.hxx"

#include "text/cp437.hxx"

#include <windows.h>

namespace vyk {

std::wstring Widen( std::string_view utf8 )
{
    if ( utf8.empty() )
        return {};
    const int length = static_cast<int>( utf8.size() );
    const int size = MultiByteToWideChar( CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0 );
    if ( size > 0 )
    {
        std::wstring wide( static_cast<std::size_t>( size ), L'\0' );
        MultiByteToWideChar( CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size );
        return wide;
    }
    std::wstring wide;
    for ( const char c : utf8 )
        wide += static_cast<wchar_t>( Cp437ToUnicode( static_cast<std::uint8_t>( c ) ) );
    return wide;
}

std::string Narrow( std::wstring_view wide )
{
    if ( wide.empty() )
        return {};
    const int length = static_cast<int>( wide.size() );
    const int size = WideCharToMultiByte( CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr );
    std::string utf8( static_cast<std::size_t>( size > 0 ? size : 0 ), '\0' );
    if ( size > 0 )
        WideCharToMultiByte( CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr );
    return utf8;
}

} // namespace vyk
