#pragma once
// The log's output and the thread that writes it. A thread that logs only appends its line to the
// pending batch under a short lock; the writer thread takes the whole batch and writes it to the
// file (or a test's capture) outside that lock, then flushes it. Opening, switching and closing
// the output first let the writer finish everything pending, so no line lands in the wrong file
// or is lost at an orderly end; a crash loses at most the lines of its last moments.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lq::Logger {

class LogCapture;

namespace detail {

class LogFileWriter {
public:
    LogFileWriter() = default;
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // Truncates and opens the file (with a capture attached: only records the name) and starts the
    // writer; false when the file cannot be created (the old output is closed all the same).
    bool Open(const std::string& fileName);
    bool IsOpen() const;
    // Dropped while nothing is open.
    void Append(std::string text);
    void Close();
    // True when every line appended before the call was written within the budget.
    bool Flush(std::chrono::milliseconds budget);
    std::string FileName() const;

    // While a capture is attached, lines go to it instead of a file.
    void AttachCapture(LogCapture* capture);
    void DetachCapture(LogCapture* capture);

private:
    void StartWriter();
    // Lets the writer write what is pending, then ends it; nothing is accepted afterwards.
    void StopWriter();
    void CloseFile();
    void Run();

    std::mutex m_control; // Open, Close and the captures one after the other

    mutable std::mutex m_lock; // everything below
    std::condition_variable m_wake;    // the writer: lines pending or stop
    std::condition_variable m_written; // Flush: the writer caught up
    std::vector<std::string> m_pending;
    std::uint64_t m_appendedCount = 0;
    std::uint64_t m_writtenCount = 0;
    bool m_open = false;
    bool m_stop = false;
    // Changed only while the writer is stopped: it uses them outside the lock.
    std::FILE* m_file = nullptr;
    LogCapture* m_capture = nullptr;
    std::string m_fileName;
    std::thread m_thread;
};

} // namespace detail

} // namespace lq::Logger
