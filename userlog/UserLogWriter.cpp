/*
 * Takes log lines from callers and appends them to CSV files on a thread of its own. Enqueue puts
 * a shortened record into the queue; RequestWrite wakes Run, WritePending swaps the queue out, and
 * WriteBatch opens the file, writes the batch and closes it again. A new file begins at a change
 * of day, at the line limit or when the old one is damaged. The queue, its count, the last day and
 * the current file name are guarded by m_lock; the file list and the open file are not.
 */
#include "userlog/UserLogWriter.h"

#include "userlog/UserLogFileTail.h"
#include "utility/AtomicFile.h"
#include "utility/Exceptions.h"
#include "utility/FolderBeneath.h"
#include "utility/DateTime.h"
#include "utility/DirectoryListing.h"
#include "utility/FileOperations.h"
#include "utility/FileUtf8.h"
#include "utility/Logging.h"
#include "utility/Path.h"
#include "utility/RuntimeOwnFiles.h"
#include "utility/StorageVolumes.h"
#include "utility/StreamFile.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <cstdio>
#include <regex>

namespace {

using KTN::Utility::DateTime;
using KTN::Utility::StreamFile;

constexpr const char* DayPattern = "YYYY-MM-DD";
// The index is written with three digits and read back only with exactly three, so 1000 would give
// a name that is not recognised later.
constexpr int32_t HighestIndex = 999;
constexpr uint32_t PathWaitMs = 2000;
constexpr uint32_t SecondsPerDay = 86400;
constexpr uint32_t EndThread = 1;
constexpr uint32_t WriteQueue = 2;

// Cuts to size - 1 bytes and ends the field with a zero; size must be at least 1.
void CopyInto(std::string_view text, char* field, std::size_t size)
{
    const std::size_t length = std::min(text.size(), size - 1);
    std::copy_n(text.data(), length, field);
    field[length] = '\0';
}

// A relative directory may not climb out of the folder it is placed in.
bool ClimbsOut(const std::string& text)
{
    std::string normal = text;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::size_t start = 0;
    // Only a whole path part counts: "logs/../x" climbs out, "a..b" does not. Backslashes were
    // turned to slashes so that both spellings are caught.
    while (start <= normal.size()) {
        const std::size_t end = std::min(normal.find('/', start), normal.size());
        if (normal.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

UserLogWriter::UserLogWriter(UserLogWriterSettings settings, StoppedHandler stopped)
    : m_settings(std::move(settings)), m_stopped(std::move(stopped))
{
    // Comes after the settings and the handler are in place, because the thread uses both.
    Start();
}

UserLogWriter::~UserLogWriter()
{
    // Run works on the members, so the thread has to end before they are destroyed.
    Stop();
}

bool UserLogWriter::Setup(const std::string& directory, const PrefixCreator& prefix)
{
    // The order matters: the prefix is made from the finished directory, and Initialize searches
    // for files by both.
    SetDirectory(directory);
    SetPrefix(prefix);
    return Initialize();
}

void UserLogWriter::SetDirectory(const std::string& text)
{
    using namespace KTN::Utility;
    std::string directory;
    if (IsAbsolutePath(text) || IsUncPath(text)) {
        directory = StartsWithSlash(text) && m_settings.storageRedirected ? m_settings.storageBaseFolder + text : text;
    } else {
        // Only marked here; Initialize refuses the directory and reports it.
        m_directoryInvalid = ClimbsOut(text);
        directory = m_settings.storageBaseFolder + text;
    }
    // An empty text stays empty, so that Initialize rejects it instead of logging straight into
    // the base folder.
    m_directory = text.empty() ? std::string() : WithTrailingSlash(directory);
}

void UserLogWriter::KeepFileAsOwn(const std::string& path) const
{
    KTN::Utility::KeepDevicePathAsRuntimeFile(path);
}

void UserLogWriter::RemoveOwnFile(const std::string& path) const
{
    // A file that was already gone releases its name as well. If the deletion failed and the file
    // is still there, the name stays registered as the runtime's own.
    if (KTN::Utility::DeleteFilePath(path) || !KTN::Utility::FileExists(path)) {
        // Its name is free again: an export may take it like any other in that folder.
        KTN::Utility::ForgetDevicePathAsRuntimeFile(path);
    }
}

void UserLogWriter::SetPrefix(const PrefixCreator& prefix)
{
    m_prefix = prefix ? prefix(m_directory) : std::string();
    // File names carry the prefix in upper case while m_prefix keeps its spelling: "demo" in
    // "/p/log/" gives "/p/log/DEMO_".
    m_baseName = m_directory + KTN::Utility::StringToUpper(m_prefix) + "_";
}

void UserLogWriter::ReportInvalidDirectory()
{
    SystemMessage::PostInvalidPath("Logger: " + m_directory, SystemMessage::Action::None);
    m_directoryReported = true;
}

bool UserLogWriter::Initialize()
{
    // Called from Setup and again before each batch that holds lines; after a failure the next
    // call tries everything again.
    if (m_initialised) {
        return true;
    }
    // An unset isProtectedPath skips that check, since calling an empty function would throw.
    if (m_directory.empty() || m_directoryInvalid ||
        (m_settings.isProtectedPath && m_settings.isProtectedPath(m_directory)) ||
        !KTN::Utility::IsPathVolumeAvailable(m_directory)) {
        ReportInvalidDirectory();
        Deactivate();
        return false;
    }
    // The directory already lies below the storage folder: joined to the project folder once more,
    // a project folder relative to the working folder would put the new folder somewhere else.
    if (!KTN::Utility::CreateFolderIn(m_directory, "", "")) {
        SystemMessage::PostFileNotWritable(m_directory, SystemMessage::Action::None);
        Deactivate();
        return false;
    }
    if (!m_files) {
        m_files = std::make_unique<UserLogFileList>(m_settings.fileCount);
    }
    // The existing files are read before the current one is chosen, as FindDay works on the list
    // they fill.
    RemoveWriteLeftovers();
    ReadExistingFiles();
    const uint32_t today = GetToday();
    uint32_t lastDay = 0;
    if (m_files->FindDay(today)) {
        lastDay = today;
    } else if (!m_files->IsEmpty()) {
        // Any day but 0 and today makes Enqueue start a new file with the next line. With an empty
        // list the value stays 0 and no marker is queued.
        lastDay = m_files->Entries().front().day;
    }
    std::string current;
    if (const auto entry = m_files->GetCurrent()) {
        current = MakeFileName(entry->day, entry->index);
    }
    {
        // Enqueue and GetCurrentFileName use these two values from other threads.
        const std::lock_guard<std::mutex> lock(m_lock);
        m_lastDay = lastDay;
        m_currentFileName = current;
    }
    m_initialised = true;
    return true;
}

bool UserLogWriter::IsDayAndNumber(const std::string& date, const std::string& digits)
{
    // Takes years 1000 to 2999, months 01 to 12 and days 01 to 31: "2024-13-01" fails. Static, so
    // that the expression is built only once.
    static const std::regex dayText("[12]\\d{3}-(0[1-9]|1[0-2])-(0[1-9]|[12]\\d|3[01])");
    return std::regex_match(date, dayText) && digits.size() == 3 &&
           digits.find_first_not_of("0123456789") == std::string::npos;
}

bool UserLogWriter::IsLogFileName(const std::string& name) const
{
    // prefix "_" day "_" three digits ".csv", in any letter case as the listing takes them
    const std::size_t size = m_prefix.size() + 1 + 10 + 1 + 3 + 4;
    const std::string lower = KTN::Utility::StringToLower(name);
    // The length is compared first, which makes the fixed offsets valid. With the prefix "demo" it
    // is 23, as in "DEMO_2024-05-07_003.csv": the date starts at 5, the second "_" is at 15 and
    // the number at 16.
    return name.size() == size && lower.compare(0, m_prefix.size() + 1, KTN::Utility::StringToLower(m_prefix) + "_") == 0 &&
           lower.compare(size - 4, 4, ".csv") == 0 && name[size - 8] == '_' &&
           IsDayAndNumber(name.substr(m_prefix.size() + 1, 10), name.substr(size - 7, 3));
}

void UserLogWriter::RemoveWriteLeftovers() const
{
    try {
        const std::filesystem::path folder = KTN::Utility::DeviceFileLocation(m_baseName).parent_path();
        const std::optional<KTN::Utility::FolderBeneath> opened = KTN::Utility::FolderBeneath::Open(folder.string());
        if (opened) {
            // Only temporaries meant for a log file of this prefix are removed; those of other
            // files in the same folder stay.
            KTN::Utility::RemoveAtomicWriteLeftovers(*opened,
                                                     [this](const std::string& target) { return IsLogFileName(target); });
        }
    } catch (const KTN::Utility::SystemError&) {
        // A folder the file calls cannot place holds none of the log's temporaries.
    }
}

void UserLogWriter::ReadExistingFiles()
{
    KTN::Utility::DirectoryListing listing;
    if (!listing.Read(m_directory, {m_prefix + "_*.csv"}, false)) {
        // A directory that cannot be listed counts as one without log files.
        return;
    }
    for (const KTN::Utility::DirectoryEntry& entry : listing.Entries()) {
        const std::string& name = entry.name;
        // prefix "_" day "_" three digits ".csv"
        if (name.size() < m_prefix.size() + 1 + 10 + 1 + 3 + 4) {
            // The wildcard also matches shorter names, for which the offsets below would not hold.
            continue;
        }
        const std::string date = name.substr(m_prefix.size() + 1, 10);
        const std::string digits = name.substr(name.size() - 7, 3);
        if (!IsDayAndNumber(date, digits)) {
            if (IsLogLineEnabled(ToVRNLogLevel(1), "UserLogger")) {
                LogLine(ToVRNLogLevel(1), "UserLogger") << "On file (" << name << ") - the date format <" << date
                                                        << "> does not match quendal format <" << DayPattern << ">";
            }
            continue;
        }
        DateTime day = DateTime::ConstructFromSeconds(0);
        // The digits were checked above, so stoi cannot throw: "007" gives index 7.
        m_files->Insert(day.ParseByPattern(date, DayPattern), std::stoi(digits));
        KeepFileAsOwn(m_directory + name);
    }
}

void UserLogWriter::Enqueue(const std::string& user, UserLogCategory category, const std::string& text)
{
    // While the log is off, lines are dropped, not kept for later.
    if (!m_running) {
        return;
    }
    const uint32_t today = GetToday();
    UserLogRecord record;
    record.time = DateTime().ToSortableSeconds();
    // The shortened text has at most UserLimit bytes and the field one more for the ending zero,
    // so CopyInto does not cut again.
    CopyInto(UserLogTruncate(UserLogField(user), UserLogRecord::UserLimit), record.user.data(), record.user.size());
    // Unlike the user, the text keeps its tabs: they separate its last four columns, so callers
    // have to blank the single fields themselves. Zero bytes are replaced because Text() ends at
    // the first one.
    std::string line = UserLogTruncate(text, UserLogRecord::TextLimit);
    std::replace(line.begin(), line.end(), '\0', ' ');
    CopyInto(line, record.text.data(), record.text.size());
    record.category = category;
    bool requestWrite = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // The marker is queued under the same lock, directly ahead of the first line of the new
        // day, so this line opens the new file and earlier ones stay in the old.
        if (m_settings.newFileDaily && m_lastDay != 0 && today != 0 && today != m_lastDay) {
            m_queue.push_back(UserLogRecord::NewFileMarker());
        }
        m_queue.push_back(record);
        // Counts lines only; a marker does not bring the next write closer.
        ++m_recordCount;
        requestWrite = m_recordCount >= WriteAtRecords;
        m_lastDay = today;
    }
    if (requestWrite) {
        RequestWrite();
    }
}

void UserLogWriter::RequestWrite()
{
    // Only the caller that finds no write pending pushes a command; the others raise m_again. The
    // command queue thus does not fill up while lines arrive faster than they are written.
    if (m_pending.exchange(true)) {
        // A batch is queued or running: it takes these lines too, or the next round does.
        m_again = true;
        return;
    }
    m_commands.Push(WriteQueue);
}

void UserLogWriter::RequestStop()
{
    m_commands.Push(EndThread);
}

void UserLogWriter::SetRunning(bool running)
{
    m_running = running;
    // Restarts the interval, so a log just switched on is not due for writing at once.
    m_lastWrite = WriteClockNow();
}

bool UserLogWriter::IsWriteDue() const
{
    // Strictly more than the interval has to pass: with 10 seconds and a last write at 100, the
    // first due second is 111.
    return WriteClockNow() > m_lastWrite.load() + WriteDueSeconds;
}

void UserLogWriter::Deactivate()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Lines still waiting are thrown away, not written.
        m_queue.clear();
        m_recordCount = 0;
    }
    m_running = false;
    m_lastWrite = WriteClockNow();
}

std::string UserLogWriter::GetCurrentFileName() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Copied under the lock, since the writer thread may replace the name at any moment.
    return m_currentFileName;
}

