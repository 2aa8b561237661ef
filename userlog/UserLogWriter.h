#pragma once
// The worker thread behind the user action log. Any thread hands it lines; it keeps them as
// fixed-size records and, on request, writes the whole queue into the current log file: a
// tab-separated ".csv" text, UTF-16LE with a byte-order mark when the log creates it, CR LF line
// ends, a four-line header. It owns the files: the directory, the list of log files, which one
// is current, when a new one starts (line limit, new day), which old one is deleted, and what
// happens when the directory or the disk fails.
//
// A batch takes the queue out under the lock: lines handed in while it is written wait for the
// next batch. A file that is continued keeps the encoding its byte-order mark names (UTF-16LE,
// UTF-8, none: 8-bit) and gets its first new line on a line of its own, even when the runtime
// was killed in the middle of a line; one whose mark is damaged, or whose size says more than can
// be read, is kept and a new file started.

#include "userlog/UserLogFileList.h"
#include "userlog/UserLogRecord.h"
#include "utility/BlockingQueue.h"
#include "utility/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace KTN::Utility {
class DateTime;
class StreamFile;
} // namespace KTN::Utility

struct UserLogWriterSettings {
    // Header line 2 and the base of a directory that is given relative.
    std::string projectDirectory;
    std::string projectName;
    // Where a relative directory lies, and whether rooted ones are placed below it too.
    std::string storageBaseFolder;
    bool storageRedirected = false;
    bool newFileDaily = false;
    // Data lines per file (0: no limit), files kept (0: no file is deleted), free megabytes
    // that must be left on the medium.
    uint16_t maxLines = 0;
    uint16_t fileCount = 0;
    uint16_t minFreeMb = 0;
    // A directory on the boot device without the permission to store there.
    std::function<bool(const std::string& path)> isProtectedPath;
    // Header line 3; ends in a blank.
    std::string version;
    // The sortable seconds of the clock that times the periodic write (the GUI runner's).
    std::function<uint32_t()> writeClockSeconds;
};

class UserLogWriter : public WorkerThread {
public:
    using PrefixCreator = std::function<std::string(const std::string& directory)>;
    // Runs on the writer thread when a file failure has switched the log off.
    using StoppedHandler = std::function<void()>;

    static constexpr uint32_t WriteAtRecords = 50;
    static constexpr uint32_t WriteDueSeconds = 60;

    UserLogWriter(UserLogWriterSettings settings, StoppedHandler stopped);
    ~UserLogWriter() override;

    bool Setup(const std::string& directory, const PrefixCreator& prefix);

    // From any thread; dropped unless the writer is running.
    void Enqueue(const std::string& user, UserLogCategory category, const std::string& text);
    void RequestWrite();
    void SetRunning(bool running);
    // Lines are accepted (the log runs); HasThread: the writer thread exists.
    bool IsRunning() const { return m_running.load(); }
    bool HasThread() const { return WorkerThread::IsRunning(); }
    bool IsWriteDue() const;
    bool IsWritePending() const { return m_pending.load(); }
    void Deactivate();
    void ReportInvalidDirectory();
    bool IsDirectoryReported() const { return m_directoryReported.load(); }
    const std::string& GetDirectory() const { return m_directory; }
    std::string GetCurrentFileName() const;

    // "YYYY-MM-DD hh:mm:ss" in 24-hour form.
    static std::string FormatTime(const KTN::Utility::DateTime& time);
    // The sortable seconds of today's date at 00:00:00 (device clock).
    static uint32_t GetToday();

protected:
    uint32_t Run() override;
    void RequestStop() override;

private:
    enum OpenResult : int { Failed = 0, Opened = 1, NoSpace = 255 };

    void SetDirectory(const std::string& text);
    // Keeps a log file that cannot be continued (a damaged mark, a size that says more than can
    // be read) as it is, says so (`fault`), and opens a new file instead.
    int LeaveDamagedFile(const std::string& fault);
    // A file of the log is kept as the runtime's own (utility/RuntimeOwnFiles.h) until the log
    // removes it. Its folder is not: wherever it lies (its own folder, the data or project folder,
    // a folder on a stick), an operator may export into it beside the log's files.
    void KeepFileAsOwn(const std::string& path) const;
    void RemoveOwnFile(const std::string& path) const;
    void SetPrefix(const PrefixCreator& prefix);
    bool Initialize();
    void ReadExistingFiles();
    // The name of one of the log's files (prefix, day and number).
    bool IsLogFileName(const std::string& name) const;
    static bool IsDayAndNumber(const std::string& date, const std::string& digits);
    // Removes the temporaries of new log files that a kill left in the log's folder.
    void RemoveWriteLeftovers() const;
    void WritePending();
    void WriteBatch(std::deque<UserLogRecord>& batch);
    int OpenLogFile(bool newFile, int32_t index);
    std::optional<int32_t> ChooseFileIndex(std::optional<uint32_t> previousDay, uint32_t today, int32_t index) const;
    std::string MakeFileName(uint32_t day, int32_t index) const;
    bool WriteHeader(const std::string& path);
    bool WriteLine(const UserLogRecord& record);
    static uint32_t CountDataLines(const std::string& path);
    uint32_t WriteClockNow() const;
    void RememberCount();

    const UserLogWriterSettings m_settings;
    const StoppedHandler m_stopped;
    std::string m_prefix;
    std::string m_baseName;
    std::string m_directory;
    bool m_directoryInvalid = false;

    // Guards the queue, the record count, the day of the last line and the current file name.
    mutable std::mutex m_lock;
    std::deque<UserLogRecord> m_queue;
    uint32_t m_recordCount = 0;
    uint32_t m_lastDay = 0;
    std::string m_currentFileName;

    // Writer thread only (and Setup before the first write request).
    std::unique_ptr<UserLogFileList> m_files;
    bool m_initialised = false;
    std::unique_ptr<KTN::Utility::StreamFile> m_file;
    std::string m_openPath;
    uint32_t m_linesInFile = 0;
    bool m_fileHasLines = false;
    // While a file with a damaged byte-order mark is left for a new one.
    bool m_leavingDamaged = false;
    bool m_noFreeIndex = false;
    // The data lines of the file closed last, with its size then.
    struct CountedFile {
        std::string path;
        uint64_t size = 0;
        uint32_t lines = 0;
    } m_counted;

    std::atomic<bool> m_pending{false};
    // A write was requested while one was pending.
    std::atomic<bool> m_again{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_directoryReported{false};
    std::atomic<uint32_t> m_lastWrite{0};
    WorkerQueue m_commands;
};
