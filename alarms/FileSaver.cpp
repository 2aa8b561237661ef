/*
 * Exports history entries as lines of text. Save checks the folder and the free space, collects
 * the wanted lines from FormatLine in memory and only then opens the file, so filtering and
 * formatting are over before the writer starts. Commit comes last, and a SystemError on the way
 * there ends in one system message.
 */
#include "alarms/FileSaver.h"

#include "alarms/AlarmTextService.h"
#include "utility/AtomicFile.h"
#include "utility/OperatorFileName.h"
#include "utility/DateTime.h"
#include "utility/Exceptions.h"
#include "utility/FileOperations.h"
#include "utility/Path.h"
#include "utility/StorageVolumes.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"

#include <cstdio>

namespace Alarm {

namespace {

constexpr uint32_t NetworkTimeoutMs = 2000;
constexpr uint64_t BytesPerEntry = 800;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* SeverityWords[] = {"ERROR\t", "WARN\t", "MSG\t"};

bool SameDay(const KTN::Utility::DateTime& a, const KTN::Utility::DateTime& b)
{
    return a.Day() == b.Day() && a.Month() == b.Month() && a.Year() == b.Year();
}

std::string WithoutControlCharacters(std::string text)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, count as
    // less than 32 and be erased.
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 32; });
    return text;
}

} // namespace

std::string FileSaver::FormatLine(const HistoryEntry& entry, bool severityColumn, char separator)
{
    const KTN::Utility::DateTime time = KTN::Utility::DateTime::ConstructFromSeconds(entry.GetTime());
    char head[64];
    // The number is padded to nine digits, 42 becoming 000000042; even with a ten-digit number the
    // head fits into the 64 bytes.
    std::snprintf(head, sizeof head, "%c%c%09u%c%02u.%02u.%04u%c%02u:%02u:%02u%c", entry.GetStateLetter(), separator,
                  entry.GetNumber(), separator, unsigned{time.Day()}, unsigned{time.Month()}, unsigned{time.Year()},
                  separator, unsigned{time.Hour()}, unsigned{time.Minute()}, unsigned{time.Second()}, separator);
    std::string line = head;
    // The limit keeps the index inside the three words; a higher severity gets no word and no tab.
    if (severityColumn && entry.GetSeverity() < 3) {
        line += SeverityWords[entry.GetSeverity()];
    }
    const std::string text =
        entry.IsSystemEntry() ? SystemMessage::GetText(entry.GetTextId()) : m_texts->GetText(entry);
    // A line break inside the text would split the entry over two lines, so control characters go
    // before CR LF is added.
    line += WithoutControlCharacters(text);
    line += "\r\n";
    return line;
}

void FileSaver::Save(const std::vector<HistoryEntry>& entries, const KTN::Utility::FileDestination& path, bool system,
                     bool severityColumn, char separator, uint32_t day)
{
    // A placed name's folders are made beneath its folder by the writer itself.
    const std::string shown = path.Shown();
    if (!path.Placed() && !KTN::Utility::EnsurePathAvailable(KTN::Utility::PathFolderPart(shown), NetworkTimeoutMs)) {
        SystemMessage::PostFileNotReadable(shown, SystemMessage::Action::None);
        return;
    }
    // An estimate: all entries count at 800 bytes each, also those the loop below leaves out, so
    // 1000 entries ask for 800000 bytes.
    if (!KTN::Utility::CheckFreeDiskSpace(shown, BytesPerEntry * entries.size())) {
        return;
    }
    const KTN::Utility::DateTime dayRecord = KTN::Utility::DateTime::ConstructFromSeconds(day);
    std::string content(ByteOrderMark);
    for (const HistoryEntry& entry : entries) {
        if (!entry.IsPersistent() || entry.IsSystemEntry() != system) {
            continue;
        }
        // Both sides go through the same conversion, so any time within the wanted day selects
        // that day.
        if (day != 0 && !SameDay(KTN::Utility::DateTime::ConstructFromSeconds(entry.GetTime()), dayRecord)) {
            continue;
        }
        content += FormatLine(entry, severityColumn, separator);
    }
    try {
        KTN::Utility::AtomicFileWriter file(KTN::Utility::OnDevice(path));
        // What a killed export of this file left beside it goes, once the writer was let write
        // at the name: a name the own-file rule refuses (a log file's) is never cleaned.
        file.RemoveLeftovers();
        file.Write(content);
        file.Commit();
    } catch (const KTN::Utility::SystemError& error) {
        SystemMessage::PostFileNotWritable(KTN::Utility::FileNameForMessage(path, error.errorCode),
                                           SystemMessage::Action::None);
    }
}

} // namespace Alarm