std::string UserLogWriter::FormatTime(const DateTime& time)
{
    std::string text;
    time.FormatByPattern(text, "YYYY-MM-DD hh:mm:ss", true);
    return text;
}

uint32_t UserLogWriter::GetToday()
{
    const uint32_t now = DateTime().ToSortableSeconds();
    // Cuts off the time of day: 176400 - 3600 = 172800, the start of that day.
    return now - now % SecondsPerDay;
}

uint32_t UserLogWriter::WriteClockNow() const
{
    // The clock from the settings serves only the write interval; line times and days come from
    // DateTime.
    return m_settings.writeClockSeconds ? m_settings.writeClockSeconds() : DateTime().ToSortableSeconds();
}

uint32_t UserLogWriter::Run()
{
    for (;;) {
        uint32_t command = 0;
        m_commands.Pop(command);
        if (command == EndThread) {
            // Ends without a last write, so lines that should still reach the file need a write
            // before the stop.
            return 0;
        }
        if (command == WriteQueue) {
            WritePending();
        }
    }
}

void UserLogWriter::WritePending()
{
    // Clears the flag on each way out, including the break and an exception. If it stayed set,
    // RequestWrite would never push a command again.
    struct ClearPending {
        std::atomic<bool>& pending;
        ~ClearPending() { pending = false; }
    } clearPending{m_pending};

    do {
        // Reset before the queue is taken: a request that comes after the swap sets it again and
        // gets another round.
        m_again = false;
        std::deque<UserLogRecord> batch;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            // The swap keeps the lock short; callers can go on queuing while the batch is being
            // written.
            batch.swap(m_queue);
            m_recordCount = 0;
        }
        if (!batch.empty()) {
            // On failure Initialize has already switched the log off and emptied the queue; the
            // batch taken out is lost as well.
            if (!Initialize()) {
                if (m_stopped) {
                    m_stopped();
                }
                break;
            }
            WriteBatch(batch);
        }
        m_lastWrite = WriteClockNow();
    } while (m_again.load());
    // Covers the way out by break, which passes over the line in the loop.
    m_lastWrite = WriteClockNow();
}

