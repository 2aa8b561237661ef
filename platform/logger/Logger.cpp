/*
 * Joins the logging policies to one process-wide LogFileWriter and one list of allowed categories.
 * The Dynamic calls and the capture hooks pass straight to Writer(), so a capture sees the same
 * stream that would go to the file. Output before Set is dropped, since nothing is open yet.
 * Filters() has a lock of its own and does not touch the writer.
 */
#include "platform/logger/Logger.h"

#include "platform/logger/LogCaptureRegistry.h"
#include "platform/logger/LogFileWriter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace lq::Logger {

namespace {

// How long the fatal path waits for the writer before the process ends without it.
constexpr std::chrono::milliseconds FlushBudget{2000};
// A test reading its capture waits for every line given before.
constexpr std::chrono::milliseconds CaptureBudget{30000};

// Built on first use, so logging from another file's static initialiser works; its destructor at
// exit closes the log after writing what is pending.
detail::LogFileWriter& Writer()
{
    static detail::LogFileWriter writer;
    return writer;
}

struct FilterState {
    std::mutex lock;
    std::vector<std::string> names;
};

FilterState& Filters()
{
    static FilterState filters;
    return filters;
}

} // namespace

std::string LevelToString(Log::Level_t level)
{
    static const std::array<const char*, 9> names = {"Error",  "Warning", "Info",   "Test",  "Debug",
                                                     "Debug1", "Debug2",  "Debug3", "Debug4"};
    return level < names.size() ? names[level] : "Unknown";
}

namespace OutputPolicy {

bool Dynamic::Set(const std::string& fileName)
{
    return Writer().Open(fileName);
}

bool Dynamic::IsOpen()
{
    return Writer().IsOpen();
}

void Dynamic::Output(const std::string& text)
{
    Writer().Append(text);
}

void Dynamic::Close()
{
    Writer().Close();
}

void Dynamic::Flush()
{
    // The result is dropped: after FlushBudget the caller goes on whether or not the lines were
    // written.
    Writer().Flush(FlushBudget);
}

std::string Dynamic::FileName()
{
    return Writer().FileName();
}

} // namespace OutputPolicy

namespace TimeFormatPolicy {

KTN::Utility::StopWatch HighResTicks::m_SW;

std::string HighResTicks::Format()
{
    const double elapsed = m_SW.ElapsedMs();
    char buffer[48];
    // The format rounds to whole milliseconds: 1234.4 becomes [1234] with a space after it.
    std::snprintf(buffer, sizeof(buffer), "[%.0f] ", elapsed);
    return buffer;
}

} // namespace TimeFormatPolicy

void Filter::AddWhiteListFilter(const std::string& name)
{
    auto& filters = Filters();
    std::lock_guard<std::mutex> guard(filters.lock);
    filters.names.push_back(name);
}

bool Filter::HasWhiteListFilter(const std::string& category)
{
    auto& filters = Filters();
    std::lock_guard<std::mutex> guard(filters.lock);
    // An empty list lets everything pass; the first name added shuts out all other categories, by
    // exact match.
    if (filters.names.empty()) {
        return true;
    }
    return std::find(filters.names.begin(), filters.names.end(), category) != filters.names.end();
}

void Filter::ClearForTest()
{
    auto& filters = Filters();
    std::lock_guard<std::mutex> guard(filters.lock);
    filters.names.clear();
}

namespace detail {

void InstallCapture(LogCapture* capture)
{
    Writer().AttachCapture(capture);
}

void RemoveCapture(LogCapture* capture)
{
    Writer().DetachCapture(capture);
}

void WaitForCapturedLines()
{
    Writer().Flush(CaptureBudget);
}

} // namespace detail

} // namespace lq::Logger
