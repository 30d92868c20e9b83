#include "host_console.hxx"

#include <cstdio>
#include <string>

#include <windows.h>

#include "cp437.hxx"

namespace paglon {

std::string_view hostSystemName() { return "Windows"; }

void writeMessage( std::string_view cp437 )
{
    if( cp437.empty() ) return;
    std::wstring text;
    for( const char c : cp437 ) text += static_cast<wchar_t>( cp437ToCodePoint( static_cast<unsigned char>( c ) ) );

    const HANDLE out = GetStdHandle( STD_OUTPUT_HANDLE );
    DWORD mode = 0;
    if( GetConsoleMode( out, &mode ) ) {
        // What went through the C library before stays in front.
        std::fflush( stdout );
        DWORD written = 0;
        WriteConsoleW( out, text.data(), static_cast<DWORD>( text.size() ), &written, nullptr );
        return;
    }
    // A file or a pipe gets the bytes that the console would show, as a command's output
    // redirected in cmd.exe does; characters the code page lacks become its nearest ones or '?'.
    UINT codePage = GetConsoleOutputCP();
    if( codePage == 0 ) codePage = GetOEMCP();
    const int length = static_cast<int>( text.size() );
    const int size = WideCharToMultiByte( codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr );
    if( size <= 0 ) return;
    std::string bytes( static_cast<size_t>( size ), '\0' );
    WideCharToMultiByte( codePage, 0, text.data(), length, bytes.data(), size, nullptr, nullptr );
    std::fwrite( bytes.data(), 1, bytes.size(), stdout );
}

}
