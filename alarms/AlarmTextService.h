#pragma once
// The text of an alarm entry: the alarm text of its text id in the current language, the first
// "<%>" replaced by the value recorded with the event, shown like the alarm's linked value tag
// (value-formatted alarms) or as the project text whose id is the value. GUI thread only: the
// three scratch values are reused by every call.

#include "project/AlarmHistoryEntry.h"
#include "project/FormatTable.h"
#include "tags/NumericValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct TagDisplayFormat;

namespace Alarm {

// Where the texts come from: the alarm texts (second text table) and the project texts (first).
struct AlarmTexts {
    std::function<std::string(uint32_t)> alarm;
    std::function<std::string(uint32_t)> project;
    // The GUI runner's text tables of the current language; empty texts without a runner.
    static AlarmTexts OfRunner();
};

class AlarmTextService {
public:
    using FormatMap = std::map<const TagValue*, TagDisplayFormat>;

    // Both borrowed from the project root; either may be null.
    AlarmTextService(const FormatMap* formats, const FormatTable* table, AlarmTexts texts = AlarmTexts::OfRunner());
    virtual ~AlarmTextService() = default;

    virtual std::string GetText(const HistoryEntry& entry);
    // The recorded value formatted like the linked value tag; empty without a numeric one.
    virtual std::string GetValueText(const HistoryEntry& entry);

private:
    std::string FormatValue(const TagValue& linked, TagValue& value);

    const FormatMap* m_formats;
    const FormatTable* m_table;
    AlarmTexts m_texts;
    std::unique_ptr<NumericValue<double>> m_double;
    std::unique_ptr<NumericValue<int32_t>> m_signed;
    std::unique_ptr<NumericValue<uint32_t>> m_unsigned;
};

} // namespace Alarm
