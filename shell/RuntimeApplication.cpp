/*
 * Runs the application object's one pass and turns whatever leaves it into a message box, an exit
 * code or a rethrown exception. Run wraps the virtual Execute, so a derived class replaces the
 * work and keeps the exception policy. Execute looks through the stored argument list, which the
 * constructor takes over by move.
 */
#include "shell/RuntimeApplication.h"

#include "shell/FatalErrorBox.h"
#include "utility/Exceptions.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace KTN::Core {

namespace {

bool HasOption(const std::vector<std::string>& arguments, const char* option)
{
    // Index 0 is the program's own name. The comparison is exact, so "-Help" does not match
    // "-help".
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option) {
            return true;
        }
    }
    return false;
}

} // namespace

RuntimeApplication::RuntimeApplication(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

RuntimeApplication::~RuntimeApplication() = default;

std::string RuntimeApplication::GetApplicationTitle() const
{
    return "Quendal Runtime";
}

int RuntimeApplication::Execute()
{
    // Start-up proper (command line, project, modules, GUI loop) is not wired yet; the runtime
    // answers "-help" and otherwise ends normally.
    if (HasOption(m_arguments, "-help")) {
        std::fputs("Quendal runtime system parameter\n"
                   "Syntax: [-project <dir>] [-simulation] [-quit] [-commOff] [-noimageprefetch] "
                   "[-debug [logLevel]] [-dbglogpath <filename>] [-logfilter <filterlist>] "
                   "[-useUngracefulCommShutdown] [-help] [-version]\n\n",
                   stdout);
        std::fflush(stdout);
    }
    return ExitCodeNormal;
}

int RuntimeApplication::Run()
{
    try {
        return Execute();
    } catch (const ShutDownError& error) {
        if (error.showMessage) {
            FatalErrorBox(error.what());
        }
        return ExitCodeShutDown;
    } catch (const std::exception& error) {
        FatalErrorBox(error.what());
        // A bare throw passes on the same exception object, so the caller still sees its real
        // type.
        throw;
    } catch (...) {
        GenericFatalErrorBox();
        throw;
    }
}

} // namespace KTN::Core
