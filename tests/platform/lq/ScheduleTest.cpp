// The communications' schedule on the fake tick: the reconnect back-off, the periods of the
// poll groups and life signs, and the simulator's delays. No real time passes in these tests;
// the I/O thread waits until the test moves the tick.

#include "FakeSchedule.h"
#include "LqTestSupport.h"

#include "platform/lq/Command.h"

#include <gtest/gtest.h>

using namespace LqTest;

namespace {

constexpr std::uint32_t StartTick = 1000;

class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override { lq::Manager::Instance().SetScheduleWait(m_schedule.Wait()); }
    void TearDown() override { lq::Manager::Destroy(); }

    // A simulated PLC with the given settings over SimProperties(0).
    lq::CommunicationProxy Make(const std::vector<std::pair<std::string, std::string>>& settings)
    {
        auto bag = SimProperties(0);
        for (const auto& [key, value] : settings) {
            bag.SetValue<std::string>(key, value);
        }
        EXPECT_EQ(0u, lq::Manager::Instance().CreateCommunication(bag));
        m_plc = lq::Sim::Plc::Get(0);
        return lq::Manager::Instance().GetCommunication(0);
    }

    FakeSchedule m_schedule{StartTick};
    std::shared_ptr<lq::Sim::Plc> m_plc;
};

// The tick of every connection attempt, told by the connection callback on the I/O thread.
class AttemptLog {
public:
    std::function<void(bool)> Callback()
    {
        return [this](bool) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ticks.push_back(GetTickCountMs());
            m_cv.notify_all();
        };
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_ticks.size() >= count; });
    }
    // Milliseconds between attempt i and the one before it.
    std::uint32_t Delay(std::size_t i) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_ticks.at(i) - m_ticks.at(i - 1);
    }
    std::size_t Count() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_ticks.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::uint32_t> m_ticks;
};

struct BackoffCase {
    const char* min;
    const char* max;
    std::vector<std::uint32_t> delays; // between the failed attempts, from the first on
};

class ReconnectBackoffTest : public ScheduleTest, public ::testing::WithParamInterface<BackoffCase> {};

TEST_P(ReconnectBackoffTest, FailedAttemptsDoubleTheDelayUpToTheMaximum)
{
    const BackoffCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> settings;
    for (const auto& [key, value] : {std::pair{"ReconnectMinMs", c.min}, std::pair{"ReconnectMaxMs", c.max}}) {
        if (value) {
            settings.emplace_back(key, value);
        }
    }
    auto proxy = Make(settings);
    AttemptLog attempts;
    lq::Core::Command::SetConnectionCallback install(attempts.Callback());
    ASSERT_TRUE(proxy.Execute(install));
    m_plc->SetConnected(false);
    lq::Core::Command::SwitchState on(true, 0);
    ASSERT_TRUE(proxy.Execute(on));
    ASSERT_TRUE(attempts.WaitFor(1)) << "switching on tries at once";

    for (std::size_t i = 0; i < c.delays.size(); ++i) {
        ASSERT_TRUE(m_schedule.StepToNextDue());
        ASSERT_TRUE(attempts.WaitFor(i + 2));
        EXPECT_EQ(c.delays[i], attempts.Delay(i + 1)) << "attempt " << i + 2;
    }

    // A success brings the delay back to the minimum: a lost link is tried again after it.
    m_plc->SetConnected(true);
    ASSERT_TRUE(attempts.WaitFor(c.delays.size() + 2)) << "a link that comes back is tried at once";
    m_plc->SetConnected(false);
    ASSERT_TRUE(m_schedule.StepToNextDue());
    ASSERT_TRUE(attempts.WaitFor(c.delays.size() + 3));
    EXPECT_EQ(c.delays.front(), attempts.Delay(c.delays.size() + 2));
    EXPECT_EQ(c.delays.size() + 3, attempts.Count()) << "no attempt in between";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReconnectBackoffTest,
    ::testing::Values(BackoffCase{"500", "10000", {500, 1000, 2000, 4000, 8000, 10000, 10000}},
                      BackoffCase{"10", "40", {10, 20, 40, 40}},
                      BackoffCase{"300", "100", {300, 300, 300}}, // a maximum below the minimum
                      BackoffCase{"0", "3", {1, 2, 3, 3}},        // no minimum: one millisecond
                      // Not set: tried again once a default poll period (200 ms), so that a
                      // server that is back is reached within a period plus the connect time.
                      BackoffCase{nullptr, nullptr, {200, 200, 200}},
                      BackoffCase{"50", nullptr, {50, 100, 200, 200}},
                      // Doubled past 2^31 ms the delay stays at the longest the tick can tell,
                      // instead of wrapping to a short one.
                      BackoffCase{"1610612736", "4294967295", {1610612736, 2147483647, 2147483647}}));

