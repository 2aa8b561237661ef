/*
 * Builds the text of a history entry from its text id and its recorded 32 bits. GetText puts the
 * value into the alarm text, GetValueText loads the bits into the scratch value that fits the
 * linked tag's type, and FormatValue displays that scratch value. The linked tag lends only its
 * type and format, so a later change of its value does not alter the text of an old entry.
 */
#include "alarms/AlarmTextService.h"

#include "gui/RunnerGUIImpl.h"
#include "project/ProjectRoot.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"

#include <bit>

namespace Alarm {

namespace {

constexpr std::string_view Placeholder = "<%>";
constexpr uint8_t LabelLayout = 4;

} // namespace

AlarmTexts AlarmTexts::OfRunner()
{
    AlarmTexts texts;
    // The runner is looked up at each call, so the texts object may be made before a runner
    // exists.
    texts.alarm = [](uint32_t id) {
        const RunnerGUIImpl* runner = GetRunnerGUI();
        return runner != nullptr ? runner->GetText2(id) : std::string();
    };
    texts.project = [](uint32_t id) {
        const RunnerGUIImpl* runner = GetRunnerGUI();
        return runner != nullptr ? runner->GetText(id) : std::string();
    };
    return texts;
}

AlarmTextService::AlarmTextService(const FormatMap* formats, const FormatTable* table, AlarmTexts texts)
    : m_formats(formats), m_table(table), m_texts(std::move(texts)), m_double(MakeNumericValueDouble(0)),
      m_signed(MakeNumericValueS32(0)), m_unsigned(MakeNumericValueU32(0))
{
}

std::string AlarmTextService::GetText(const HistoryEntry& entry)
{
    std::string text = m_texts.alarm ? m_texts.alarm(entry.GetTextId()) : std::string();
    const std::size_t at = text.find(Placeholder);
    // Without a recorded value the placeholder stays in the text as it is.
    if (entry.HasValue() && at != std::string::npos) {
        const std::string value = entry.IsValueFormatted()
                                      ? GetValueText(entry)
                                      : (m_texts.project ? m_texts.project(entry.GetValue()) : std::string());
        text.replace(at, Placeholder.size(), value);
    }
    return text;
}

std::string AlarmTextService::GetValueText(const HistoryEntry& entry)
{
    const TagValue* linked = entry.GetLinkedTag();
    if (linked == nullptr) {
        return {};
    }
    // Reverses Event::TakeValue: the bits 0x41480000 give 12.5 again.
    if (linked->IsFloatingPoint()) {
        m_double->SetFromFloat(std::bit_cast<float>(entry.GetValue()));
        return FormatValue(*linked, *m_double);
    }
    if (linked->IsSigned()) {
        // The cast gives the sign back: 0xFFFFFFFB becomes -5.
        m_signed->SetFromInt32(static_cast<int32_t>(entry.GetValue()));
        return FormatValue(*linked, *m_signed);
    }
    if (linked->IsBool() || linked->IsNumeric()) {
        m_unsigned->SetFromUInt32(entry.GetValue());
        return FormatValue(*linked, *m_unsigned);
    }
    return {};
}

std::string AlarmTextService::FormatValue(const TagValue& linked, TagValue& value)
{
    if (m_formats != nullptr) {
        const auto found = m_formats->find(&linked);
        if (found != m_formats->end()) {
            DisplayableValue shown(&value, found->second.numberFormatKind, m_table, found->second.formatIndex,
                                   LabelLayout);
            return shown.GetLabeledText();
        }
    }
    // A linked tag that is not in the format map is shown with kind 0 and no format table.
    DisplayableValue shown(&value, 0, nullptr, 0, LabelLayout);
    return shown.GetText();
}

} // namespace Alarm
