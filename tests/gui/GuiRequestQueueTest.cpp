/*
 * Tests the request queue first with handlers that only write a log, then with the handlers
 * MakeHandlers builds for the screens. A posted request waits with its kind, flag, object and
 * value until RunPending(true) takes the waiting ones and calls each kind's handler in posting
 * order. Handlers therefore have to be set before the pass, and whatever they point to must still
 * exist during it. The results are read from the log, the recorded screen calls or the captured
 * messages, so order is checked along with content.
 */
#include "GuiTestSupport.h"

#include "gui/GuiCommands.h"
#include "gui/GuiRequestHandlers.h"
#include "gui/GuiRequestQueue.h"
#include "platform/kit/CGUICommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GuiTest::MessageCapture;

// A queue whose handlers write "kind:value" (and the object's tag for object kinds).
class GuiRequestQueueTest : public ::testing::Test {
protected:
    GuiRequestQueueTest()
    {
        GuiRequestQueue::Handlers handlers;
        for (size_t kind = 0; kind < handlers.size(); ++kind) {
            handlers[kind] = [this, kind](void* object, int32_t value) {
                log.push_back(std::to_string(kind) + ":" + std::to_string(value) + (object == &a ? "a" : ""));
            };
        }
        // Kind 4 gets no handler, in line with the queue's refusal to take it.
        handlers[4] = nullptr;
        queue.SetHandlers(handlers);
    }

    GuiRequestQueue queue;
    std::vector<std::string> log;
    // Only the address matters, as an object to tell requests apart; the value is never read.
    int a = 0;
};

// Two requests are equal when kind, object and value match. Post returns the position of the
// record, so the second call gives 0 again, while another value or kind opens positions 1 and 2.
TEST_F(GuiRequestQueueTest, EqualPendingRequestsAreCoalescedWhateverTheirFlag)
{
    EXPECT_EQ(queue.Post(7, 0, &a, 0), 0u);
    EXPECT_EQ(queue.Post(7, 1, &a, 0), 0u);
    EXPECT_EQ(queue.Post(7, 0, &a, 1), 1u);
    EXPECT_EQ(queue.Post(8, 0, &a, 0), 2u);
    // The first post's flag stays; the later one is not merged in.
    EXPECT_EQ(queue.Pending()[0].flag, 0);
    EXPECT_EQ(queue.RunPending(true), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"7:0a", "7:1a", "8:0a"}));
    EXPECT_EQ(queue.PendingCount(), 0u);
}

// Every kind coalesces and cancels alike; kind 4 and kinds outside the table are never queued.
TEST_F(GuiRequestQueueTest, CoalescingAndCancelPerKind)
{
    // The loop runs one step past each end of the table, which covers kinds 0 to 12.
    for (int32_t kind = -1; kind <= 13; ++kind) {
        SCOPED_TRACE(kind);
        log.clear();
        const bool postable = kind >= 0 && kind <= 12 && kind != 4;
        const size_t first = queue.Post(kind, 0, &a, 5);
        EXPECT_EQ(queue.Post(kind, 0, &a, 5), first);
        EXPECT_EQ(queue.PendingCount(), postable ? 1u : 0u);
        queue.RunPending(true);
        EXPECT_EQ(log.size(), postable ? 1u : 0u);

        log.clear();
        queue.Post(kind, 0, &a, 5);
        EXPECT_EQ(queue.Cancel(kind, &a, 5), postable);
        // A post after the cancel adds a new record.
        EXPECT_EQ(queue.Post(kind, 0, &a, 5), postable ? 1u : 0u);
        queue.RunPending(true);
        EXPECT_EQ(log.size(), postable ? 1u : 0u);
    }
}

TEST_F(GuiRequestQueueTest, CancelAtVoidsOnePositionAndIgnoresPositionsBeyondTheEnd)
{
    const size_t first = queue.Post(1, 0, &a, 0);
    queue.Post(2, 0, nullptr, 0);
    queue.CancelAt(first);
    // Only two records exist, so position 17 must change nothing.
    queue.CancelAt(17);
    // The record is marked instead of erased, which keeps the positions handed out for later
    // records valid.
    EXPECT_EQ(queue.Pending()[0].kind, GuiRequest::kCancelled);
    EXPECT_EQ(queue.Pending()[0].flag, 1);
    queue.RunPending(true);
    EXPECT_EQ(log, (std::vector<std::string>{"2:0"}));
}

TEST_F(GuiRequestQueueTest, RequestsWaitUntilAMainScreenIsShown)
{
    queue.Post(0, 0, nullptr, 0);
    // With no main screen nothing runs, and nothing is lost either: the request is still there for
    // the next call.
    EXPECT_EQ(queue.RunPending(false), 0u);
    EXPECT_EQ(queue.PendingCount(), 1u);
    EXPECT_EQ(queue.RunPending(true), 1u);
}

