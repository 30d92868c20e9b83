#pragma once
// Runs a program as a child process and captures what it prints, for end-to-end tests.

#include <optional>
#include <string>
#include <vector>

struct ProgramResult
{
    int exitCode = -1; // exit status, or 128 + signal number (on Windows: an exception's code)
    bool timedOut = false;
    std::string out;
    std::string err;
};

struct ProgramRun
{
    std::vector<std::string> args; // args[0] is the program path
    std::string input;             // fed to standard input, then closed
    std::string workingDir;        // empty: inherit
    std::vector<std::string> env;  // extra NAME=value entries
    int timeoutSeconds = 60;
    std::string inputFile; // when set: standard input is this file (seekable), not `input`
};

ProgramResult RunProgram( const ProgramRun & run );

// A fresh, empty temporary folder removed when the object goes away.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir( const TempDir & ) = delete;
    TempDir & operator=( const TempDir & ) = delete;
    const std::string & path() const { return dir; }
    std::string file( const std::string & name ) const { return dir + "/" + name; }

private:
    std::string dir;
};

// A host path as the programs show it in messages and logs: Windows paths on Windows.
std::string ShownHostPath( const std::string & path );

// The 8.3 name DOS sees for a host file: the volume's own short name where it keeps one
// (Windows), otherwise `generated`, the alias vomek makes itself.
std::string DosShortName( const std::string & hostPath, const std::string & generated );

// The part of an 8.3 name before its dot.
std::string ShortNameBase( const std::string & shortName );

// Rewrites `from` to `to` (the same length) wherever a DOS program's image holds it, in any
// case, keeping each letter's case: so that a program naming a file by the alias vomek makes
// names it by the volume's own short name where the host keeps one.
void RenameInProgram( const std::string & program, const std::string & from, const std::string & to );

// Whether the tests run on Windows, for what its file layer (or Wine's) cannot do.
bool HostIsWindows();

// Sets (or, with nothing, removes) a variable of this process's environment.
void SetEnvironmentValue( const std::string & name, const std::optional<std::string> & value );

std::string ReadFile( const std::string & path );
void WriteFile( const std::string & path, const std::string & content );
bool FileExists( const std::string & path );
void CopyFile( const std::string & from, const std::string & to );
