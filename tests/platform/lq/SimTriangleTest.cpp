// Addresses of the simulated PLC that run along a triangle on the tick: the "Triangle" setting's
// entries, and the values a read finds at points of the period.

#include "FakeSchedule.h"
#include "LqTestSupport.h"

#include "platform/lq/SimTriangle.h"

#include <gtest/gtest.h>

using namespace LqTest;

namespace {

TEST(SimTriangleTest, EntriesAreReadAndMalformedOnesRefused)
{
    struct Case {
        const char* text;
        std::size_t count;
        bool ok;
    };
    // An entry reads area:offset:type:low:high:period, with semicolons between entries. Empty text
    // is valid and gives no triangle, and the closing semicolon of the third case adds none. The
    // refused ones have, in turn, no period, an unknown type, a negative offset, a period of zero,
    // a bound that is no number and an empty area name.
    const Case cases[] = {
        {"", 0, true},
        {"M:2:int16:0:100:20000", 1, true},
        {"M:2:int16:0:100:20000;DB1:16:double:-1.5:10:30000;", 2, true},
        {"M:2:int16:0:100", 0, false},
        {"M:2:int128:0:100:1000", 0, false},
        {"M:-2:int16:0:100:1000", 0, false},
        {"M:2:int16:0:100:0", 0, false},
        {"M:2:int16:zero:100:1000", 0, false},
        {":2:int16:0:100:1000", 0, false},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the count and the error text come from this one call.
        std::vector<lq::Sim::Triangle> triangles;
        std::string error;
        EXPECT_EQ(lq::Sim::ParseTriangles(c.text, triangles, error), c.ok) << c.text;
        EXPECT_EQ(triangles.size(), c.count) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text;
    }
}

TEST(SimTriangleTest, ATriangleOutsideTheAreasRefusesTheCommunication)
{
    FakeSchedule schedule{0};
    auto& manager = lq::Manager::Instance();
    manager.SetScheduleWait(schedule.Wait());
    // With M:256 as the area setting, DB9 does not exist, and an int16 at offset 255 needs bytes
    // 255 and 256, one past the end. The last text already fails as an entry.
    for (const char* triangle : {"DB9:0:int16:0:1:100", "M:255:int16:0:1:100", "x"}) {
        SCOPED_TRACE(triangle);
        auto properties = SimProperties(0, "M:256");
        properties.SetValue<std::string>("Triangle", triangle);
        EXPECT_NE(0u, manager.CreateCommunication(properties));
        const auto message = manager.GetLastErrorMessage(true);
        ASSERT_TRUE(message);
        // rfind from position 0 can match only at the start, so this tests for the prefix that
        // names the setting.
        EXPECT_EQ(message->GetMessageW().rfind("Triangle: ", 0), 0u) << message->GetMessageW();
    }
    lq::Manager::Destroy();
}

class SimTriangleDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& manager = lq::Manager::Instance();
        manager.SetScheduleWait(m_schedule.Wait());
        auto properties = SimProperties(0);
        properties.SetValue<std::string>("Triangle", "M:2:int16:0:100:20000;M:16:double:2:10:8000");
        ASSERT_EQ(0u, manager.CreateCommunication(properties));
        m_proxy = manager.GetCommunication(0);
        m_plc = lq::Sim::Plc::Get(0);
        m_plc->SetManualPolling(true);
    }
    // Runs before the members are destroyed, so the manager is gone before the schedule whose wait
    // it was given.
    void TearDown() override { lq::Manager::Destroy(); }

    FakeSchedule m_schedule{0};
    lq::CommunicationProxy m_proxy;
    std::shared_ptr<lq::Sim::Plc> m_plc;
};

TEST_F(SimTriangleDriverTest, ValuesRiseToTheHighBoundAtHalfThePeriodAndFallBack)
{
    DataModel::Data<std::int16_t> level;
    DataModel::Data<double> pressure;
    Leaf levelTag(&level, SimBag(0, 2));
    Leaf pressureTag(&pressure, SimBag(0, 16));
    ASSERT_TRUE(m_proxy.RegisterTag(levelTag));
    ASSERT_TRUE(m_proxy.RegisterTag(pressureTag));
    ASSERT_TRUE(SwitchOn(m_proxy, m_plc));
    struct Step {
        std::uint32_t tick;
        std::int16_t level;
        double pressure;
    };
    // Level 0..100 over 20 s, pressure 2..10 over 8 s.
    const Step steps[] = {{0, 0, 2},       {2000, 20, 6},  {5000, 50, 8},  {10000, 100, 6},
                          {15000, 50, 4},  {19000, 10, 8}, {20000, 0, 10}, {30000, 100, 6}};
    // At tick 19000 the level is past its half period: 100 * (20000 - 19000) / 10000 = 10. The
    // pressure is 19000 - 2 * 8000 = 3000 ms into its third period and still rising: 2 + 8 * 3000
    // / 4000 = 8.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tick);
        Os::SetFakeTick(step.tick);
        ASSERT_TRUE(m_proxy.PriorityReadSync({&level, &pressure}));
        EXPECT_EQ(level.Get(), step.level);
        EXPECT_DOUBLE_EQ(pressure.Get(), step.pressure);
    }
}

} // namespace
