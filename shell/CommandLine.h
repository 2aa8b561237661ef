#pragma once
// The process's command line as the runtime's argument list: element 0 the program's full path,
// then one element per argument, all UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace KTN::Core {

using ArgumentList = std::vector<std::string>;

// Splits a command line at blanks outside double quotes. A double quote toggles the quoted state
// and also ends the argument before it, so a quoted part is an argument of its own without its
// quotes; an empty pair of quotes gives nothing. One pass: exactly the arguments found.
std::vector<std::u16string> TokenizeCommandLine(std::u16string_view commandLine);

// The program path followed by the tokens; empty when the command line is empty.
ArgumentList BuildArgumentList(const std::string& programPath, std::u16string_view commandLine);

// The argument list of a started process: the program's full path, then argv[1..]. Empty when
// the process got no arguments, as for an empty command line.
ArgumentList ArgumentListFromMain(int argc, const char* const* argv, const std::string& programPath);

// The arguments after the program as one text, each quoted when it holds a blank or is empty:
// what the log's "CommandLine: " line and a restart show.
std::string JoinCommandLine(const ArgumentList& arguments);

} // namespace KTN::Core
