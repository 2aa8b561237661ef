#include "platform/logger/Logger.h"

#include "platform/logger/LogCapture.h"
#include "platform/logger/LogCaptureRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace lq::Logger {

namespace {

struct OutputState {
    std::mutex lock;
    std::FILE* file = nullptr;
    bool open = false;
    std::string fileName;
    LogCapture* capture = nullptr;
};

OutputState& State()
{
    static OutputState state;
    return state;
}

void CloseFileLocked(OutputState& state)
{
    if (state.file != nullptr) {
        std::fclose(state.file);
        state.file = nullptr;
    }
    state.open = false;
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
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    CloseFileLocked(state);
    if (state.capture != nullptr) {
        state.capture->SetOpenedName(fileName);
        state.fileName = fileName;
        state.open = true;
        return true;
    }
    state.file = std::fopen(fileName.c_str(), "wb");
    if (state.file == nullptr) {
        return false;
    }
    state.fileName = fileName;
    state.open = true;
    return true;
}

bool Dynamic::IsOpen()
{
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.open;
}

void Dynamic::Output(const std::string& text)
{
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.open) {
        return;
    }
    if (state.capture != nullptr) {
        state.capture->Append(text);
        return;
    }
    if (state.file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), state.file);
        std::fflush(state.file);
    }
}

void Dynamic::Close()
{
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    CloseFileLocked(state);
}

void Dynamic::Flush()
{
    auto& state = State();
    // Called on the fatal path, possibly while another thread is inside Output: never wait for
    // the lock there, a line half written by that thread is the lesser evil than a hang.
    std::unique_lock<std::mutex> guard(state.lock, std::try_to_lock);
    if (guard.owns_lock() && state.file != nullptr) {
        std::fflush(state.file);
    }
}

std::string Dynamic::FileName()
{
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.fileName;
}

} // namespace OutputPolicy

namespace TimeFormatPolicy {

KTN::Utility::StopWatch HighResTicks::m_SW;

std::string HighResTicks::Format()
{
    const double elapsed = m_SW.ElapsedMs();
    char buffer[48];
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
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    CloseFileLocked(state);
    state.capture = capture;
    state.fileName.clear();
}

void RemoveCapture(LogCapture* capture)
{
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.capture == capture) {
        state.capture = nullptr;
        state.open = false;
        state.fileName.clear();
    }
}

} // namespace detail

} // namespace lq::Logger
