#include "shell/ProcessEntry.h"

#include "platform/os/Process.h"

#include <utility>

namespace KTN::Core {

std::vector<std::string> SplitCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    if (argc <= 0 || argv == nullptr) {
        return arguments;
    }
    // Element 0 is the full path of the running program, as the rest of start-up expects.
    std::string program = Os::GetExecutablePath();
    arguments.push_back(program.empty() && argv[0] != nullptr ? std::string(argv[0]) : program);
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    return arguments;
}

int RunProcess(std::vector<std::string> arguments, const ApplicationFactory& factory)
{
    try {
        std::unique_ptr<RuntimeApplication> application =
            factory ? factory(std::move(arguments)) : std::make_unique<RuntimeApplication>(std::move(arguments));
        return application->Run();
    } catch (...) {
        // Run has shown the fatal-error box; the application object is destroyed by now.
        return ExitCodeUnexpectedError;
    }
}

int ProcessMain(int argc, char** argv)
{
    return RunProcess(SplitCommandLine(argc, argv));
}

} // namespace KTN::Core
