#pragma once
// The timing of one screen change, from the request to the first complete redraw after it. The
// whole duration goes to a system value; with the "ScreenChangeTime" log category on at level
// "Test" the steps are noted too and written as one line: the screen's name, a tab, then
// "<step>:<ms since the request>;" for every step after the request.

#include <cstdint>
#include <string>
#include <vector>

class ScreenChangeProbe {
public:
    enum Step : std::uint32_t { Requested = 0, Prepared = 1, LoadedFromFile = 2, TakenFromCache = 3, Redrawn = 4 };

    void Start(std::uint32_t now);
    // Only while a change runs and its steps are noted.
    void Note(Step step, std::uint32_t now);
    // The change is abandoned: nothing is measured or written.
    void Cancel() { m_active = false; }
    bool IsActive() const { return m_active; }
    // Ends a running change: its duration in ms, or -1 when none runs. Writes the log line.
    std::int64_t Finish(std::uint32_t now, const std::string& screenName);
    // The line as it is written, for the steps noted so far.
    std::string Line(const std::string& screenName) const;

private:
    struct Entry {
        std::uint32_t step;
        std::uint32_t tick;
    };
    bool m_active = false;
    bool m_logging = false;
    std::uint32_t m_start = 0;
    std::vector<Entry> m_entries;
};
