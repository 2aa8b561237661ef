#pragma once
// Test sink for the logger: while a capture exists, the output policy writes to it instead of a
// file. Set(name) records the name and counts as opened; every output line is kept in order.
// Reading or clearing it first waits until the writer has handed over every line output before.

#include <mutex>
#include <string>
#include <vector>

namespace lq::Logger {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every text given to Output, one entry per call, exactly as given.
    std::vector<std::string> Lines() const;
    // All lines joined.
    std::string Text() const;
    // The name given to the last Set ("" when none).
    std::string OpenedName() const;
    void Clear();

    // Called by the output policy.
    void Append(const std::string& text);
    void SetOpenedName(const std::string& name);

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::string m_openedName;
};

} // namespace lq::Logger
