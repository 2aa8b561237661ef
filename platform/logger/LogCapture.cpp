/*
 * Collects log lines in memory for tests: the constructor registers the object, the log's writer
 * thread calls Append, and readers wait for that thread before they copy the lines under m_lock.
 */
#include "platform/logger/LogCapture.h"

#include "platform/logger/LogCaptureRegistry.h"

namespace lq::Logger {

LogCapture::LogCapture()
{
    detail::InstallCapture(this);
}

LogCapture::~LogCapture()
{
    detail::RemoveCapture(this);
}

std::vector<std::string> LogCapture::Lines() const
{
    // Waits before taking m_lock; with the lock held, the writer could not get through Append and
    // the wait would run out.
    detail::WaitForCapturedLines();
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

std::string LogCapture::Text() const
{
    detail::WaitForCapturedLines();
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text;
    for (const auto& line : m_lines) {
        text += line;
    }
    return text;
}

std::string LogCapture::OpenedName() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_openedName;
}

void LogCapture::Clear()
{
    detail::WaitForCapturedLines();
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.clear();
}

void LogCapture::Append(const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.push_back(text);
}

void LogCapture::SetOpenedName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_openedName = name;
}

} // namespace lq::Logger
