#include "utility/GuiCallQueue.h"
#include "utility/UpdateObserver.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

class RecordingObserver : public UpdateObserver {
public:
    explicit RecordingObserver(std::vector<DataModel::DataAbs*>& log) : m_log(log) {}

protected:
    void OnUpdate(DataModel::DataAbs* data) override { m_log.push_back(data); }

private:
    std::vector<DataModel::DataAbs*>& m_log;
};

class UpdateObserverTest : public ::testing::Test {
protected:
    void SetUp() override { GuiCallQueue::Instance().Clear(); }
    void TearDown() override { GuiCallQueue::Instance().Clear(); }

    // Two stand-in data objects whose addresses ascend: A before B. Never dereferenced.
    DataModel::DataAbs* A() { return reinterpret_cast<DataModel::DataAbs*>(&m_storage[0]); }
    DataModel::DataAbs* B() { return reinterpret_cast<DataModel::DataAbs*>(&m_storage[1]); }

    std::vector<DataModel::DataAbs*> log;

private:
    std::array<long, 2> m_storage{};
};

TEST_F(UpdateObserverTest, PostedUpdatesRunOnTheGuiThreadInOrder)
{
    RecordingObserver observer(log);
    observer.PostUpdate(B());
    observer.PostUpdate(A());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GuiCallQueue::Instance().RunAll(), 2u);
    EXPECT_EQ(log, (std::vector<DataModel::DataAbs*>{B(), A()}));
}

TEST_F(UpdateObserverTest, DeferredUpdatesRunOnceEachAfterTheDeferral)
{
    RecordingObserver observer(log);
    observer.BeginDeferral();
    observer.PostUpdate(A());
    observer.PostUpdate(B());
    observer.PostUpdate(A());
    GuiCallQueue::Instance().RunAll();
    EXPECT_TRUE(log.empty());
    observer.EndDeferral();
    EXPECT_EQ(log, (std::vector<DataModel::DataAbs*>{A(), B()}));
    // The pending list is empty afterwards: a second end delivers nothing.
    observer.EndDeferral();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(UpdateObserverTest, NestedDeferralDeliversAtTheOutermostEndOnly)
{
    RecordingObserver observer(log);
    observer.EndDeferral(); // unmatched: ignored
    observer.BeginDeferral();
    observer.BeginDeferral();
    observer.Update(B());
    observer.EndDeferral();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(observer.DeferralCount(), 1u);
    observer.EndDeferral();
    EXPECT_EQ(log, (std::vector<DataModel::DataAbs*>{B()}));
}

TEST_F(UpdateObserverTest, AnObserverDestroyedWhileItsUpdatesWaitIsNotCalled)
{
    auto observer = std::make_unique<RecordingObserver>(log);
    RecordingObserver survivor(log);
    observer->PostUpdate(A());
    survivor.PostUpdate(B());
    observer->PostSuspendRefresh();
    observer.reset();
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(log, (std::vector<DataModel::DataAbs*>{B()}));
}

// A burst of changes of one data object costs one queued call, which reads the latest value; an
// update that changes its own data object queues a new one, and an update dropped unrun (a
// cleared queue) does not keep its data object from being queued again.
TEST_F(UpdateObserverTest, AnUpdateAlreadyQueuedIsNotQueuedTwice)
{
    RecordingObserver observer(log);
    RecordingObserver other(log);
    observer.PostUpdate(A());
    observer.PostUpdate(B());
    observer.PostUpdate(A());
    other.PostUpdate(A());
    EXPECT_EQ(GuiCallQueue::Instance().Pending(), 3u);
    EXPECT_EQ(GuiCallQueue::Instance().RunAll(), 3u);
    EXPECT_EQ(log, (std::vector<DataModel::DataAbs*>{A(), B(), A()}));

    observer.PostUpdate(A());
    GuiCallQueue::Instance().Clear();
    observer.PostUpdate(A());
    EXPECT_EQ(GuiCallQueue::Instance().Pending(), 1u);
}

class EchoingObserver : public UpdateObserver {
public:
    int runs = 0;

protected:
    void OnUpdate(DataModel::DataAbs* data) override
    {
        ++runs;
        PostUpdate(data);
        PostUpdate(data);
    }
};

// A change that changes its data object again, for ever (a trigger whose script stores its own
// tag): every pass of the queue ends, the chain goes on in the next one, and the queue holds one
// call for it, however often each update stored.
TEST_F(UpdateObserverTest, AnEndlessChainOfUpdatesLetsEveryPassEnd)
{
    EchoingObserver observer;
    observer.PostUpdate(A());
    GuiCallQueue& queue = GuiCallQueue::Instance();
    EXPECT_EQ(queue.RunAll(), 1 + GuiCallQueue::kLaterCallsPerPass);
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.RunAll(), 1 + GuiCallQueue::kLaterCallsPerPass);
    EXPECT_EQ(observer.runs, 2 * static_cast<int>(1 + GuiCallQueue::kLaterCallsPerPass));
    EXPECT_EQ(queue.Pending(), 1u);
}

TEST(GuiCallQueueTest, WakesOnlyOnTheStepFromEmptyAndRunsCallsPostedByCalls)
{
    GuiCallQueue& queue = GuiCallQueue::Instance();
    queue.Clear();
    int wakeUps = 0;
    queue.SetWakeUp([&] { ++wakeUps; });
    std::vector<int> order;
    queue.Post([&] {
        order.push_back(1);
        queue.Post([&] { order.push_back(3); });
    });
    queue.Post([&] { order.push_back(2); });
    queue.Post({}); // ignored
    EXPECT_EQ(wakeUps, 1);
    EXPECT_EQ(queue.Pending(), 2u);
    EXPECT_EQ(queue.RunAll(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // The call posted while running went into a non-empty queue: no second wake-up then.
    EXPECT_EQ(wakeUps, 1);
    queue.Post([] {});
    EXPECT_EQ(wakeUps, 2);
    queue.SetWakeUp({});
    queue.Clear();
}

TEST(GuiCallQueueTest, AThrowingCallLeavesTheCallsBehindItQueued)
{
    GuiCallQueue& queue = GuiCallQueue::Instance();
    queue.Clear();
    bool ran = false;
    queue.Post([] { throw std::runtime_error("call failed"); });
    queue.Post([&] { ran = true; });
    EXPECT_THROW(queue.RunAll(), std::runtime_error);
    EXPECT_FALSE(ran);
    EXPECT_EQ(queue.RunAll(), 1u);
    EXPECT_TRUE(ran);
}

} // namespace
