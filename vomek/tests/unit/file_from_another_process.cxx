/*
 * Creates an empty file from a second process and waits for that process to end, so the file is
 * complete and closed on return. The result is true only if the process started and exited with
 * code 0.
 */
#include "file_from_another_process.hxx"

#include <cstdio>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

// Windows starts no copy of a process: there the command interpreter makes the file.
bool CreateFileFromAnotherProcess( const std::filesystem::path & path )
{
#ifdef _WIN32
    // CreateProcessW may write to its command line, so the text is held in a modifiable string.
    std::wstring command = L"cmd.exe /c type nul > \"" + path.wstring() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if ( !CreateProcessW( nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process ) )
        return false;
    DWORD code = 1;
    bool ended = WAIT_OBJECT_0 == WaitForSingleObject( process.hProcess, INFINITE ) &&
        GetExitCodeProcess( process.hProcess, &code );
    CloseHandle( process.hThread );
    CloseHandle( process.hProcess );
    return ended && 0 == code;
#else
    std::string name = path.string();
    pid_t child = fork();
    if ( 0 == child )
    {
        FILE * f = fopen( name.c_str(), "w" );
        // _exit ends the copy without running the exit handlers or flushing the buffers it shares
        // with the test program.
        _exit( f && 0 == fclose( f ) ? 0 : 1 );
    }
    int status = -1;
    return child > 0 && child == waitpid( child, &status, 0 ) && 0 == status;
#endif
}
