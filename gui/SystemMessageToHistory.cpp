/*
 * Filters reported system messages by their per-id settings and appends the marked ones to the
 * history records.
 */
#include "gui/SystemMessageToHistory.h"

namespace {

constexpr uint8_t FlagHistory = 0x01;
constexpr std::size_t FlagsByte = 4;
constexpr std::size_t ClassByte = 5;

} // namespace

void SystemMessageToHistory::OnMessage(uint32_t id, const std::string&, SystemMessage::Level,
                                       SystemMessage::Action action)
{
    // The size check guards the indexing below: with 10 settings, id 10 is dropped.
    if (action == SystemMessage::Action::Terminate || id >= m_settings.size() || !m_records) {
        return;
    }
    const std::array<uint8_t, 8>& setting = m_settings[id];
    if ((setting[FlagsByte] & FlagHistory) == 0) {
        return;
    }
    const uint8_t level = setting[ClassByte];
    // Class 2 becomes kind 0, class 1 stays 1, and any other, such as 0, becomes 2.
    const uint32_t kind = level == 2 ? 0 : level == 1 ? 1 : 2;
    m_records->AppendSystemMessageEntry(static_cast<uint16_t>(id), kind, m_now ? m_now() : 0);
}
