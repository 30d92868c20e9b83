// Runs a program on a console of its own with a given output code page, for the tests of what
// a program shows there:  console_run CODEPAGE console|pipe PROGRAM [ARGUMENT]...
// "pipe": the program writes into this helper's standard output; the console only sets the code
// page. "console": it writes on the console, and afterwards the helper prints the console's rows
// as UTF-8, without their trailing blanks. Its exit code is the program's, 125 if the console
// could not be set up. Started without a console (as the tests start programs), it first starts
// itself again on a new, hidden one.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

constexpr int SetupFailed = 125;

std::wstring quoted( const wchar_t * argument )
{
    const std::wstring text( argument );
    return text.find_first_of( L" \t" ) == std::wstring::npos && !text.empty() ? text : L"\"" + text + L"\"";
}

int runAndWait( std::wstring commandLine, DWORD flags, HANDLE output )
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle( STD_INPUT_HANDLE );
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    if( !CreateProcessW( nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                         &process ) )
        return SetupFailed;
    WaitForSingleObject( process.hProcess, INFINITE );
    DWORD code = SetupFailed;
    GetExitCodeProcess( process.hProcess, &code );
    CloseHandle( process.hThread );
    CloseHandle( process.hProcess );
    return static_cast<int>( code );
}

void printRows( HANDLE console )
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if( !GetConsoleScreenBufferInfo( console, &info ) ) return;
    const SHORT width = info.dwSize.X;
    for( SHORT row = 0; row <= info.dwCursorPosition.Y; ++row ) {
        std::wstring cells( static_cast<size_t>( width ), L' ' );
        DWORD read = 0;
        ReadConsoleOutputCharacterW( console, cells.data(), static_cast<DWORD>( width ), COORD{ 0, row }, &read );
        cells.resize( read );
        cells.erase( cells.find_last_not_of( L' ' ) + 1 );
        std::string line( cells.size() * 3, '\0' );
        const int size = WideCharToMultiByte( CP_UTF8, 0, cells.data(), static_cast<int>( cells.size() ), line.data(),
                                              static_cast<int>( line.size() ), nullptr, nullptr );
        line.resize( static_cast<size_t>( size > 0 ? size : 0 ) );
        std::printf( "%s\n", line.c_str() );
    }
    std::fflush( stdout );
}

}

int main()
{
    int count = 0;
    wchar_t ** arguments = CommandLineToArgvW( GetCommandLineW(), &count );
    if( arguments == nullptr || count < 4 ) {
        std::fputs( "usage: console_run CODEPAGE console|pipe PROGRAM [ARGUMENT]...\n", stderr );
        return SetupFailed;
    }
    if( GetConsoleOutputCP() == 0 )
        return runAndWait( GetCommandLineW(), CREATE_NO_WINDOW, GetStdHandle( STD_OUTPUT_HANDLE ) );

    if( !SetConsoleOutputCP( static_cast<UINT>( std::wcstoul( arguments[1], nullptr, 10 ) ) ) ) {
        std::fputs( "console_run: the console takes no such code page\n", stderr );
        return SetupFailed;
    }
    std::wstring commandLine = quoted( arguments[3] );
    for( int i = 4; i < count; ++i ) commandLine += L" " + quoted( arguments[i] );
    if( std::wstring( arguments[2] ) != L"console" )
        return runAndWait( commandLine, 0, GetStdHandle( STD_OUTPUT_HANDLE ) );

    SECURITY_ATTRIBUTES inherited = { sizeof inherited, nullptr, TRUE };
    const HANDLE console = CreateFileW( L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherited, OPEN_EXISTING, 0, nullptr );
    // Rows enough that nothing scrolls away.
    if( console == INVALID_HANDLE_VALUE || !SetConsoleScreenBufferSize( console, COORD{ 80, 500 } ) ) {
        std::fputs( "console_run: no console to write on\n", stderr );
        return SetupFailed;
    }
    const int code = runAndWait( commandLine, 0, console );
    printRows( console );
    return code;
}
