/*
 * Configures the diagnostic log and builds its lines on top of the logger library. LogSetup opens
 * the output, then applies the level and the category filters. Callers ask IsLogLineEnabled before
 * building a LogLine, which collects text in its own stream and hands it over as a whole when
 * destroyed. The reporting level is shared by all threads under one mutex, while an atomic flag
 * tells whether logging is on.
 */
#include "utility/Logging.h"
#include "utility/RuntimeOwnFiles.h"

#include "utility/RuntimeVersion.h"
#include "utility/Exceptions.h"
#include "utility/Utf8Text.h"

#include <array>
#include <cstdio>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace {

using lq::Logger::ProgramLogger;
using Output = lq::Logger::OutputPolicy::Dynamic;
using TimeFormat = lq::Logger::TimeFormatPolicy::HighResTicks;

// Set when an output file was opened, cleared by CloseLogOutput. Written by the main thread at
// start-up and shut-down, read by every thread that logs.
std::atomic<bool> g_loggingOn{false};

// Guards the library's reporting level; held for a single load or store only.
std::mutex& LoggerLock()
{
    // Being local to the function, the mutex is constructed on first use, whatever the order of
    // static initialisation elsewhere.
    static std::mutex lock;
    return lock;
}

std::string& OutputFileName()
{
    static std::string name;
    return name;
}

// ParseLogLevel casts the index to the level, so the order must match the library's numbering:
// "Debug1" at index 5 is level 5.
constexpr std::array<const char*, 9> kLevelNames = {"Error",  "Warning", "Info",   "Test",  "Debug",
                                                    "Debug1", "Debug2",  "Debug3", "Debug4"};

void StoreReportingLevel(LogLevel level)
{
    std::lock_guard<std::mutex> guard(LoggerLock());
    ProgramLogger::m_ReportingLevel = level;
}

} // namespace

bool IsLogOutputOpen()
{
    return g_loggingOn.load() && Output::IsOpen();
}

LogLevel GetLogLevel()
{
    std::lock_guard<std::mutex> guard(LoggerLock());
    return ProgramLogger::m_ReportingLevel;
}

LogLevel ToVRNLogLevel(unsigned value)
{
    if (value > lq::Logger::Log::Debug4) {
        throw std::runtime_error("ToVRNLogLevel");
    }
    return static_cast<LogLevel>(value);
}

void SetLogReportingLevel(int value)
{
    // A negative value wraps to a large unsigned one, so -1 becomes 4294967295 and is refused by
    // the range check.
    StoreReportingLevel(ToVRNLogLevel(static_cast<unsigned>(value)));
}

LogLevel ParseLogLevel(const std::string& text)
{
    for (unsigned i = 0; i < kLevelNames.size(); ++i) {
        if (text == kLevelNames[i]) {
            return static_cast<LogLevel>(i);
        }
    }
    throw ShutDownError("Log level '" + text +
                        "' is invalid. Available levels are Error, Warning, Info, Test, Debug, Debug1, Debug2, "
                        "Debug3, Debug4");
}

void SetLogOutput(const std::string& path)
{
    OutputFileName() = path;
    if (path.empty()) {
        return;
    }
    Output::Set(path);
    KTN::Utility::KeepAsRuntimeFile(path);
    StoreReportingLevel(lq::Logger::Log::Debug1);
    // Switched on only after the output is set, so other threads do not pass the enabled test
    // earlier.
    g_loggingOn = true;
    LogVersionBanner();
}

void LogVersionBanner()
{
    // The temporary line is destroyed at the end of this statement, which writes it without any
    // level or category test.
    LogLineStartNoCategory(lq::Logger::Log::Info) << "VRN version: " << KTN::Core::RuntimeVersionText << "\n";
}

void ParseLogFilterList(const std::string& list)
{
    size_t start = 0;
    // A start equal to the size is still allowed and finds an empty piece, which ends the loop.
    // "A, B" gives "A" and " B", trimmed to "B".
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > start) {
            std::string piece = list.substr(start, end - start);
            KTN::Utility::TrimSpacesInPlace(piece);
            lq::Logger::Filter::AddWhiteListFilter(piece);
        }
        start = end + 1;
    }
}

void CloseLogOutput()
{
    Output::Close();
    g_loggingOn = false;
}

bool IsLogLineEnabled(LogLevel level, const std::string& category)
{
    if (!IsLogOutputOpen()) {
        return false;
    }
    // A lower number is more important: at Info (2), levels 0 to 2 pass and Test (3) is dropped.
    if (GetLogLevel() < level) {
        return false;
    }
    return lq::Logger::Filter::HasWhiteListFilter(category);
}

LogLine::LogLine(LogLevel level, const std::string& category) : m_level(level)
{
    m_stream << TimeFormat::Format() << lq::Logger::LevelToString(level) << "[" << category << "]: ";
}

LogLine::LogLine(LogLevel level, NoCategory) : m_level(level)
{
    m_stream << TimeFormat::Format() << lq::Logger::LevelToString(level) << ": ";
}

LogLine::~LogLine()
{
    // An exception leaving a destructor would terminate the program.
    try {
        Output::Output(m_stream.str());
    } catch (...) {
        // A log line must never take the runtime down (a full heap while copying the text).
    }
}

LogLineStartNoCategory::LogLineStartNoCategory(LogLevel level) : LogLine(level, NoCategory{}) {}

LogSetup::LogSetup(const std::string& path, const std::string& levelText, const std::string& filterList)
{
    // The output comes first because opening it sets the level to Debug1, which would overwrite a
    // level applied earlier.
    SetLogOutput(path);
    SetLogReportingLevel(static_cast<int>(ParseLogLevel(levelText)));
    ParseLogFilterList(filterList);
}

LogSetup::~LogSetup()
{
    CloseLogOutput();
}

void EndProcessWithLogWritten(int code)
{
    // _exit flushes no stdio buffers and runs no destructors, so both kinds of output must be
    // written out before it.
    lq::Logger::OutputPolicy::Dynamic::Flush();
    std::fflush(nullptr);
    ::_exit(code);
}
