#pragma once
// The program's side of the diagnostic log: switching it on, the level names and their parser,
// the category white list and the layout of a line. The library under it (platform/logger)
// only stores and writes.
//
// Writing a line is done inline where a subsystem logs, always in this order so that nothing
// is formatted while logging is off:
//
//     if (IsLogLineEnabled(lq::Logger::Log::Info, "Setup")) {
//         LogLine(lq::Logger::Log::Info, "Setup") << "CommandLine: " << text << "\n";
//     }
//
// A line reads "[" + ms since start + "] " + level name + "[" + category + "]: " + text.

#include "platform/logger/Logger.h"

#include <sstream>
#include <string>

using LogLevel = lq::Logger::Log::Level_t;

// What "-debug" uses when "-dbglogpath" or the level word is not given; the filter list is empty.
inline constexpr const char* DefaultLogFileName = "VrnDebug.log";
inline constexpr const char* DefaultLogLevelText = "Info";

// True only when logging was switched on and the output is open.
bool IsLogOutputOpen();
// The reporting level, read under the logger lock.
LogLevel GetLogLevel();
// 0..8 to the level of that number; anything else throws std::runtime_error("ToVRNLogLevel").
LogLevel ToVRNLogLevel(unsigned value);
void SetLogReportingLevel(int value);
// Exact, case-sensitive; anything else throws ShutDownError with the list of valid names.
LogLevel ParseLogLevel(const std::string& text);
// Opens the output (empty path: nothing), sets level 5 until the requested level is applied,
// switches logging on and writes the version banner as the first line.
void SetLogOutput(const std::string& path);
// Unconditional: "[ms] Info: VRN version: 10.6.8 (46693) \n".
void LogVersionBanner();
// Ends the process at once with `code`, while other threads may still run: no static destructor
// runs (they would pull objects away under those threads), but what is queued for the log and
// the standard streams is written out first.
[[noreturn]] void EndProcessWithLogWritten(int code);
// Comma separated; empty pieces are dropped, blanks around a name are trimmed.
void ParseLogFilterList(const std::string& list);
void CloseLogOutput();

// The level and white-list tests of the logging idiom, in the required order: output open,
// reporting level at least `level`, category on the white list.
bool IsLogLineEnabled(LogLevel level, const std::string& category);

// One line under construction; its destructor hands the finished text to the output.
class LogLine {
public:
    LogLine(LogLevel level, const std::string& category);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    template <class T>
    LogLine& operator<<(const T& value)
    {
        m_stream << value;
        return *this;
    }

    LogLevel Level() const { return m_level; }

protected:
    struct NoCategory {};
    LogLine(LogLevel level, NoCategory);

private:
    LogLevel m_level;
    std::ostringstream m_stream;
};

// A line whose prefix has no category: time prefix + level name + ": ".
class LogLineStartNoCategory : public LogLine {
public:
    explicit LogLineStartNoCategory(LogLevel level);
};

// The application's handle on the configured log: its construction configures the log (output,
// level, filters, in that order), its destruction closes the output.
class LogSetup {
public:
    LogSetup(const std::string& path, const std::string& levelText, const std::string& filterList);
    ~LogSetup();
    LogSetup(const LogSetup&) = delete;
    LogSetup& operator=(const LogSetup&) = delete;
};
