/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call to the Windows API only
 * measures, the second fills a string of that size. The strict and the lenient functions share
 * this path and differ in the flags they pass and in whether the caller learns of a failure.
 */
#include "host/windows/wide_text.hxx"

#include <windows.h>

namespace
{

bool WidenWith( DWORD flags, const std::string & text, std::wstring & wide )
{
    wide.clear();
    // The API fails on a length of 0, so empty text has to succeed here.
    if ( text.empty() )
        return true;
    int length = MultiByteToWideChar( CP_UTF8, flags, text.data(), (int) text.size(), nullptr, 0 );
    if ( length <= 0 )
        return false;
    // The size is passed, so no terminator is counted: the bytes C3 A9 give a length of 1.
    wide.resize( (size_t) length );
    return length == MultiByteToWideChar( CP_UTF8, flags, text.data(), (int) text.size(), wide.data(), length );
}

bool NarrowWith( DWORD flags, const wchar_t * wide, size_t size, std::string & text )
{
    text.clear();
    if ( 0 == size )
        return true;
    int length = WideCharToMultiByte( CP_UTF8, flags, wide, (int) size, nullptr, 0, nullptr, nullptr );
    if ( length <= 0 )
        return false;
    text.resize( (size_t) length );
    return length == WideCharToMultiByte( CP_UTF8, flags, wide, (int) size, text.data(), length, nullptr, nullptr );
}

} // namespace

bool Widen( const std::string & text, std::wstring & wide ) { return WidenWith( MB_ERR_INVALID_CHARS, text, wide ); }

bool Narrow( const wchar_t * wide, size_t size, std::string & text ) { return NarrowWith( WC_ERR_INVALID_CHARS, wide, size, text ); }

std::wstring Utf8ToWide( const std::string & text )
{
    std::wstring wide;
    WidenWith( 0, text, wide );
    return wide;
}

std::string WideToUtf8( const std::wstring & text )
{
    std::string utf8;
    NarrowWith( 0, text.data(), text.size(), utf8 );
    return utf8;
}
