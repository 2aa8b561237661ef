#include "application/ProcessEntry.h"

#include "platform/os/Process.h"
#include "services/ProcessList.h"
#include "shell/WindowModule.h"
#include "utility/Logging.h"

#include <utility>

namespace KTN::Core {

std::vector<std::string> SplitCommandLine(int argc, const char* const* argv)
{
    if (argc <= 0 || argv == nullptr) {
        return {};
    }
    std::vector<const char*> safe(argv, argv + argc);
    for (auto& arg : safe) {
        if (arg == nullptr) {
            arg = "";
        }
    }
    return ArgumentListFromMain(argc, safe.data(), Os::GetExecutablePath());
}

int RunProcess(std::vector<std::string> arguments, const ApplicationFactory& factory,
               const Factory::ModuleFactoryCreator& createModuleFactory)
{
    try {
        std::unique_ptr<RuntimeApplication> application =
            factory ? factory(std::move(arguments))
                    : std::make_unique<RuntimeApplication>(std::move(arguments), 1, createModuleFactory);
        return application->Run();
    } catch (...) {
        // Run has shown the fatal-error box; the application object is destroyed by now.
        return ExitCodeUnexpectedError;
    }
}

int ProcessMain(int argc, char** argv, const Factory::ModuleFactoryCreator& createModuleFactory)
{
    // The close request of the process ("-quit" sends SIGTERM) is taken by the GUI loop as the
    // runtime window's close message; no thread started from here on takes it instead.
    Wnd::BlockCloseSignals();
    const int exitCode = RunProcess(SplitCommandLine(argc, argv), {}, createModuleFactory);
    if (ProcessList::LeftOverThreadsFound()) {
        EndProcessWithLogWritten(exitCode);
    }
    return exitCode;
}

} // namespace KTN::Core
