// The webcam worker: its refresh period, its teardown while a message runs, and a failed
// request that stops the control through the GUI thread.

#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/fixtures/TempDir.h"
#include "media/ControlHandler.h"
#include "platform/os/Thread.h"
#include "tests/media/TestCamera.h"
#include "platform/kit/CGUICommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace KTN::Controls::Webcam;

namespace {

// The pairs lie on both sides of the limit: 99 turns into 50 while 100 is kept, so a period that
// is too short is replaced by 50 and not raised to 100. The message is executed directly on a
// local runner, without a ControlHandler or its queue.
TEST(WebcamWorker, RefreshPeriodsBelow100BecomeFifty)
{
    for (const auto& [asked, taken] : {std::pair{0u, 50u}, std::pair{99u, 50u}, std::pair{100u, 100u}, std::pair{200u, 200u}}) {
        DefaultRunner runner{WebcamAccessSettings{}};
        ChangeRefreshTimeMessage(asked).Execute(runner);
        EXPECT_EQ(runner.RefreshPeriod(), taken) << asked;
    }
}

// Holds the worker inside Execute until the test lets it go: the worker sets started, the test
// sets release. A promise gives out its future once and takes one value, so an instance can be
// executed only once.
struct BlockingMessage final : WebcamMessage {
    void Execute(DefaultRunner&) override
    {
        started.set_value();
        release.get_future().wait();
    }
    std::promise<void> started;
    std::promise<void> release;
};

// Keeps a reference to the caller's flag, which must therefore outlive the message. The flag is
// atomic because the worker thread may write it while the test thread reads it.
struct FlagMessage final : WebcamMessage {
    explicit FlagMessage(std::atomic<bool>& ran) : flag(ran) {}
    void Execute(DefaultRunner&) override { flag = true; }
    std::atomic<bool>& flag;
};

TEST(WebcamWorker, TeardownTakesDoneNextAndWaitsForTheThread)
{
    auto handler = std::make_unique<ControlHandler>(WebcamAccessSettings{});
    ASSERT_TRUE(handler->HasThread());
    EXPECT_EQ(Os::GetThreadPriorityById(handler->ThreadId()), Os::ThreadPriorityBelowNormal)
        << "the worker yields to the GUI";
    auto blocking = std::make_shared<BlockingMessage>();
    std::atomic<bool> queuedRan{false};
    std::atomic<bool> destroyed{false};
    handler->Post(blocking);
    // Posted behind the blocking message, so it is still queued when the teardown begins.
    handler->Post(std::make_shared<FlagMessage>(queuedRan));
    // Without this wait the teardown could begin before the worker has taken the blocking message,
    // and the test would not cover a message that is running.
    blocking->started.get_future().wait();
    // The handler stays whole until the blocking message is released, so it can be asked meanwhile.
    const ControlHandler* const closing = handler.get();
    // Destroying the handler blocks until the worker is done, and the worker waits for release.
    // The reset needs its own thread so that this one can still set the promise. It also empties
    // the unique_ptr, which is why closing was fetched beforehand.
    std::thread teardown([&] {
        handler.reset();
        destroyed = true;
    });
    while (!closing->Closing()) {
        std::this_thread::yield();
    }
    // Must be read before release is set; afterwards the teardown may finish at any moment.
    EXPECT_FALSE(destroyed);
    blocking->release.set_value();
    teardown.join();
    EXPECT_TRUE(destroyed);
    // The message was posted before the teardown and still did not run: closing goes ahead of what
    // is queued.
    EXPECT_FALSE(queuedRan);
}

TEST(WebcamWorker, TeardownEndsARequestWaitingForAStalledCamera)
{
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    TestSupport::TestCamera camera(dir / "requests.log");
    WebcamAccessSettings settings;
    settings.pictureFolder = dir.Path().string();
    // 60 seconds is twice the 30 second bound checked below, so a teardown that sat out the
    // time-out would fail the test.
    settings.timeoutMs = 60000;
    auto state = std::make_shared<SharedState>();
    auto handler = std::make_unique<ControlHandler>(settings);
    handler->Post(std::make_shared<ChangeRefreshTimeMessage>(50));
    handler->Post(std::make_shared<InitMessage>(state));
    handler->Post(std::make_shared<StartMessage>(1, camera.Url("/stream?frames=1&size=100&stall=1"), 0));
    // The first frame comes at once; the next request waits for a camera that sends nothing.
    while (camera.Requests().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The log shows only that a request arrived. With a refresh period of 50 ms, this pause leaves
    // time for the next one to begin and stall.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    handler.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "not the camera's time-out";
    // A request ended by the teardown must not be reported to the user as an unreadable file.
    for (const std::string& text : messages.Texts()) {
        EXPECT_EQ(text.find("Can't find"), std::string::npos) << text;
    }
    // The command handler is a singleton, so commands left in it would run in a later test.
    CGUICommandHandler::GetInstance().Clear();
}

class Target final : public WebcamTargetAbs {
public:
    void OnRequestDone(bool, bool failed, bool closed, const std::string&) override
    {
        // Failed and closed are counted apart because one report can carry both flags.
        failures += failed ? 1 : 0;
        closes += closed ? 1 : 0;
    }
    void OnImageFile(const std::string&) override {}
    void OnFailureStop() override { ++stops; }
    int failures = 0;
    int closes = 0;
    int stops = 0;
};

TEST(WebcamWorker, FailedRequestClosesAndStopsTheControlOnTheGuiThread)
{
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    CGUICommandHandler::GetInstance().Clear();
    Target target;
    auto state = std::make_shared<SharedState>();
    // Reports find the control through this shared pointer, so setting it to null later detaches
    // the control without telling the runner.
    state->target = &target;
    WebcamAccessSettings settings;
    settings.pictureFolder = dir.Path().string();
    settings.timeoutMs = 500;
    DefaultRunner runner(settings);
    InitMessage(state).Execute(runner);
    // Port 1 of the loopback refuses at once.
    StartMessage(3, "http://127.0.0.1:1/x", 0).Execute(runner);
    EXPECT_TRUE(runner.IsOpen());
    EXPECT_FALSE(runner.IsActive());
    EXPECT_EQ(target.stops, 0) << "nothing reaches the control from the worker thread itself";
    StopMessage().Execute(runner);
    // This thread plays the GUI thread: the commands queued by the messages run here, and only
    // then do the counters move.
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(target.failures, 1);
    EXPECT_EQ(target.stops, 1);
    // Two closes against one failure show that at least one close was reported without the failed
    // flag.
    EXPECT_EQ(target.closes, 2);
    EXPECT_EQ(messages.Texts().back(), "Can't find or read from file 'http://127.0.0.1:1/x' !");
    // A report after the control is gone reaches nothing.
    state->target = nullptr;
    CloseMessage().Execute(runner);
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(target.closes, 2);
}

} // namespace
