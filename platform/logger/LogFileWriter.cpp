/*
 * Writes log lines on a thread of its own. Append only puts a line in m_pending; Run swaps the
 * batch out, writes it to the file or capture and raises m_writtenCount, which Flush waits for.
 * Open, Close and the capture calls hold m_control throughout and take m_lock inside it, in that
 * order. They go through StopWriter before they change the output, because m_file and m_capture
 * may change only while no writer runs.
 */
#include "platform/logger/LogFileWriter.h"

#include "platform/logger/LogCapture.h"

#include "platform/os/SystemCall.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lq::Logger::detail {

namespace {

// The log may show what the operator did and what the runtime read: only its user may read it,
// also when an earlier run left the file readable by others.
std::FILE* OpenOwnerOnly(const std::string& fileName)
{
    // The mode given to open counts only when the file is created; O_CLOEXEC keeps the descriptor
    // out of programs started by exec.
    const auto opened =
        Os::SystemCall([&] { return ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); });
    if (!opened) {
        return nullptr;
    }
    ::fchmod(opened.value, 0600);
    std::FILE* file = ::fdopen(opened.value, "wb");
    if (file == nullptr) {
        ::close(opened.value);
    }
    return file;
}

} // namespace

LogFileWriter::~LogFileWriter()
{
    Close();
}

bool LogFileWriter::Open(const std::string& fileName)
{
    const std::lock_guard<std::mutex> control(m_control);
    StopWriter();
    CloseFile();
    if (m_capture != nullptr) {
        m_capture->SetOpenedName(fileName);
    } else {
        std::FILE* file = OpenOwnerOnly(fileName);
        if (file == nullptr) {
            return false;
        }
        const std::lock_guard<std::mutex> guard(m_lock);
        m_file = file;
    }
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_fileName = fileName;
        m_open = true;
    }
    StartWriter();
    return true;
}

bool LogFileWriter::IsOpen() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_open;
}

void LogFileWriter::Append(std::string text)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (!m_open) {
            return;
        }
        m_pending.push_back(std::move(text));
        ++m_appendedCount;
    }
    m_wake.notify_one();
}

void LogFileWriter::Close()
{
    const std::lock_guard<std::mutex> control(m_control);
    StopWriter();
    CloseFile();
}

bool LogFileWriter::Flush(std::chrono::milliseconds budget)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Taken under the lock, so lines added later do not prolong the wait. With 5 appended and 3
    // written it waits for 5, even if the count moves on to 9.
    const std::uint64_t target = m_appendedCount;
    return m_written.wait_for(guard, budget, [&] { return m_writtenCount >= target; });
}

std::string LogFileWriter::FileName() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_fileName;
}

void LogFileWriter::AttachCapture(LogCapture* capture)
{
    const std::lock_guard<std::mutex> control(m_control);
    StopWriter();
    CloseFile();
    const std::lock_guard<std::mutex> guard(m_lock);
    m_capture = capture;
    m_fileName.clear();
}

void LogFileWriter::DetachCapture(LogCapture* capture)
{
    const std::lock_guard<std::mutex> control(m_control);
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // A newer capture may have replaced this one; AttachCapture has then already joined the
        // writer that used it.
        if (m_capture != capture) {
            return;
        }
    }
    // No CloseFile is needed: m_file is null whenever a capture is attached.
    StopWriter();
    const std::lock_guard<std::mutex> guard(m_lock);
    m_capture = nullptr;
    m_fileName.clear();
}

void LogFileWriter::StartWriter()
{
    m_thread = std::thread([this] { Run(); });
}

void LogFileWriter::StopWriter()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Both flags change in one locked step, so no line slips in after the writer's last look
        // at m_pending.
        m_open = false;
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    const std::lock_guard<std::mutex> guard(m_lock);
    // Reset, or the next writer would leave as soon as it found m_pending empty.
    m_stop = false;
}

void LogFileWriter::CloseFile()
{
    std::FILE* file = nullptr;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        file = std::exchange(m_file, nullptr);
    }
    if (file != nullptr) {
        std::fclose(file);
    }
}

void LogFileWriter::Run()
{
    pthread_setname_np(pthread_self(), "vrn-log");
    std::vector<std::string> batch;
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return !m_pending.empty() || m_stop; });
        if (m_pending.empty()) {
            return; // stopped, and everything is written
        }
        // batch is empty here, so the swap leaves m_pending empty and other threads can go on
        // appending during the slow writes.
        batch.swap(m_pending);
        std::FILE* file = m_file;
        LogCapture* capture = m_capture;
        guard.unlock();
        for (const std::string& line : batch) {
            if (capture != nullptr) {
                capture->Append(line);
            } else if (file != nullptr) {
                std::fwrite(line.data(), 1, line.size(), file);
            }
        }
        if (file != nullptr) {
            std::fflush(file);
        }
        const std::size_t count = batch.size();
        batch.clear();
        guard.lock();
        // Raised after fflush rather than before, so Flush keeps waiting until the batch has been
        // through it.
        m_writtenCount += count;
        m_written.notify_all();
    }
}

} // namespace lq::Logger::detail
