/*
 * Checks how commands posted to CGUICommandHandler are run by the steps of a root window. Tests
 * post RecordingCommand objects, call RunOnce on the root, and compare the ids that the commands
 * appended to a shared log. The handler is a singleton, so it is reset before and after each test;
 * otherwise a command left pending would run in the next one.
 */
#include "KitTestSupport.h"

#include "platform/kit/CGUICommand.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using KitTest::MemoryWindow;
using KitTest::TestRoot;

class RecordingCommand : public CGUICommand {
public:
    RecordingCommand(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    // The id is logged before anything else, so a command that throws still leaves its mark. A
    // follow-up is posted from inside the running step and then released, so a second run does not
    // post it again.
    void Do() override {
        m_log.push_back(m_id);
        ranOn = std::this_thread::get_id();
        if (follow) {
            CGUICommandHandler::GetInstance().AddCommand(follow);
            follow.Reset();
        }
        if (fail) {
            throw std::runtime_error("command failed");
        }
    }
    CGUICommandPtr follow;
    bool fail = false;
    std::thread::id ranOn;

private:
    std::vector<int>& m_log;
    int m_id;
};

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override { KitTest::World::ResetSingletons(); }
    void TearDown() override { KitTest::World::ResetSingletons(); }
    FakeKitClock clock{1000};
    TestRoot root{100, 100};
    std::vector<int> log;
};

TEST_F(CommandTest, RunInPostingOrderAndACommandPostedFromDoWaitsForTheNextStep) {
    auto* first = new RecordingCommand(log, 1);
    first->follow = CGUICommandPtr(new RecordingCommand(log, 3));
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(first));
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new RecordingCommand(log, 2)));
    // With commands waiting, the loop must not sleep.
    EXPECT_EQ(root.GetIdleTime(), 0u);
    EXPECT_TRUE(root.RunOnce());
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_TRUE(root.RunOnce());
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST_F(CommandTest, TheSameCommandPostedTwiceRunsTwiceAndIsDeletedAfterTheLastRelease) {
    auto* command = new RecordingCommand(log, 7);
    CGUICommandPtr held(command);
    CGUICommandHandler::GetInstance().AddCommand(held);
    CGUICommandHandler::GetInstance().AddCommand(held);
    // One reference for held and one for each of the two queue entries. After the step only held
    // is left.
    EXPECT_EQ(command->GetRefCount(), 3);
    root.RunOnce();
    EXPECT_EQ(log, (std::vector<int>{7, 7}));
    EXPECT_EQ(command->GetRefCount(), 1);
}

TEST_F(CommandTest, PostedFromAnotherThreadRunsOnTheGuiThreadAndWakesTheInputMedium) {
    MemoryWindow window(100, 100);
    CGUIInputWindows input(&window);
    CGUIInputWindows::SetCurrent(&input);
    auto* command = new RecordingCommand(log, 5);
    CGUICommandPtr keep(command);
    std::thread poster([&] { CGUICommandHandler::GetInstance().AddCommand(keep); });
    poster.join();
    // Checked before the step, because handling the input there removes the timer again.
    EXPECT_TRUE(window.HasTimer(KitMsgId::InputTimerId)) << "the wake-up sets the input timer";
    root.RunOnce();
    EXPECT_EQ(log, (std::vector<int>{5}));
    EXPECT_EQ(command->ranOn, std::this_thread::get_id());
    EXPECT_FALSE(window.HasTimer(KitMsgId::InputTimerId)) << "the input medium kills its timer";
    // The input object is local, so the static pointer to it must be cleared before it goes out of
    // scope.
    CGUIInputWindows::SetCurrent(nullptr);
}

TEST_F(CommandTest, QuitEndsTheLoopAfterTheStepThatRunsIt) {
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new CGUIQuitCmd()));
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new RecordingCommand(log, 9)));
    int steps = 0;
    // The step that runs the quit command already returns false, so the body is never entered.
    while (root.RunOnce()) {
        ++steps;
    }
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(log, (std::vector<int>{9})) << "the rest of the step still runs";
    EXPECT_FALSE(root.RunOnce());
}

TEST_F(CommandTest, AFailingCommandLeavesTheFrameStepAndTheOthersKeepTheirPlace) {
    auto* bad = new RecordingCommand(log, 1);
    bad->fail = true;
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(bad));
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new RecordingCommand(log, 2)));
    // The exception passes out of RunOnce with the failed command already off the queue. Only
    // command 2 is still pending, and the next step runs it without repeating 1.
    EXPECT_THROW(root.RunOnce(), std::runtime_error);
    EXPECT_EQ(CGUICommandHandler::GetInstance().GetPendingCount(), 1u);
    root.RunOnce();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

} // namespace
