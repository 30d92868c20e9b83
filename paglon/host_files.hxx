#pragma once
// The host file system as paglon needs it; host/posix and host/windows hold the OS parts.
// Names are UTF-8 everywhere in paglon: the Windows part turns them into the W APIs' UTF-16.

#include <cstdio>
#include <string>
#include <vector>

namespace paglon {

// The input check: the name exists and is a file, not a folder.
bool isExistingFile( const std::string & path );

// The output check: a usable name (no '*' or '?'), not a folder, not write-protected, and a file
// can be created in its folder (the output is written beside it first and then renamed).
bool isUsableOutputName( const std::string & path );

// Removes a file if it exists; false only if it exists and cannot be removed.
bool removeFileIfPresent( const std::string & path );

// Temporary files named here are removed if the run is interrupted by a signal; broken pipes
// and file size limits turn into write errors instead of ending the program.
void watchTemporaryFile( const std::string & path );
void forgetTemporaryFile( const std::string & path );
void installInterruptCleanup();

// The output file is written under a temporary name in its own folder and renamed over the
// old file only when complete, so a failed run never leaves a half-written file in its place.
class SafeOutputFile
{
public:
    explicit SafeOutputFile( std::string finalPath );
    ~SafeOutputFile();   // removes the temporary file unless committed
    SafeOutputFile( const SafeOutputFile & ) = delete;
    SafeOutputFile & operator=( const SafeOutputFile & ) = delete;

    bool created() const { return !tempPath.empty(); }
    const std::string & temporaryPath() const { return tempPath; }
    // Gives the file its final name; false if that fails (the temporary file is then removed).
    bool commit();

private:
    std::string finalPath;
    std::string tempPath;
};

// std::fopen for a UTF-8 name.
std::FILE * openHostFile( const std::string & path, const char * mode );

// The command line after the program name, as UTF-8. On Windows it also makes standard output
// binary (no CR LF translation), so its bytes are the Linux build's.
std::vector<std::string> hostArguments( int argc, char ** argv );

}
