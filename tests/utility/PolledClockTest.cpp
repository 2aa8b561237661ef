// The GUI runner's clock: every update polls the registered objects once, and one removed during
// an update (a trigger deactivated by another's script) is not polled afterwards.

#include "platform/os/Clock.h"
#include "utility/PolledClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class Recorder final : public KTN::Utility::ClockEventAbs {
public:
    Recorder(std::vector<int>& journal, int name) : m_journal(journal), m_name(name) {}
    void NotifyClock(std::uint32_t reason) override
    {
        m_journal.push_back(m_name * 10 + static_cast<int>(reason));
        if (onPoll) {
            onPoll();
        }
    }
    std::function<void()> onPoll;

private:
    std::vector<int>& m_journal;
    int m_name;
};

TEST(PolledClock, AnUpdateSetsTheTimeAndPollsEachRegisteredObjectOnce)
{
    Os::DeviceClock::Instance().SetTimeZone("UTC0", 0);
    Os::DeviceClock::Instance().UseManualTime(1765800000000); // 2025-12-15 12:00:00 UTC
    std::vector<int> journal;
    Recorder a(journal, 1);
    Recorder b(journal, 2);
    KTN::Utility::PolledClock clock;
    clock.InsertIntoSecondSet(&a);
    clock.InsertIntoSecondSet(&b);
    clock.InsertIntoSecondSet(&a);
    clock.SetToNowAndPoll();
    EXPECT_EQ(clock.Hour(), 12);
    EXPECT_EQ(journal.size(), 2u);
    // a and b in the set's order; whichever comes first removes the other.
    journal.clear();
    a.onPoll = [&] { clock.EraseFromSecondSet(&b); };
    b.onPoll = [&] { clock.EraseFromSecondSet(&a); };
    clock.SetToNowAndPoll();
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(clock.SecondSetSize(), 1u);
    Os::DeviceClock::Instance().UseManualTime(std::nullopt);
    Os::DeviceClock::Instance().SetTimeZone("", std::nullopt);
}

} // namespace