// Two subscribed words, one read every 200 ms (cycle 0) and one every second (cycle 1), and a
// life-sign word written every second.
class PollScheduleTest : public ScheduleTest {
protected:
    void Begin(const char* defaultPollMs)
    {
        m_proxy = Make({{"DefaultPollMs", defaultPollMs}, {"CycleUnitMs", "1000"}});
        for (Leaf* tag : {&m_fastTag, &m_slowTag, &m_signTag}) {
            ASSERT_TRUE(m_proxy.RegisterTag(*tag));
        }
        ASSERT_TRUE(m_proxy.Subscribe({&fast, &slow}, {}, {}));
        Change(1);
        ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    }
    // New values in the PLC for both words, and for the life sign to write.
    void Change(std::int16_t value)
    {
        m_plc->WriteU16("M", 0, static_cast<std::uint16_t>(value));
        m_plc->WriteU16("M", 2, static_cast<std::uint16_t>(value));
        sign.Store(value);
    }
    // What has taken `value` over.
    std::string Moved(std::int16_t value) const
    {
        std::string moved;
        moved += fast.Get() == value ? " fast" : "";
        moved += slow.Get() == value ? " slow" : "";
        moved += m_plc->ReadU16("M", 4) == static_cast<std::uint16_t>(value) ? " sign" : "";
        return moved;
    }

    DataModel::Data<std::int16_t> fast, slow, sign;
    lq::CommunicationProxy m_proxy;

private:
    Leaf m_fastTag{&fast, SimBag(0, 0)};
    Leaf m_slowTag{&slow, SimBag(0, 2), 7, 1};
    Leaf m_signTag{&sign, SimBag(0, 4), lq::Core::Tag::Access::LifeSign | 2, 1};
};

TEST_F(PollScheduleTest, GroupsAndLifeSignsRunOnTheirPeriods)
{
    Begin("200");
    ASSERT_TRUE(m_schedule.AwaitWaiting());
    EXPECT_EQ(" fast slow", Moved(1)) << "reads start with the connection, life signs a period later";

    std::vector<std::string> steps;
    for (std::int16_t value = 2; value <= 11; ++value) {
        Change(value);
        ASSERT_TRUE(m_schedule.StepToNextDue());
        ASSERT_TRUE(m_schedule.AwaitWaiting());
        steps.push_back(std::to_string(GetTickCountMs() - StartTick) + ":" + Moved(value));
    }
    EXPECT_EQ((std::vector<std::string>{"200: fast", "400: fast", "600: fast", "800: fast", "1000: fast slow sign",
                                        "1200: fast", "1400: fast", "1600: fast", "1800: fast",
                                        "2000: fast slow sign"}),
              steps);
}

TEST_F(PollScheduleTest, ABackToBackGroupLeavesTheOthersTheirTurn)
{
    Begin("0");
    ASSERT_TRUE(WaitUntil([&] { return Moved(1) == " fast slow"; }));
    Change(2);
    ASSERT_TRUE(WaitUntil([&] { return fast.Get() == 2; })) << "read again while the tick stands";
    m_schedule.Advance(1000);
    EXPECT_TRUE(WaitUntil([&] { return Moved(2) == " fast slow sign"; }))
        << "the one-second group and the life sign get their turn";
}

// The start registers its tags while the communication is already connected and idle: its I/O
// thread takes them all up when the registration is finished, life signs included.
TEST_F(ScheduleTest, TagsRegisteredWhileConnectedRunOnceTheRegistrationIsFinished)
{
    lq::CommunicationProxy proxy = Make({{"CycleUnitMs", "1000"}});
    ASSERT_TRUE(SwitchOn(proxy, m_plc));
    DataModel::Data<std::int16_t> sign;
    Leaf signTag{&sign, SimBag(0, 4), lq::Core::Tag::Access::LifeSign | 2, 1};
    ASSERT_TRUE(proxy.RegisterTag(signTag));
    sign.Store(7);
    proxy.RegistrationFinished();
    ASSERT_TRUE(m_schedule.StepToNextDue()) << "the life sign is due a period later";
    EXPECT_TRUE(WaitUntil([&] { return m_plc->ReadU16("M", 4) == 7; }));
    EXPECT_EQ(StartTick + 1000u, GetTickCountMs());
}

TEST_F(ScheduleTest, TheSimulatorsDelayPassesOnTheTick)
{
    auto proxy = Make({});
    DataModel::Data<std::int16_t> value;
    Leaf tag(&value, SimBag(0, 0));
    ASSERT_TRUE(proxy.RegisterTag(tag));
    ASSERT_TRUE(SwitchOn(proxy, m_plc));
    m_plc->WriteU16("M", 0, 5);
    m_plc->Delay(lq::detail::Operation::ReadAsync, 300);
    CompletionProbe reads;
    ASSERT_TRUE(proxy.PriorityReadAsync({&value}, reads.Make()));
    ASSERT_TRUE(m_schedule.AwaitWaiting());
    EXPECT_EQ(0u, reads.Count());
    ASSERT_TRUE(m_schedule.StepToNextDue());
    ASSERT_TRUE(reads.WaitFor(1));
    EXPECT_TRUE(reads.Results()[0]);
    EXPECT_EQ(StartTick + 300, GetTickCountMs());
    EXPECT_EQ(5, value.Get());
}

} // namespace
