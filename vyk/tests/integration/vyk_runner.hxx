#pragma once
// Running the built vyk with a serial line that does not exist, so that a run with good
// arguments ends at the carrier check (exit code 2) instead of transferring.

#include "run_program.hxx"

#include <string>
#include <vector>

namespace vyk::test {

inline constexpr const char * MissingLine = "VYK_COM2=/nonexistent/vyk-test-line";

inline ProgramResult RunVyk( const std::vector<std::string> & args, const std::string & binary = VYK_BINARY,
                             const std::string & workingDir = {}, std::vector<std::string> env = {} )
{
    ProgramRun run;
    run.args.push_back( binary );
    run.args.insert( run.args.end(), args.begin(), args.end() );
    run.workingDir = workingDir;
    // The messages are compared as UTF-8; a test that needs another locale passes its own.
    run.env = { "LC_ALL=C.UTF-8", MissingLine };
    run.env.insert( run.env.end(), env.begin(), env.end() );
    run.timeoutSeconds = 30;
    return RunProgram( run );
}

inline bool Contains( const std::string & text, const std::string & part ) { return text.find( part ) != std::string::npos; }

} // namespace vyk::test
