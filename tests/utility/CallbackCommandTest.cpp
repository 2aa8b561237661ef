/*
 * Tests that a callback posted from any thread runs when the GUI thread calls Process, and that
 * the returned future then reports success. The handler is a single shared instance, so each test
 * clears it first.
 */
#include "platform/kit/CGUICommand.h"
#include "utility/CallbackCommand.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

struct PrintState {
    std::thread::id ranOn;
    int runs = 0;
};

// Receives the shared state as a bare pointer and records the thread it ran on.
void Capture(void* object) {
    auto* state = static_cast<PrintState*>(object);
    state->ranOn = std::this_thread::get_id();
    ++state->runs;
}

TEST(CallbackCommand, AWorkerWaitsForItsStepOnTheGuiThread) {
    CGUICommandHandler::GetInstance().Clear();
    auto state = std::make_shared<PrintState>();
    std::promise<void> posted;
    bool result = false;
    std::thread worker([&] {
        KTN::Utility::FutureBool done = CallbackCommand::Post({&Capture, state});
        posted.set_value();
        result = done->Wait();
    });
    // Process must not run before the command is queued, or the worker would wait forever and join
    // would hang.
    posted.get_future().wait();
    CGUICommandHandler::GetInstance().Process(); // the GUI thread's frame step
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(state->runs, 1);
    EXPECT_EQ(state->ranOn, std::this_thread::get_id());
}

TEST(CallbackCommand, RunsAndCompletesWithoutAWaiter) {
    CGUICommandHandler::GetInstance().Clear();
    auto state = std::make_shared<PrintState>();
    std::weak_ptr<PrintState> watched = state;
    // The state is moved in, leaving the pending command as its only owner.
    KTN::Utility::FutureBool done = CallbackCommand::Post({&Capture, std::move(state)});
    EXPECT_FALSE(watched.expired()); // kept alive by the pending command
    CGUICommandHandler::GetInstance().Process();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(done->Value());
}

} // namespace