void UserLogWriter::WriteBatch(std::deque<UserLogRecord>& batch)
{
    int result = OpenLogFile(false, 0);
    if (result != Opened) {
        // The log is switched off before the handler is told. The handler runs on the writer's
        // thread.
        Deactivate();
        if (m_stopped) {
            m_stopped();
        }
        // Lack of disk space also switches the log off, but posts no message here.
        if (result == Failed) {
            SystemMessage::PostFileNotWritable(m_openPath, SystemMessage::Action::None);
        }
        return;
    }
    bool failed = false;
    // Each batch tries anew to get a free index. Once none is found, the flag stops the line limit
    // from closing and reopening the file for each further line.
    m_noFreeIndex = false;
    for (const UserLogRecord& record : batch) {
        // A limit of 0 means none. With 100, the hundred-and-first line goes to a new file.
        const bool full = m_settings.maxLines != 0 && m_linesInFile >= m_settings.maxLines && !m_noFreeIndex;
        if (full || record.IsNewFileMarker()) {
            failed = !m_file->Close();
            // -1 asks for a day's numbering from the start, 0 for the index after the current
            // file's.
            result = OpenLogFile(true, record.IsNewFileMarker() ? -1 : 0);
            if (result != Opened) {
                // At this point the log stays on: the rest of the batch is dropped, and the next
                // batch opens a file again.
                failed = failed || result == Failed;
                break;
            }
            if (record.IsNewFileMarker()) {
                continue;
            }
        }
        // The header waits for the first line, and a file holding nothing but its mark gets one
        // too. The flag is set even after a failure, so the header is not repeated before each
        // line.
        if (!m_fileHasLines) {
            failed = !WriteHeader(m_openPath) || failed;
            m_fileHasLines = true;
        }
        if (!WriteLine(record)) {
            failed = true;
            break;
        }
        ++m_linesInFile;
    }
    if (m_file && m_file->IsOpen() && !m_file->Close()) {
        failed = true;
    }
    // Needs the closed file: only then does its size include all lines written.
    RememberCount();
    if (failed) {
        // After a failure it is unclear how many lines arrived, so the next batch counts them in
        // the file.
        m_counted = CountedFile{};
        SystemMessage::PostFileNotWritable(m_openPath, SystemMessage::Action::None);
    }
}

