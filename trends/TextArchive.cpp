/*
 * Writes graph block samples as text archives and reads them back into the live ring or the viewer
 * buffer. The writer gathers lines in a string, passes them on in chunks and remembers a failed
 * write until Commit. Both loaders take the same path: ArchivePreamble checks the header and the
 * block id, the column names are matched to samplers by index, ArchiveSamples hands each line to a
 * callback that stores it, and ArchiveRingAfter works out the ring's indexes. The matching is
 * finished before any sample is stored, so a refused file leaves the stored samples alone.
 */
#include "trends/TextArchive.h"

#include "trends/ArchiveTime.h"
#include "trends/GraphBlock.h"
#include "trends/GraphBlockSettings.h"
#include "trends/TdbFile.h"
#include "utility/OperatorFileName.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>

namespace {

// Only Sample compares the buffer with this, after adding a whole line, so a chunk can be longer
// by part of a line.
constexpr std::size_t kArchiveFlushBytes = 64 * 1024;

// A last line without a line end still counts as a line.
bool ArchiveLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// The header pads its values with one or more tabs, so the last one marks the value: "Tag
// count:\t\t\t12" gives "12". A line without a tab comes back whole.
std::string ArchiveAfterLastTab(const std::string& line)
{
    const std::size_t tab = line.rfind('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

// Reads the leading digits after the last tab and stops at the first other character; no digit
// gives 0. The sum is capped at each step, so it cannot overflow: "5000000000" gives 4294967295.
std::uint32_t ArchiveNumber(const std::string& line)
{
    const std::string text = ArchiveAfterLastTab(line);
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), 0xFFFFFFFFu);
    }
    return static_cast<std::uint32_t>(value);
}

// Empty fields are dropped, so the tab that ends each line adds no column: "a\t\tb\t" gives "a"
// and "b". An empty line gives no fields, which ArchiveSamples takes as the end of the data.
std::vector<std::string> ArchiveFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            tab = line.size();
        }
        if (tab > start) {
            fields.push_back(line.substr(start, tab - start));
        }
        start = tab + 1;
    }
    return fields;
}

std::string ArchiveShortName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// A decimal number in the C locale, whatever the process's locale says.
double ArchiveValue(const std::string& text)
{
    const char* begin = text.data();
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') {
        ++begin;
    }
    double value = 0;
    const std::from_chars_result result = std::from_chars(begin, text.data() + text.size(), value);
    // Text that is no number, or one outside the range of double, gives 0; characters after a
    // valid number are ignored.
    return result.ec == std::errc() ? value : 0.0;
}

// The names the block's columns go by in the file's layout; false when two tags share a short name.
bool ArchiveColumnNames(const GraphBlock& block, int version, std::vector<std::string>& names)
{
    // The names keep the order of the live samplers, because both loaders use a name's index as
    // the sampler's index.
    for (const auto& sampler : block.LiveSamplers()) {
        const std::string name = block.GetSettings().GetTagName(static_cast<std::uint32_t>(sampler->GetNameId()));
        names.push_back(version == 9 ? name : ArchiveShortName(name));
    }
    if (version == 9) {
        return true;
    }
    // A copy is sorted to bring equal names together; sorting `names` itself would break its link
    // to the samplers. "A.Level" and "B.Level" clash here, as both shorten to "Level".
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        SystemMessage::PostError("Cannot load archive file due to tag name clashes", SystemMessage::Action::None);
        return false;
    }
    return true;
}

bool ArchiveOpen(const KTN::Utility::FileDestination& path, std::ifstream& in)
{
    std::error_code error;
    // On some platforms a directory opens like a file and fails only at the first read.
    if (std::filesystem::is_directory(path.Shown(), error)) {
        return false;
    }
    return KTN::Utility::OpenForReading(path, in);
}

// The part of a load both targets share: the header, the block id, the start time and the column
// line. 1 read, 0 refused (message posted), -1 unreadable.
int ArchivePreamble(std::istream& in, const GraphBlock& block, ArchiveHeader& header, std::int64_t& start,
                 std::vector<std::string>& columns)
{
    if (TextArchive::ReadHeader(in, header) < 0) {
        return -1;
    }
    if (header.blockId != block.GetId()) {
        SystemMessage::PostError("Cannot load file. GraphBlock ID does not match", SystemMessage::Action::None);
        return 0;
    }
    start = 0;
    // The result is not checked: an unreadable start time does not stop the load.
    ArchiveTime::Parse(header.startText, header.pattern, start);
    std::string line;
    if (!ArchiveLine(in, line)) {
        return -1;
    }
    columns = ArchiveFields(line);
    // Past this point there is at least one column, which the loaders need for columns[0] and for
    // columns.size() - 1.
    return columns.empty() ? -1 : 1;
}

