#pragma once
// The user action log's events of the system functions. The events of shut-down, reboot and
// restart wait (at most 10 s) until the log's last lines are written. The forwarding variant
// reaches the process's user action log (nothing while there is none); the do-nothing variant
// logs nothing.

#include "tags/UserLoggerAbs.h"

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

class UserLogEventsOfLogger : public UserLogEvents {
public:
    void LogRestartRuntime() override
    {
        if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
            log->LogRestartRuntime();
        }
    }
    void LogBootSystem() override
    {
        if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
            log->LogBootSystem();
        }
    }
    void CloseForShutDown() override
    {
        if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
            log->Close(false);
        }
    }
    void LogSwitchSummerWinterTime() override
    {
        if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
            log->LogSwitchSummerWinterTime();
        }
    }
};

} // namespace SF
