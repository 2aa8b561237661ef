/*
 * Answers the alarm list's questions from the project root, the screen side and the panel clock,
 * each of which may be null. The getters read through the root on each call and cache nothing, so
 * a null root gives null states, empty text or default numbers instead of a failure. The two help
 * requests open nothing themselves: they wrap the request in a command and queue it with the GUI
 * command handler.
 */
#include "controls/lists/AlarmListContext.h"

#include "objects/actions/ScreenActions.h"
#include "project/AlarmHistoryEntry.h"
#include "project/ProjectRoot.h"
#include "tags/BitTagValue.h"
#include "tags/TagDefinitionContainerDeserializer.h"
#include "utility/DateTimeClockModel.h"

#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t kTextOffsetReversedValue = 139;

// The entry as the help screen's context receives it: its fields in declaration order.
std::array<std::uint8_t, 32> AlarmEntryRecord(const Alarm::HistoryEntry& entry)
{
    // Zero-filled first: the fields below take bytes 0 to 3, the four words bytes 4 to 19 and the
    // number bytes 20 and 21, so bytes 22 to 31 stay 0.
    std::array<std::uint8_t, 32> record{};
    const std::uint32_t words[] = {entry.GetRecordIndex(), entry.GetSequenceNumber(), entry.GetTime(),
                                   entry.GetValue()};
    record[0] = entry.GetKind();
    record[1] = entry.GetFlags();
    record[2] = entry.GetStateFlags();
    record[3] = entry.HasValue() ? 1 : 0;
    // The words are copied in the machine's own byte order, so the reader of the record must use
    // the same.
    std::memcpy(record.data() + 4, words, sizeof words);
    const std::uint16_t number = entry.GetSystemNumber();
    std::memcpy(record.data() + 20, &number, sizeof number);
    return record;
}

void PostAlarmListCommand(CGUICommand* command)
{
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(command));
}

} // namespace

Alarm::ServiceAbs* AlarmListContextOfRoot::Service() { return m_root != nullptr ? m_root->GetAlarmService() : nullptr; }

TagValue* AlarmListContextOfRoot::PriorityOrderState()
{
    return m_root != nullptr ? m_root->GetAlarmPriorityState() : nullptr;
}

TagValue* AlarmListContextOfRoot::HistoryShownState() { return m_root != nullptr ? m_root->GetAlarmListStateA() : nullptr; }

TagValue* AlarmListContextOfRoot::SystemHistoryShownState()
{
    return m_root != nullptr ? m_root->GetAlarmListStateB() : nullptr;
}

TagValue* AlarmListContextOfRoot::AutoScrollOffState()
{
    return m_root != nullptr ? m_root->GetAlarmListStateC() : nullptr;
}

TagValue* AlarmListContextOfRoot::FilterActiveState()
{
    return m_root != nullptr ? m_root->GetAlarmListStateD() : nullptr;
}

void AlarmListContextOfRoot::StorePriorityOrder(bool on)
{
    // Without a root or its configuration the new order is dropped silently.
    if (m_root != nullptr && m_root->GetConfiguration() != nullptr) {
        m_root->GetConfiguration()->SetAlarmPriority(on ? 1 : 0);
    }
}

std::uint32_t AlarmListContextOfRoot::HistoryCapacity() const
{
    return m_root != nullptr ? m_root->GetAlarmSettings().historyCapacity : AlarmSettings::DefaultHistoryCapacity;
}

std::uint32_t AlarmListContextOfRoot::AlarmCount() const
{
    return m_root != nullptr ? m_root->GetTagDefinitionCount(TagDefinitionType::Bit) : 0;
}

std::string AlarmListContextOfRoot::NameText(std::uint32_t id) const
{
    // The table is checked before GetTagName, which is reached only when there is one.
    return m_root != nullptr && m_root->GetTagNameTable() != nullptr ? m_root->GetTagName(id) : std::string();
}

std::uint16_t AlarmListContextOfRoot::HelpIdOf(const Alarm::HistoryEntry& entry) const
{
    // The alarm's help entry is the low half of its definition's second extension word.
    const BitTagValue* tag = entry.IsSystemEntry() ? nullptr : entry.GetTag();
    // An extension word of 0x0003000A gives help id 10; a low half of 0xFFFF equals kNoHelp and so
    // means no help.
    return tag != nullptr ? static_cast<std::uint16_t>(tag->GetExtension().word2 & 0xFFFFu) : kNoHelp;
}

bool AlarmListContextOfRoot::TextOffsetReversed() const
{
    // The value is fetched only once the root says it has it; a missing one counts as not
    // reversed.
    const TagValue* value = m_root != nullptr && m_root->HasSystemValue(kTextOffsetReversedValue)
                                ? m_root->GetSystemValue(kTextOffsetReversedValue)
                                : nullptr;
    return value != nullptr && value->AsBool();
}

KTN::Utility::DateTime AlarmListContextOfRoot::Now() const
{
    if (m_clock != nullptr) {
        return *m_clock;
    }
    KTN::Utility::DateTime now;
    now.SetToNow();
    return now;
}

void AlarmListContextOfRoot::ShowHelp(std::uint16_t helpId, const Alarm::HistoryEntry&)
{
    if (m_screens != nullptr && helpId != kNoHelp) {
        PostAlarmListCommand(new ShowHelpEntryCommand(m_screens, helpId, 0, nullptr));
    }
}

void AlarmListContextOfRoot::ShowScreenFor(std::uint16_t screenId, const Alarm::HistoryEntry& entry)
{
    if (m_screens != nullptr && screenId != kNoHelp) {
        // The entry's fields are copied now because the command runs later, when the referenced
        // entry may no longer be there.
        PostAlarmListCommand(new ShowHelpCommand(m_screens, screenId, AlarmEntryRecord(entry)));
    }
}
