#pragma once
// The user action log's events of the system functions. The user action log implements it; the
// events of shut-down, reboot and restart wait (at most 10 s) until the log's last lines are
// written. The do-nothing variant logs nothing.

namespace SF {

class UserLogEvents {
public:
    virtual ~UserLogEvents() = default;
    // "Restart Runtime".
    virtual void LogRestartRuntime() = 0;
    // "Boot System".
    virtual void LogBootSystem() = 0;
    // "Shut Down", then the log is closed.
    virtual void CloseForShutDown() = 0;
    // "Switch Summer/Winter Time".
    virtual void LogSwitchSummerWinterTime() = 0;
};

class UserLogEventsNull : public UserLogEvents {
public:
    void LogRestartRuntime() override {}
    void LogBootSystem() override {}
    void CloseForShutDown() override {}
    void LogSwitchSummerWinterTime() override {}
};

} // namespace SF