int UserLogWriter::LeaveDamagedFile(const std::string& fault)
{
    // A log whose byte-order mark is damaged has no encoding its new lines could follow, and one
    // whose size says more than can be read no end they could follow: it is kept as it is, and
    // the log goes on in a new file.
    SystemMessage::PostError("User log: " + fault + "; the file is kept and the log goes on in a new file",
                             SystemMessage::Action::None);
    if (m_leavingDamaged) {
        return Failed; // no new file could be had: the damaged one stays untouched
    }
    // OpenLogFile comes back here if it finds no free index and falls back to the damaged file;
    // the flag ends that circle at the second call.
    m_leavingDamaged = true;
    const int result = OpenLogFile(true, 0);
    m_leavingDamaged = false;
    return result;
}

// Chooses the list entry first, then checks the directory and the disk space, and only then opens.
// With newFile false the current file goes on. A negative index ignores the current file when
// numbering.
int UserLogWriter::OpenLogFile(bool newFile, int32_t index)
{
    const uint32_t today = GetToday();
    std::optional<UserLogFileList::Entry> file;
    if (newFile) {
        const auto current = m_files->GetCurrent();
        std::optional<uint32_t> previousDay;
        if (current && index >= 0) {
            previousDay = current->day;
            index = current->index;
        }
        const auto chosen = ChooseFileIndex(previousDay, today, std::max(index, 0));
        if (chosen) {
            // The oldest file is deleted before the new one is listed: with three files allowed,
            // three become two and then three again. Insert alone would drop an entry and leave
            // its file on the disk.
            if (m_files->IsFull()) {
                if (const auto oldest = m_files->RemoveFirst()) {
                    RemoveOwnFile(MakeFileName(oldest->day, oldest->index));
                }
            }
            m_files->Insert(today, *chosen);
            file = UserLogFileList::Entry{today, *chosen};
        } else {
            // Every index of the day is taken: the newest file goes on rather than a file being
            // replaced.
            m_noFreeIndex = true;
            newFile = false;
        }
    }
    if (!file) {
        const auto current = m_files->GetCurrent();
        if (current && current->day != 0) {
            file = current;
        } else {
            // With no usable current file, the day's first free index is taken.
            const int32_t first = ChooseFileIndex(std::nullopt, today, 0).value_or(0);
            m_files->Insert(today, first);
            file = UserLogFileList::Entry{today, first};
            newFile = true;
        }
    }
    m_openPath = MakeFileName(file->day, file->index);
    KeepFileAsOwn(m_openPath);
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_currentFileName = m_openPath;
    }
    // A listed file that has since disappeared is created anew and gets a header again.
    if (!newFile && !KTN::Utility::FileExists(m_openPath)) {
        newFile = true;
    }
    if (!KTN::Utility::EnsurePathAvailable(m_directory, PathWaitMs)) {
        return Failed;
    }
    // Widened before multiplying: 5000 MB are 5242880000 bytes, more than 32 bits hold.
    const uint64_t required = static_cast<uint64_t>(m_settings.minFreeMb) * 1048576u;
    if (!KTN::Utility::CheckFreeDiskSpace(m_directory, required)) {
        return NoSpace;
    }
    m_linesInFile = 0;
    m_fileHasLines = false;
    if (!newFile) {
        // The log is appended to its own file only: a link or a second name planted in its place
        // would carry the lines into a file elsewhere.
        if (!KTN::Utility::IsPlainFileOfOneName(m_openPath)) {
            return Failed;
        }
        // An existing log goes on in the encoding its mark names: UTF-16LE, UTF-8, or 8-bit
        // text without a mark (a log of an earlier tool or version).
        if (UserLogHasDamagedMark(m_openPath)) {
            return LeaveDamagedFile("the byte-order mark of " + m_openPath + " is damaged");
        }
        if (const std::optional<uint64_t> stated = UserLogOverstatedSize(m_openPath)) {
            return LeaveDamagedFile(m_openPath + " is listed as " + std::to_string(*stated) +
                                    " bytes, but its end cannot be read");
        }
        // This may write, so it follows the damage checks, which leave the file unchanged. It also
        // comes before the size is taken, because it can lengthen the file.
        if (!UserLogEndTornLine(m_openPath)) {
            return Failed;
        }
        // The file this writer closed last, untouched since, keeps its count: counting again
        // would read the whole file at every batch.
        const std::optional<uint64_t> size = UserLogFileSize(m_openPath);
        // Path and size must both match; if something else changed the size, the lines are counted
        // again.
        if (size && m_counted.path == m_openPath && m_counted.size == *size) {
            m_linesInFile = m_counted.lines;
        } else {
            m_linesInFile = UserLogCountDataLines(m_openPath);
        }
        m_fileHasLines = UserLogFileHasText(m_openPath);
    }
    m_file = std::make_unique<StreamFile>();
    // New files are UTF-16LE; an existing one is opened without naming an encoding.
    const bool opened = newFile ? m_file->Open(m_openPath, StreamFile::ModeCreate, StreamFile::Utf16LE)
                                : m_file->Open(m_openPath, StreamFile::ModeUpdate | StreamFile::ModeAppend |
                                                                   StreamFile::ModeOwnFile);
    return opened ? Opened : Failed;
}