// Reads at most `limit` sample lines into slots 0, 1, ... around the ring; `store` takes each
// slot's time and fields. Times before the start move on by whole hours. Returns the lines read.
template <class Store>
std::uint32_t ArchiveSamples(std::istream& in, const std::string& pattern, std::int64_t start, std::uint32_t limit,
                          std::uint32_t capacity, Store store)
{
    std::uint32_t lines = 0;
    std::int64_t previous = start;
    std::string line;
    // The limit is tested first, so no line beyond the header's sample count is taken from the
    // stream.
    while (lines < limit && ArchiveLine(in, line)) {
        const std::vector<std::string> fields = ArchiveFields(line);
        if (fields.empty()) {
            break;
        }
        std::int64_t time = previous;
        // Rounds the gap up to whole hours of 3600000 ms, so the time lands at the start or less
        // than an hour after it. With a start of 10:00, a line at 08:30 is 5400000 ms early, moves
        // on by 2 hours and becomes 10:30.
        if (ArchiveTime::Parse(fields[0], pattern, time) && time < start) {
            time += (start - time + 3599999) / 3600000 * 3600000;
        }
        previous = time;
        // A file with more lines than the ring has slots overwrites its oldest lines.
        store(lines % capacity, time, fields);
        ++lines;
    }
    return lines;
}

struct ArchiveRingEnd {
    std::uint32_t oldest;
    std::uint32_t count;
    std::uint32_t write;
};

// The ring after L lines into C slots. It holds at most C - 1 samples, so L = C is taken as a
// wrapped ring too: the write index always stays inside.
ArchiveRingEnd ArchiveRingAfter(std::uint32_t lines, std::uint32_t capacity)
{
    // The write slot is left out of the samples. With 5 slots, 7 lines end in slot 1, so write is
    // 2, oldest is 3 and the 4 samples are slots 3, 4, 0, 1. With 3 lines, oldest is 0 and write
    // is 3. The capacity must not be 0; both loaders return before that.
    if (lines >= capacity) {
        const std::uint32_t write = lines % capacity;
        return {(write + 1) % capacity, capacity - 1, write};
    }
    return {0, lines, lines};
}

} // namespace

TextArchiveWriter::TextArchiveWriter(const KTN::Utility::FileDestination& path) : m_file(path) {}

// A failed write is remembered instead of thrown, so Header, Columns and Sample need no checks.
// Nothing more is written after it, and Commit then refuses.
void TextArchiveWriter::Flush()
{
    if (m_failed || m_buffer.empty()) {
        return;
    }
    try {
        m_file.Write(m_buffer);
    } catch (const std::exception&) {
        m_failed = true;
    }
    m_buffer.clear();
}

// ReadHeader finds the values by line number and takes what follows the last tab, so the order and
// number of these lines must stay as they are. `samples` must be the true count, since the loaders
// stop there.
void TextArchiveWriter::Header(const std::string& name, const std::string& folder, std::uint16_t blockId,
                               std::uint32_t tagCount, std::int64_t first, std::int64_t last, std::uint32_t samples)
{
    m_buffer += "Filename:\t\t\t" + name + "\n";
    m_buffer += "Directory:\t\t\t" + folder + "\n";
    m_buffer += "No. of graphblock:\t" + std::to_string(blockId) + "\n";
    m_buffer += "Tag count:\t\t\t" + std::to_string(tagCount) + "\n";
    m_buffer += "Time is based on:\tCoordinated Universal Time (UTC)\n";
    m_buffer += "Starttime:\t\t\t" + ArchiveTime::FormatUtc(first) + "\n";
    m_buffer += "Stoptime:\t\t\t" + ArchiveTime::FormatUtc(last) + "\n";
    m_buffer += "No. of samples:\t\t" + std::to_string(samples) + "\n";
    m_buffer += "#GA9\n";
}

// The first field is more than a title: the loaders pass it to ArchiveTime::Parse as the pattern
// for the sample lines' times.
void TextArchiveWriter::Columns(const std::vector<std::string>& names)
{
    m_buffer += std::string(ArchiveTime::Pattern) + "\t";
    for (const std::string& name : names) {
        m_buffer += name + "\t";
    }
    m_buffer += "\n";
}

void TextArchiveWriter::Sample(std::int64_t time, const std::vector<double>& values)
{
    m_buffer += ArchiveTime::FormatUtc(time) + "\t";
    for (const double value : values) {
        m_buffer += TextArchive::FormatValue(value) + "\t";
    }
    m_buffer += "\n";
    if (m_buffer.size() >= kArchiveFlushBytes) {
        Flush();
    }
}

