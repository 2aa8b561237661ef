#pragma once
// The numbered operator events of the user action log with their fixed names, and whether each
// is written (the function ignore list silences events by name).

#include <cstdint>
#include <map>
#include <string>

struct UserLogEvent {
    std::string name;
    bool logged = true;
};

class UserLogEventTable {
public:
    static constexpr int32_t StartLoggingAtStartup = 1;
    static constexpr int32_t StartLogging = 2;
    static constexpr int32_t StopLogging = 3;
    static constexpr int32_t BootSystem = 4;
    static constexpr int32_t ShutDown = 5;
    static constexpr int32_t RestartRuntime = 6;
    static constexpr int32_t RuntimeClosed = 40;
    // Events from here on are written under "<Info>", those below under "<Function>".
    static constexpr int32_t FirstInfoEvent = 39;

    // Every event, all logged.
    void Fill();
    // "???" for an id that is not in the table.
    const std::string& Name(int32_t id) const;
    bool IsLogged(int32_t id) const;
    // Silences the events whose lower-case name is listed; the number silenced.
    template <class Contains>
    uint16_t Silence(const Contains& listed)
    {
        uint16_t count = 0;
        for (auto& [id, event] : m_events) {
            if (listed(event.name)) {
                event.logged = false;
                ++count;
            }
        }
        return count;
    }

private:
    std::map<int32_t, UserLogEvent> m_events;
};
