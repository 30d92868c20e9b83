#pragma once
// A Linux folder that vomek maps to C:, filled with real DOS programs from the shared folder
// under names of mixed case, as a user's folder would hold them.

#include "run_program.hxx"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The shared folder's real DOS programs, or an empty string where it is absent.
std::string DosProgramsFolder();

// Skips the current test with a clear message where the real programs are absent.
#define SKIP_WITHOUT_DOS_PROGRAMS()                                                                                              \
    do                                                                                                                           \
    {                                                                                                                            \
        if ( DosProgramsFolder().empty() )                                                                                       \
            GTEST_SKIP() << "real DOS programs not found in " SHARED_DATA_DIR "/dosprogs";                                       \
    } while ( 0 )

class RealDosRoot
{
public:
    // Copies `program` from the shared folder's `set` ("msdos-2.0", "msdos-4.0-tools") to
    // `below` (a path relative to the root) under the name `as`, which may differ in case.
    void Install( const std::string & set, const std::string & program, const std::string & as );
    // Copies a whole subfolder of a set (for instance the C headers and libraries).
    void InstallTree( const std::string & set, const std::string & folder, const std::string & as );
    // Copies one of the project's own assembled test programs.
    void InstallFixture( const std::string & name, const std::string & as );

    // Runs vomek in tty mode with this folder as the root. `options` come before the program
    // (for instance -e:...), `below` is the current folder relative to the root.
    ProgramResult Run( const std::vector<std::string> & options, const std::vector<std::string> & programAndArgs,
                       const std::string & input = "", const std::string & below = "", int timeoutSeconds = 60 );
    // The same with standard input redirected from the host file `inputFile` (below the root).
    ProgramResult RunWithInputFile( const std::vector<std::string> & programAndArgs, const std::string & inputFile );

    std::string Host( const std::string & name ) const { return root.file( name ); }
    void Write( const std::string & name, const std::string & content ) const;
    void MakeFolder( const std::string & name ) const;
    // DOS programs choose the case of the names they create, and DOS names match ignoring
    // case: these find a file (and the folders on its way, separated by '/') in any case.
    std::string Read( const std::string & name ) const { return ReadFile( Found( name ) ); }
    bool Exists( const std::string & name ) const { return !Found( name ).empty(); }
    // The host path of `name` matched ignoring case, or an empty string where none exists.
    std::string Found( const std::string & name ) const;

private:
    TempDir root;
};

// Text with each LF turned into CR LF, as DOS files and DOS program output have it.
std::string Dos( const std::string & text );
