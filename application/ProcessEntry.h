#pragma once
// The process entry: turns the command line into the argument list, builds the application
// object, runs it and returns the exit code. An exception that Run throws on has already been
// shown in the fatal-error box; it is caught here, after the application object is destroyed,
// and becomes ExitCodeUnexpectedError.

#include "application/RuntimeApplication.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Core {

using ApplicationFactory =
    std::function<std::unique_ptr<RuntimeApplication>(std::vector<std::string> arguments)>;

// The argument list: the program's full path, then every argument after it, in order; empty
// when the program got no arguments.
std::vector<std::string> SplitCommandLine(int argc, const char* const* argv);

// Builds the application with the factory (the runtime's own when empty, which makes its modules
// with `createModuleFactory`) and runs it.
int RunProcess(std::vector<std::string> arguments, const ApplicationFactory& factory = {},
               const Factory::ModuleFactoryCreator& createModuleFactory = {});

// What app/main.cpp calls, with the concrete module factory (which the shell cannot name). When threads of the runtime are still running after the application
// object is gone, the process ends at once with the exit code (after writing out the debug log and
// flushing its output), so that no static object is destroyed under a running thread.
int ProcessMain(int argc, char** argv, const Factory::ModuleFactoryCreator& createModuleFactory);

} // namespace KTN::Core