// A pass works on the requests taken at its start. The 2 posted by handler 1 therefore waits for
// the second pass, and cancelling 3 comes too late.
TEST_F(GuiRequestQueueTest, AHandlerPostsForTheNextPassAndCancelsOnlyWhatIsStillQueued)
{
    GuiRequestQueue::Handlers handlers;
    handlers[1] = [&](void*, int32_t) {
        log.push_back("1");
        queue.Post(2, 0, nullptr, 0);
        queue.Cancel(3, nullptr, 0); // already taken into this pass: still runs
    };
    handlers[2] = [&](void*, int32_t) { log.push_back("2"); };
    handlers[3] = [&](void*, int32_t) { log.push_back("3"); };
    queue.SetHandlers(handlers);
    queue.Post(1, 0, nullptr, 0);
    queue.Post(3, 0, nullptr, 0);
    queue.RunPending(true);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "3"}));
    queue.RunPending(true);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "3", "2"}));
}

TEST_F(GuiRequestQueueTest, AThrowingRequestIsReportedAndTheOnesBehindItRun)
{
    MessageCapture messages;
    GuiRequestQueue::Handlers handlers;
    handlers[0] = [](void*, int32_t) { throw std::runtime_error("request failed"); };
    handlers[8] = [&](void*, int32_t) { log.push_back("8"); };
    queue.SetHandlers(handlers);
    queue.Post(0, 0, nullptr, 0);
    queue.Post(8, 0, nullptr, 0);
    // The count includes the request that threw.
    EXPECT_EQ(queue.RunPending(true), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"8"}));
    ASSERT_EQ(messages.Entries().size(), 1u);
    // The exception's text becomes a system message with id 1.
    EXPECT_EQ(messages.Entries()[0].id, 1u);
    EXPECT_EQ(messages.Entries()[0].text, "request failed");
}

class GuiRequestHandlersTest : public ::testing::Test {
protected:
    GuiRequestHandlersTest()
    {
        // The context is filled in before the handlers are made from it. Its callbacks write to
        // fixture members, so the fixture has to outlive the passes.
        context.screens = &screens;
        context.updateClock = [this] { ++clockUpdates; };
        context.changeLanguage = [this](uint8_t language) { languages.push_back(language); };
        queue.SetHandlers(GuiRequest::MakeHandlers(context));
    }

    GuiTest::RecordingScreens screens;
    GuiRequestContext context;
    GuiRequestQueue queue;
    int clockUpdates = 0;
    std::vector<int> languages;
};

TEST_F(GuiRequestHandlersTest, LanguageNumbersOutsideAByteAreReportedAsBadConversions)
{
    MessageCapture messages;
    struct Case {
        int32_t language;
        const char* report; // null: accepted
    };
    const Case cases[] = {
        {0, nullptr},
        {255, nullptr},
        {256, "bad numeric conversion: positive overflow"},
        {-1, "bad numeric conversion: negative overflow"},
    };
    for (const Case& c : cases) {
        // The language number travels in the object slot. All four requests share kind and value,
        // and only the differing objects keep them from being merged into one.
        queue.Post(GuiRequest::ChangeLanguage, 0, GuiRequest::LanguageObject(c.language), 0);
    }
    // Queued last to show that the two rejected languages do not stop the pass.
    queue.Post(GuiRequest::UpdateClock, 0, nullptr, 0);
    queue.RunPending(true);
    EXPECT_EQ(languages, (std::vector<int>{0, 255}));
    EXPECT_EQ(clockUpdates, 1);
    // Reports come in posting order, so 256 is named before -1.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{cases[2].report, cases[3].report}));
}

TEST_F(GuiRequestHandlersTest, ScreenKindsReachTheScreenManagerAndTheTextKindPostsItsText)
{
    MessageCapture messages;
    const std::string text = "Value out of range";
    queue.Post(GuiRequest::NotifyConversionChanged, 0, nullptr, 0);
    // With a null object this kind goes to the screen manager, and the value arrives as the 1 in
    // "help 1".
    queue.Post(GuiRequest::ScreenOrObjectUpdate, 0, nullptr, 1);
    // The request carries only the string's address, so the string must live until the pass has
    // run. The cast is needed because the object slot is not const.
    queue.Post(GuiRequest::PostSystemMessageText, 0, const_cast<std::string*>(&text), 0);
    queue.RunPending(true);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"conversion", "help 1"}));
    ASSERT_EQ(messages.Entries().size(), 1u);
    EXPECT_EQ(messages.Entries()[0].id, 1u);
    EXPECT_EQ(messages.Entries()[0].text, text);
}

TEST_F(GuiRequestHandlersTest, AnObjectRequestRunsOnceWithItsRequesterAndIsDeleted)
{
    // Holds references to the test's locals, so both the run and the deletion can still be read
    // once the request itself is gone.
    struct Request : GuiObjectRequest {
        Request(std::vector<int>& runLog, bool& deletedFlag) : runs(runLog), deleted(deletedFlag) {}
        ~Request() override { deleted = true; }
        void Run(int32_t requester) override { runs.push_back(requester); }
        std::vector<int>& runs;
        bool& deleted;
    };
    std::vector<int> runs;
    bool deleted = false;
    // Ownership goes along with the post: the test never deletes the request, the handler does
    // after running it. The value 42 reaches Run as the requester.
    queue.Post(GuiRequest::RunObjectRequest, 0, new Request(runs, deleted), 42);
    queue.RunPending(true);
    EXPECT_EQ(runs, (std::vector<int>{42}));
    EXPECT_TRUE(deleted);
}

} // namespace
