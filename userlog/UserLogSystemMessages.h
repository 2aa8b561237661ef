#pragma once
// The user-action-log half of the system messages' traces: every posted message that does not
// end the process becomes a line of the log (when the log is active and the project logs system
// messages). The alarm history's half, AppendSystemMessageEntry, is the alarm service's.

#include "services/SystemMessageRecordsAbs.h"
#include "tags/UserLoggerAbs.h"

namespace Alarm {

class SystemMessageUserLog : public SystemMessageRecordsAbs {
public:
    static constexpr uint32_t TerminateAction = 2;

    void LogSystemMessage(uint16_t id, const std::string& text, int32_t /*level*/, uint32_t action) override
    {
        if (action == TerminateAction) {
            return;
        }
        if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
            log->LogSystemMessage(id, text);
        }
    }
};

} // namespace Alarm
