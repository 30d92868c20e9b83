#pragma once
// One run of paglon: banner, arguments and prompts, file checks, the formatter, the closing
// messages and the clean-up of temporary files.

#include <string>
#include <vector>

namespace paglon {

enum class ExitCode : int
{
    Success = 0,
    Error = 1,         // an error message, or no output file name at the prompt
    FileFailure = 2,   // a file could not be read or written during the run
};

ExitCode runPaglon( std::vector<std::string> parameters );

}
