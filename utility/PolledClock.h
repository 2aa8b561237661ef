#pragma once
// The GUI runner's clock: a date-and-time record set to the device time about once a second,
// with a set of registered objects (the time triggers) that each update polls. An object that
// is removed during an update is not polled after its removal. GUI thread only.

#include "utility/DateTime.h"
#include "utility/DateTimeClockModel.h"

#include <cstdint>
#include <set>
#include <vector>

namespace KTN::Utility {

class PolledClock : public DateTime {
public:
    static constexpr std::uint32_t kPollReason = 1;

    void InsertIntoSecondSet(ClockEventAbs* event) { m_events.insert(event); }
    void EraseFromSecondSet(ClockEventAbs* event) { m_events.erase(event); }
    std::size_t SecondSetSize() const { return m_events.size(); }

    // Sets the record to the device time, then polls every registered object.
    void SetToNowAndPoll()
    {
        SetToNow();
        const std::vector<ClockEventAbs*> events(m_events.begin(), m_events.end());
        for (ClockEventAbs* event : events) {
            if (m_events.count(event) != 0) {
                event->NotifyClock(kPollReason);
            }
        }
    }

private:
    std::set<ClockEventAbs*> m_events;
};

} // namespace KTN::Utility