bool TextArchiveWriter::Commit()
{
    // The rest of the buffer must go out before m_failed is tested, or a failure in this last
    // write would be missed.
    Flush();
    if (m_failed) {
        return false;
    }
    try {
        m_file.Commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

namespace TextArchive {

std::uint64_t RequiredSpace(std::uint64_t samples, std::uint32_t tags)
{
    // Reckons 100 bytes a field, with two extra fields a line and 30 for the header. 1000 samples
    // of 10 tags give (1000 * 12 + 30) * 100 = 1203000 bytes; 100 samples of 3 tags give 53000, so
    // the minimum applies.
    return std::max<std::uint64_t>((samples * (tags + 2u) + 30u) * 100u, 1048576u);
}

std::string FormatValue(double value)
{
    std::ostringstream out;
    // The classic locale keeps the point as decimal sign and adds no digit grouping, as
    // ArchiveValue expects. The stream's default of six significant digits stays: 1234567 is
    // written as 1.23457e+06.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

bool WriteFromBuffer(GraphBlock& block, TdbFile& file, const KTN::Utility::FileDestination& path, const std::string& name,
                     std::uint32_t first, std::uint32_t last)
{
    const std::uint32_t capacity = block.GetCapacity();
    // The space is reckoned for the full ring, even when the range is shorter.
    if (capacity == 0 || first >= capacity || last >= capacity ||
        !file.CheckFreeSpace(RequiredSpace(capacity, block.GetTagCount()))) {
        return false;
    }
    std::error_code error;
    if (std::filesystem::is_directory(path.Shown(), error)) {
        return false;
    }
    // Both ends count. With 10 slots, first 8 and last 2 give 2 + 10 - 8 + 1 = 5 samples: slots 8,
    // 9, 0, 1, 2.
    const std::uint32_t count = last >= first ? last - first + 1 : last + capacity - first + 1;
    try {
        TextArchiveWriter writer(path);
        writer.Header(name, file.GetFolder(), block.GetId(), block.GetTagCount(), block.GetTimeStamp(first),
                      block.GetTimeStamp(last), count);
        std::vector<std::string> names;
        for (const auto& sampler : block.LiveSamplers()) {
            names.push_back(block.GetSettings().GetTagName(static_cast<std::uint32_t>(sampler->GetNameId())));
        }
        writer.Columns(names);
        std::vector<double> values(block.LiveSamplers().size());
        for (std::uint32_t i = 0, slot = first; i < count; ++i, slot = (slot + 1) % capacity) {
            for (std::size_t c = 0; c < values.size(); ++c) {
                values[c] = block.LiveSamplers()[c]->GetAt(slot);
            }
            writer.Sample(block.GetTimeStamp(slot), values);
        }
        return writer.Commit();
    } catch (const std::exception&) {
        return false;
    }
}

int ReadHeader(std::istream& in, ArchiveHeader& header)
{
    std::vector<std::string> lines(9);
    for (std::string& line : lines) {
        if (!ArchiveLine(in, line)) {
            return -1;
        }
    }
    header.version = lines[8] == "#GA9" ? 9 : 8;
    const bool v9 = header.version == 9;
    header.blockId = ArchiveNumber(lines[v9 ? 2 : 1]);
    header.tagCount = ArchiveNumber(lines[v9 ? 3 : 2]);
    header.sampleCount = ArchiveNumber(lines[7]);
    header.startText = ArchiveAfterLastTab(lines[v9 ? 5 : 4]);
    header.pattern = v9 ? ArchiveTime::ReadPattern9 : ArchiveTime::ReadPattern8;
    return header.version;
}

int LoadIntoBuffer(GraphBlock& block, const KTN::Utility::FileDestination& path)
{
    std::ifstream in;
    if (!ArchiveOpen(path, in)) {
        return -1;
    }
    ArchiveHeader header;
    std::int64_t start = 0;
    std::vector<std::string> columns;
    const int read = ArchivePreamble(in, block, header, start, columns);
    if (read <= 0) {
        return read;
    }
    std::vector<std::string> names;
    if (!ArchiveColumnNames(block, header.version, names)) {
        return -1;
    }
    // The sampler of each column of the file, by name; -1 for a column of no tag.
    std::vector<int> mapping;
    bool any = false;
    // Column 0 is the time, so mapping[c - 1] belongs to column c. Columns beyond the header's tag
    // count are ignored.
    for (std::size_t c = 1; c < columns.size() && c <= header.tagCount; ++c) {
        const auto at = std::find(names.begin(), names.end(), columns[c]);
        mapping.push_back(at == names.end() ? -1 : static_cast<int>(at - names.begin()));
        any = any || at != names.end();
    }
    if (!any) {
        SystemMessage::PostError("Cannot load file: No tags found to import", SystemMessage::Action::None);
        return 0;
    }
    if (in.bad()) {
        return -1;
    }
    const std::uint32_t capacity = block.GetCapacity();
    // ArchiveSamples and ArchiveRingAfter divide by the capacity.
    if (capacity == 0) {
        return -1;
    }
    const auto& samplers = block.LiveSamplers();
    // The lock is held over the samples and the three ring indexes, which only fit together once
    // all are set.
    block.LockBuffer(true);
    block.ClearSegmentMarks();
    const std::uint32_t lines = ArchiveSamples(
        in, columns[0], start, header.sampleCount, capacity,
        [&](std::uint32_t slot, std::int64_t time, const std::vector<std::string>& fields) {
            block.SetTimeStamp(slot, time);
            for (std::size_t c = 0; c < mapping.size() && c + 1 < fields.size(); ++c) {
                if (mapping[c] >= 0) {
                    // Values are narrowed to float precision before they are stored: 0.1 becomes
                    // about 0.1000000015.
                    samplers[static_cast<std::size_t>(mapping[c])]->SetValue(
                        slot, static_cast<double>(static_cast<float>(ArchiveValue(fields[c + 1]))));
                }
            }
        });
    // A file without sample lines still loads: all three values are 0 and the ring is empty.
    const ArchiveRingEnd ring = ArchiveRingAfter(lines, capacity);
    block.SetOldestIndex(ring.oldest);
    block.SetSampleCount(ring.count);
    block.SetWriteIndex(ring.write);
    block.LockBuffer(false);
    block.ResetLiveGraphs();
    return 1;
}

int LoadForViewing(GraphBlock& block, const KTN::Utility::FileDestination& path)
{
    std::vector<std::string> shown = block.CollectViewerCurveNames();
    if (!block.HasViewerGraphs()) {
        SystemMessage::PostError("Cannot load file for viewing: No viewing graph found", SystemMessage::Action::None);
        return 0;
    }
    std::ifstream in;
    if (!ArchiveOpen(path, in)) {
        return -1;
    }
    ArchiveHeader header;
    std::int64_t start = 0;
    std::vector<std::string> columns;
    const int read = ArchivePreamble(in, block, header, start, columns);
    if (read <= 0) {
        return read;
    }
    std::vector<std::string> names;
    if (!ArchiveColumnNames(block, header.version, names)) {
        return -1;
    }
    const auto& viewers = block.ViewerSamplers();
    std::vector<int> mapping(columns.size() - 1, -1);
    bool any = false;
    for (std::size_t c = 1; c < columns.size(); ++c) {
        // A column is taken only when it names a tag of the block and a curve still in `shown`.
        // Each match uses up one entry, so a repeated column needs a second curve of that name.
        // The index t also picks the viewer sampler, so those must stand in the order of the live
        // samplers.
        for (std::size_t t = 0; t < names.size() && mapping[c - 1] < 0; ++t) {
            if (names[t] != columns[c]) {
                continue;
            }
            const auto entry = std::find_if(shown.begin(), shown.end(), [&](const std::string& curve) {
                return (header.version == 9 ? curve : ArchiveShortName(curve)) == columns[c];
            });
            if (entry == shown.end()) {
                break;
            }
            shown.erase(entry);
            // Only samplers with a matched column get storage, and they get it before the callback
            // below sets values in them.
            viewers[t]->AllocateStorage();
            mapping[c - 1] = static_cast<int>(t);
            any = true;
        }
    }
    if (!any) {
        SystemMessage::PostError("Cannot load file: No tags found to import", SystemMessage::Action::None);
        return 0;
    }
    if (in.bad()) {
        return -1;
    }
    const std::uint32_t capacity = block.GetCapacity();
    if (capacity == 0) {
        return -1;
    }
    block.PrepareViewerTimes();
    const std::uint32_t lines = ArchiveSamples(
        in, columns[0], start, header.sampleCount, capacity,
        [&](std::uint32_t slot, std::int64_t time, const std::vector<std::string>& fields) {
            block.SetViewerTime(slot, time);
            for (std::size_t c = 0; c < mapping.size() && c + 1 < fields.size(); ++c) {
                if (mapping[c] >= 0) {
                    viewers[static_cast<std::size_t>(mapping[c])]->SetValue(
                        slot, static_cast<double>(static_cast<float>(ArchiveValue(fields[c + 1]))));
                }
            }
        });
    const ArchiveRingEnd ring = ArchiveRingAfter(lines, capacity);
    block.SetViewerRing(ring.oldest, ring.count, ring.write);
    block.ResetViewerGraphs();
    return 1;
}

} // namespace TextArchive
