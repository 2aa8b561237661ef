#pragma once
// Writes alarm or system history entries to a text file, one line per persistent entry:
// state letter, number, date, time (each followed by the separator), an optional severity word
// and tab, the text, CR LF; UTF-8 with its byte-order mark. The file is written aside and
// renamed into place, so a failed export leaves the old file as it was.

#include "utility/OperatorFileName.h"
#include "project/AlarmHistoryEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Alarm {

class AlarmTextService;

class FileSaver {
public:
    explicit FileSaver(std::shared_ptr<AlarmTextService> texts) : m_texts(std::move(texts)) {}
    virtual ~FileSaver() = default;

    // `system`: system entries, else alarm entries. `day`: a history time whose calendar day
    // alone is written; 0 every day. Failures are reported as system messages.
    virtual void Save(const std::vector<HistoryEntry>& entries, const KTN::Utility::FileDestination& path, bool system,
                      bool severityColumn, char separator, uint32_t day);

    // One line as Save writes it.
    std::string FormatLine(const HistoryEntry& entry, bool severityColumn, char separator);

private:
    std::shared_ptr<AlarmTextService> m_texts;
};

} // namespace Alarm
