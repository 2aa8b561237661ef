#pragma once
// The diagnostic logger library: level names, the output file, the white list of categories
// and the time prefix. It only stores what the program configures and writes lines exactly as
// the program built them; when a line is written at all is decided by the program
// (utility/Logging.h).

#include "platform/os/StopWatch.h"

#include <cstdint>
#include <string>

namespace lq::Logger {

namespace Log {
// A higher number is more detailed.
enum Level_t : uint32_t {
    Error = 0,
    Warning = 1,
    Info = 2,
    Test = 3,
    Debug = 4,
    Debug1 = 5,
    Debug2 = 6,
    Debug3 = 7,
    Debug4 = 8,
};
} // namespace Log

// "Error", "Warning", "Info", "Test", "Debug", "Debug1" .. "Debug4"; "Unknown" beyond.
std::string LevelToString(Log::Level_t level);

namespace OutputPolicy {

// One process-wide output. Set truncates the file it opens (each run starts a fresh log).
// Output takes concurrent callers and only hands the line to the output's writer thread, which
// writes and flushes outside the callers' lock, so that a slow medium never holds up the thread
// that logs; each line reaches the file whole and in the order the calls took. Flush waits until
// every line given before it is in the file (the fatal path calls it before the process ends);
// Set, Close and a capture's arrival or departure write out what is pending first.
class Dynamic {
public:
    // Opens (or switches to) the file; false when it cannot be created.
    static bool Set(const std::string& fileName);
    static bool IsOpen();
    static void Output(const std::string& text);
    static void Close();
    // Bounded: a writer stuck on a dead medium does not stop the process from ending.
    static void Flush();
    // The name given to the last successful Set ("" when none).
    static std::string FileName();
};

} // namespace OutputPolicy

namespace TimeFormatPolicy {

class HighResTicks {
public:
    // "[" + elapsed milliseconds of m_SW with 0 decimals + "] "; "[-1] " without a counter.
    static std::string Format();

    static KTN::Utility::StopWatch m_SW;
};

} // namespace TimeFormatPolicy

// White list of categories. It only grows. An empty list lets every category pass.
class Filter {
public:
    static void AddWhiteListFilter(const std::string& name);
    static bool HasWhiteListFilter(const std::string& category);
    // Tests only: the list is process-wide and otherwise never shrinks.
    static void ClearForTest();
};

template <class Output, class TimeFormat>
class Logger {
public:
    // Guarded by the program's logger lock (utility/Logging.h), never read or written without it.
    static inline Log::Level_t m_ReportingLevel = Log::Info;
};

using ProgramLogger = Logger<OutputPolicy::Dynamic, TimeFormatPolicy::HighResTicks>;

} // namespace lq::Logger
