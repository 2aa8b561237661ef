#pragma once
// The user action log's failure, wired to the log's on/off function: when the writer has switched
// the log off because a file failed, the function runs on the GUI thread as the log's own call
// (the PLC's mode, switch off), through the registry and its permission table like any caller.

#include "userlog/UserLogFailureSink.h"

#include <cstdint>
#include <memory>

namespace SF {
class FactoryVRN;
}

namespace Factory {

class UserLogSwitchOff final : public UserLogFailureSink {
public:
    static constexpr std::uint16_t StartStopLogId = 0x1000;

    explicit UserLogSwitchOff(std::shared_ptr<SF::FactoryVRN> functions) : m_functions(std::move(functions)) {}
    void OnLogSwitchedOff() override;

private:
    std::shared_ptr<SF::FactoryVRN> m_functions;
};

} // namespace Factory