void UserLogWriter::RememberCount()
{
    const std::optional<uint64_t> size = UserLogFileSize(m_openPath);
    // A size that cannot be read clears the memory, which forces a count next time.
    m_counted = size ? CountedFile{m_openPath, *size, m_linesInFile} : CountedFile{};
}

std::optional<int32_t> UserLogWriter::ChooseFileIndex(std::optional<uint32_t> previousDay, uint32_t today,
                                                      int32_t index) const
{
    // Index 4 of today leads to 5; a file of another day, or none, leads to 0.
    int32_t candidate = previousDay && *previousDay == today ? index + 1 : 0;
    // Names on the disk count even if the list does not hold them, so an existing file is not
    // chosen as new.
    while (candidate <= HighestIndex && KTN::Utility::FileExists(MakeFileName(today, candidate))) {
        ++candidate;
    }
    if (candidate > HighestIndex) {
        return std::nullopt;
    }
    return candidate;
}

std::string UserLogWriter::MakeFileName(uint32_t day, int32_t index) const
{
    std::string date;
    DateTime::ConstructFromSeconds(day).FormatByPattern(date, DayPattern, true);
    char number[16];
    // Index 3 becomes "003", the form IsDayAndNumber expects when the files are read back.
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(index));
    return m_baseName + date + "_" + number + ".csv";
}

bool UserLogWriter::WriteHeader(const std::string& path)
{
    // UserLogCountDataLines takes off exactly these four lines; a different number here has to be
    // changed there as well, or the line limit is miscounted.
    const std::string lines[] = {
        "Log File :\t" + path,
        "Project :\t" + m_settings.projectDirectory + m_settings.projectName,
        "Program Version :\t" + m_settings.version,
        "Timestamp \tUser\tEvent\tTag/Function Name\told Value\tnew Value\tUnit/Text",
    };
    bool ok = true;
    for (const std::string& line : lines) {
        // The write stands before ok, so the remaining lines are still tried after one has failed.
        ok = m_file->WriteText(line + "\r\n") && ok;
    }
    return ok;
}

bool UserLogWriter::WriteLine(const UserLogRecord& record)
{
    std::string time;
    DateTime::ConstructFromSeconds(record.time).FormatByPattern(time, "YYYY-MM-DD hh:mm:ss", false);
    // Time, user and category fill three of the header's seven columns; the record's text brings
    // the other four with its own tabs.
    return m_file->WriteText(time + "\t" + std::string(record.User()) + "\t" + UserLogCategoryName(record.category) +
                             "\t" + std::string(record.Text()) + "\r\n");
}
