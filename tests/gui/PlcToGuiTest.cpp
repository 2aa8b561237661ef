// A value written into the simulated PLC reaches an observer on the GUI thread: the
// communication's thread stores it into the data object, the observer posts the update to the
// call queue, whose step from empty to non-empty wakes the pump through window timer 10000, and
// the pump's pass runs the update on the GUI thread.

#include "PumpFakes.h"

#include "gui/ModelGUI.h"
#include "platform/display/HeadlessDisplay.h"
#include "tests/platform/lq/LqTestSupport.h"
#include "utility/GuiCallQueue.h"
#include "utility/UpdateObserver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class ValueObserver : public UpdateObserver {
public:
    explicit ValueObserver(DataModel::Data<std::int16_t>& data) : m_data(data) {}
    std::vector<std::int16_t> seen;
    std::vector<std::thread::id> threads;

protected:
    void OnUpdate(DataModel::DataAbs*) override
    {
        seen.push_back(m_data.Get());
        threads.push_back(std::this_thread::get_id());
    }

private:
    DataModel::Data<std::int16_t>& m_data;
};

// The pump's host that only runs the handed-over work.
class WorkHost : public GuiTest::FakeHost {
public:
    explicit WorkHost(GuiTest::Log& log) : FakeHost(log) {}
    bool RunHandedOverWork() override
    {
        GuiCallQueue::Instance().RunAll();
        return GuiCallQueue::Instance().Pending() != 0;
    }
};

constexpr uint32_t kWakeUpTimer = 10000;

TEST(PlcToGuiTest, AWrittenValueReachesTheObserverOnTheGuiThreadWithOneWakeUp)
{
    auto& manager = lq::Manager::Instance();
    ASSERT_EQ(0u, manager.CreateCommunication(LqTest::SimProperties(0)));
    lq::CommunicationProxy proxy = manager.GetCommunication(0);
    const std::shared_ptr<lq::Sim::Plc> plc = lq::Sim::Plc::Get(0);
    plc->SetManualPolling(true);

    DataModel::Data<std::int16_t> value;
    ValueObserver observer(value);
    value.AddObserver(DataModel::ObserverWord::Borrowed(&observer));
    LqTest::Leaf tag(&value, LqTest::SimBag(0, 4));
    ASSERT_TRUE(proxy.RegisterTag(tag));
    proxy.RegistrationFinished();
    ASSERT_TRUE(LqTest::SwitchOn(proxy, plc));
    ASSERT_TRUE(proxy.Subscribe({&value}, {}, {}));

    KitDisplay::HeadlessDisplay window(320, 240);
    window.SetBlockingWaits(false);
    GuiCallQueue& queue = GuiCallQueue::Instance();
    queue.Clear();
    int wakeUps = 0;
    queue.SetWakeUp([&] {
        ++wakeUps;
        window.SetTimer(kWakeUpTimer, 0, [&window](uint32_t id) { window.KillTimer(id); });
    });

    // The PLC changes three times; the communication's thread reads each change.
    std::thread io([&] {
        for (std::uint16_t v : std::initializer_list<std::uint16_t>{11, 12, 13}) {
            plc->WriteU16("M", 4, v);
            plc->Step();
        }
    });
    io.join();
    EXPECT_EQ(wakeUps, 1) << "one wake-up for the burst: only the first post found the queue empty";
    EXPECT_TRUE(window.HasTimer(kWakeUpTimer));
    EXPECT_TRUE(observer.seen.empty()) << "nothing runs on the communication's thread";

    GuiTest::Log log;
    WorkHost host(log);
    JX::ModelGUI model(&window, host, host, {});
    const std::unique_ptr<CGUIEvent> event = model.GetEvent(1000);
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(observer.seen, (std::vector<std::int16_t>{13})) << "the burst is one queued update, read when it runs";
    for (const std::thread::id& thread : observer.threads) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_FALSE(window.HasTimer(kWakeUpTimer)) << "the wake-up timer is one-shot";

    // The next change finds the queue empty again: a new wake-up.
    plc->WriteU16("M", 4, 14);
    plc->Step();
    EXPECT_EQ(wakeUps, 2);

    value.RemoveObserver(&observer);
    queue.SetWakeUp({});
    queue.Clear();
    lq::Manager::Destroy();
}

} // namespace
