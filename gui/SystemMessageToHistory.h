#pragma once
// Enters the system messages that the project marks for the alarm history (flag bit 0 of the
// message's 8-byte setting) in the history, on the reporting thread; the history's owner hands
// them over to the GUI thread. The kind follows the setting's class byte: 2 error, 1 warning,
// anything else message. A message that ends the process (action 2) is not entered.

#include "services/SystemMessageRecordsAbs.h"
#include "utility/SystemMessageObserver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SystemMessageToHistory final : public SystemMessage::Observer {
public:
    using Settings = std::vector<std::array<uint8_t, 8>>;

    SystemMessageToHistory(Settings settings, std::shared_ptr<Alarm::SystemMessageRecordsAbs> records,
                           std::function<uint32_t()> now)
        : m_settings(std::move(settings)), m_records(std::move(records)), m_now(std::move(now))
    {
    }

    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level level,
                   SystemMessage::Action action) override;

private:
    const Settings m_settings;
    std::shared_ptr<Alarm::SystemMessageRecordsAbs> m_records;
    std::function<uint32_t()> m_now;
};
