#pragma once
// The application object: built once by the process entry on the main thread, run once inside
// the top-level exception policy, destroyed before the process ends.

#include <string>
#include <vector>

namespace KTN::Core {

// Exit codes of the process.
inline constexpr int ExitCodeNormal = 0;
inline constexpr int ExitCodeProjectReadFailed = 2;
// Any exception other than ShutDownError reached the entry. It is reported in the
// "Fatal Application Error" box and the process ends with this code (never with an abort, which
// would skip the destruction of the application object).
inline constexpr int ExitCodeUnexpectedError = 3;
inline constexpr int ExitCodeOptionsRejected = 4;
inline constexpr int ExitCodeShutDown = 5;
inline constexpr int ExitCodeNoProjectFile = 6;
// 1000 (a system message with Action::Terminate) is SystemMessage::TerminateExitCode.

class RuntimeApplication {
public:
    explicit RuntimeApplication(std::vector<std::string> arguments);
    virtual ~RuntimeApplication();
    RuntimeApplication(const RuntimeApplication&) = delete;
    RuntimeApplication& operator=(const RuntimeApplication&) = delete;

    // Execute inside the top-level exception policy:
    //  - ShutDownError: its text in the fatal-error box when it carries one; result 5.
    //  - any other std::exception: the fatal-error box with its text, then thrown on;
    //  - anything else: the generic fatal-error box, then thrown on.
    int Run();

    // The run itself; the result is the exit code.
    virtual int Execute();

    virtual std::string GetApplicationTitle() const;

    const std::vector<std::string>& Arguments() const { return m_arguments; }

private:
    std::vector<std::string> m_arguments;
};

} // namespace KTN::Core
