#pragma once
// Screen navigation back, ending and restarting the runtime, closing dialogs and the help
// screen, and the functions that answer without doing anything.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"
#include "specialfunctions/UserLogEvents.h"

#include <cstdint>

namespace SF {

// Does nothing and answers as given: 0x0090-0x0095 and 0x0098-0x009D (the date and time fields,
// which buttons turn into value actions of their own) and 0x00B4 answer 1, 0x00A5 answers 0, and
// so does every function whose subsystem is not part of this build.
class FixedAnswer {
public:
    explicit FixedAnswer(std::int32_t answer) : m_answer(answer) {}
    std::int32_t operator()(const Call&) const { return m_answer; }

private:
    std::int32_t m_answer;
};

// A function that could not run: what the ids of subsystems not built yet answer.
inline FixedAnswer Unavailable() { return FixedAnswer(0); }

// 0x0020: back to the previous screen; the low byte of argument 1 holds the screen-change flags.
class PreviousScreen {
public:
    explicit PreviousScreen(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x0062: logs "Restart Runtime" and hands the text of argument 1 to the restart coordinator,
// which ends this runtime and starts it again.
class RestartVRN {
public:
    explicit RestartVRN(UserLogEvents* userLog) : m_userLog(userLog) {}
    std::int32_t operator()(const Call& call) const;

private:
    UserLogEvents* m_userLog;
};

// 0x0063: logs "Boot System", then ends the runtime and restarts the device.
class Reboot {
public:
    explicit Reboot(UserLogEvents* userLog) : m_userLog(userLog) {}
    std::int32_t operator()(const Call& call) const;

private:
    UserLogEvents* m_userLog;
};

// 0x0064: closes the user action log with "Shut Down", then ends the runtime.
class ShutDown {
public:
    explicit ShutDown(UserLogEvents* userLog) : m_userLog(userLog) {}
    std::int32_t operator()(const Call& call) const;

private:
    UserLogEvents* m_userLog;
};

// 0x00DA closes the topmost dialog, 0x00DB every pop-up (keyboards are cancelled); in the next
// frame step.
class CloseDialog {
public:
    explicit CloseDialog(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0xFFFE: closes the help screen in the next frame step.
class CloseHelpScreen {
public:
    explicit CloseHelpScreen(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

} // namespace SF
