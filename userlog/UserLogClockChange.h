#pragma once
// The clock model's report of a set clock, as a "<Change System Time>" line of the user action
// log (nothing when the time did not change by a second or the log is not active).

#include "tags/UserLoggerAbs.h"
#include "utility/DateTimeClockModel.h"

class UserLogClockChange final : public KTN::Utility::ClockChangeLogAbs {
public:
    void LogChangeSystemTime(const KTN::Utility::DateTime& oldTime, const KTN::Utility::DateTime& newTime) override
    {
        if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
            log->LogChangeSystemTime(oldTime, newTime);
        }
    }
};
