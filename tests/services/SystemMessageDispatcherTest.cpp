/*
 * Follows a posted system message from the text built by its Post function, through the observers
 * on the posting thread, to the action applied afterwards: nothing, a thrown ShutDownError, or the
 * fatal handler. Recording observers keep what arrived, and a callback in them lets a test post
 * again, throw or block in the middle of a delivery. The dispatcher is reached through static
 * methods and shared by the whole process, so the fixture destroys its instance before and after
 * each test. The later tests are about lifetime and locking while observers or the instance are
 * removed.
 */
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"
#include "utility/Exceptions.h"

#include "RecordingObserver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using SystemMessage::Action;
using SystemMessage::Dispatcher;
using SystemMessage::Level;
using TestSupport::RecordingObserver;

class SystemMessageDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { Dispatcher::DestroyInstance(); }
    void TearDown() override
    {
        // The handlers set in these tests capture local variables by reference. Those are gone
        // once the test body has returned, so the handler must not stay installed.
        Dispatcher::SetFatalHandler(nullptr);
        Dispatcher::DestroyInstance();
    }

    // The dispatcher and the caller share the observer, so a test can still read its messages
    // after the dispatcher has let go of it.
    std::shared_ptr<RecordingObserver> Register()
    {
        auto observer = std::make_shared<RecordingObserver>();
        Dispatcher::AddObserver(observer);
        return observer;
    }
};

TEST_F(SystemMessageDispatcherTest, BuiltInTableHas68TextsAndRejectsIdsBeyondIt)
{
    EXPECT_EQ(Dispatcher::GetTextCount(), 68u);
    EXPECT_EQ(SystemMessage::GetText(2), "Can't find or read from file '%1' !");
    EXPECT_EQ(SystemMessage::GetText(67), "Update required: '%1'");
    EXPECT_EQ(SystemMessage::GetText(25), "");
    try {
        // With 68 texts the valid ids are 0 to 67, so 68 is the first one outside.
        SystemMessage::GetText(68);
        FAIL() << "id 68 must not be found";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    // Taken as a signed number this id would be -1 and would pass a check of the upper bound
    // alone.
    EXPECT_THROW(SystemMessage::GetText(0xFFFFFFFFu), TableIndexOutOfRange);
}

// One row of the table below: the call to make and the message expected from it. The call is
// stored as a function so that it runs only after the observer for the row is registered.
struct PosterCase {
    const char* name;
    std::function<void()> post;
    uint32_t id;
    const char* text;
    Level level;
    Action action;
};

// One row per fill operation and per level, plus the documented oddities of the texts.
TEST_F(SystemMessageDispatcherTest, PostersFillPlaceholdersAndFixLevelPerMessage)
{
    // Only the placeholder itself is replaced, so the number 5 comes out as <5!d!> with the rest
    // of the marker left in. Code -1 is passed as an unsigned 32-bit number and prints as
    // 4294967295. A text passed to PostInfo is not searched for placeholders, so its own %2
    // survives.
    const PosterCase cases[] = {
        {"text", [] { SystemMessage::PostFileNotReadable("/p/a.txt", Action::None); }, 2,
         "Can't find or read from file '/p/a.txt' !", Level::Error, Action::None},
        {"number then text keeps !d!", [] { SystemMessage::PostTextNumberNotReadable(5, "lang.xml", Action::None); },
         3, "Can't read from text number <5!d!> from file 'lang.xml' !", Level::Error, Action::None},
        {"two texts", [] { SystemMessage::PostAccessFailed("COM1", "busy", Action::None); }, 8,
         "Accessing 'COM1' failed with error 'busy' !", Level::Error, Action::None},
        {"negative code prints unsigned", [] { SystemMessage::PostErrorWithCode("Bad", static_cast<uint32_t>(-1), Action::None); },
         29, "Bad (4294967295)", Level::Error, Action::None},
        {"16-bit number", [] { SystemMessage::PostRecipeNotFound(65535, Action::None); }, 13,
         "Recipe with id < 65535 > not found", Level::Error, Action::None},
        {"no argument", [] { SystemMessage::PostTouchDefect(Action::None); }, 10, "Touch is dirty or defect !",
         Level::Error, Action::None},
        {"information", [] { SystemMessage::PostUserCreated("anna"); }, 60, "Successfully created user 'anna'",
         Level::Information, Action::None},
        {"info takes the action", [] { SystemMessage::PostGraphBlockRunning(Action::None); }, 66,
         "GraphBlock is running. Please stop to perform file loading.", Level::Information, Action::None},
        {"warning", [] { SystemMessage::PostUpdateRequired("driver"); }, 67, "Update required: 'driver'",
         Level::Warning, Action::None},
        {"plain text message", [] { SystemMessage::PostInfo("50% done %2"); }, 0, "50% done %2",
         Level::Information, Action::None},
        {"disk space", [] { SystemMessage::PostDiskSpaceLow(512, Action::None); }, 21,
         "Not enough Diskspace available (512 kB)", Level::Error, Action::None},
        {"user and group", [] { SystemMessage::PostNoPermissionDeleteUserInGroup("bob", "ops", Action::None); }, 49,
         "No permission to delete user 'bob' in group 'ops'", Level::Error, Action::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for each row drops the observer of the row before, so that each observer
        // sees one post.
        Dispatcher::DestroyInstance();
        auto observer = Register();
        c.post();
        const auto messages = observer->Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].id, c.id);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].level, c.level);
        EXPECT_EQ(messages[0].action, c.action);
    }
}

TEST_F(SystemMessageDispatcherTest, PostFromWorkerThreadReachesAllObserversInOrderOnThatThread)
{
    auto first = Register();
    auto second = Register();
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        SystemMessage::PostFileNotWritable("/data/r.csv", Action::None);
    });
    // The join makes it valid to read workerId without a lock and ensures that the post has
    // finished.
    worker.join();
    for (const auto& observer : {first, second}) {
        const auto messages = observer->Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Can't create or write to file '/data/r.csv' !");
        // The observer stored the id of the thread it was called on, which shows that delivery
        // happens inside the post and is not handed to another thread.
        EXPECT_EQ(messages[0].thread, workerId);
    }
}

TEST_F(SystemMessageDispatcherTest, ObserverRegisteredTwiceIsCalledTwiceAndRemoveAllSilencesEveryone)
{
    auto observer = std::make_shared<RecordingObserver>();
    Dispatcher::AddObserver(observer);
    // The static call and the call through the instance add to the same list, and a repeated
    // observer is not filtered out, so one post is recorded twice.
    Dispatcher::Instance().AddObserver(observer);
    SystemMessage::PostPrinterBusy(Action::None);
    EXPECT_EQ(observer->Messages().size(), 2u);

    Dispatcher::RemoveAllObservers();
    EXPECT_EQ(Dispatcher::ObserverCount(), 0u);
    SystemMessage::PostPrinterBusy(Action::None);
    // The count stays at 2 because the post after the removal reached nobody.
    EXPECT_EQ(observer->Messages().size(), 2u);
}

TEST_F(SystemMessageDispatcherTest, RemovingOneObserverDropsEveryRegistrationOfItAndKeepsTheOthers)
{
    auto removed = std::make_shared<RecordingObserver>();
    auto kept = Register();
    Dispatcher::AddObserver(removed);
    Dispatcher::AddObserver(removed);
    // Watches the object without owning it. Once the test drops its own pointer below, it expires
    // only if both registrations are gone; one left behind would keep the observer alive.
    std::weak_ptr<RecordingObserver> watch = removed;
    Dispatcher::RemoveObserver(removed.get());
    removed.reset();
    EXPECT_TRUE(watch.expired()) << "the dispatcher let go of it";
    EXPECT_EQ(Dispatcher::ObserverCount(), 1u);
    SystemMessage::PostPrinterBusy(Action::None);
    EXPECT_EQ(kept->Messages().size(), 1u);
}

TEST_F(SystemMessageDispatcherTest, NestedPostReachesEveryObserverBeforeTheOuterPostContinues)
{
    auto first = Register();
    auto second = Register();
    bool reposted = false;
    first->onMessage = [&](uint32_t id, const std::string&) {
        // The inner message comes from PostInfo and carries id 0, so it does not start another
        // round; the flag limits the nested post to one in any case.
        if (id == 1 && !reposted) {
            reposted = true;
            // This enters OnMessage of the same observer again. That works because the recorder
            // releases its own lock before it runs the callback.
            SystemMessage::PostInfo("inner");
        }
    };
    SystemMessage::PostError("outer", Action::None);

    const auto one = first->Messages();
    // The first observer records before it runs its callback, so it sees outer and then inner; for
    // the second the order is turned round.
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].text, "outer");
    EXPECT_EQ(one[1].text, "inner");
    const auto two = second->Messages();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].text, "inner"); // delivered before the outer post reached the second observer
    EXPECT_EQ(two[1].text, "outer");
}

TEST_F(SystemMessageDispatcherTest, ShutDownActionThrowsAfterAllObserversRan)
{
    auto first = Register();
    auto second = Register();
    try {
        // The exception leaves the post only after delivery, so both observers must hold the
        // message although the call did not return normally.
        SystemMessage::PostFileNotReadable("/appl/x.vpj", Action::ShutDown);
        FAIL() << "ShutDownError expected";
    } catch (const ShutDownError& error) {
        EXPECT_FALSE(error.showMessage);
        EXPECT_STREQ(error.what(), "");
    }
    EXPECT_EQ(first->Messages().size(), 1u);
    EXPECT_EQ(second->Messages().size(), 1u);
    EXPECT_EQ(first->Messages()[0].action, Action::ShutDown);

    // An unknown action number acts like ShutDown; no observer at all changes nothing.
    Dispatcher::RemoveAllObservers();
    EXPECT_THROW(SystemMessage::PostError("x", static_cast<Action>(7)), ShutDownError);
}

TEST_F(SystemMessageDispatcherTest, ShutDownActionFromWorkerThreadThrowsInThatThread)
{
    auto observer = Register();
    bool thrown = false;
    std::thread worker([&] {
        // The exception has to be caught inside the worker: one that left the thread function
        // would end the whole process.
        try {
            SystemMessage::PostOutOfMemory("Alloc", Action::ShutDown);
        } catch (const ShutDownError&) {
            thrown = true;
        }
    });
    worker.join();
    EXPECT_TRUE(thrown);
    EXPECT_EQ(observer->Messages().at(0).text, "No more memory available for function Alloc !");
}

TEST_F(SystemMessageDispatcherTest, TerminateActionCallsInstalledFatalHandlerAfterObservers)
{
    auto observer = Register();
    // The 99 tells the failures apart: it stays if the handler is not called, while 0 would mean
    // that the handler ran before the observer.
    size_t seenByHandler = 99;
    // This handler returns, so the test goes on after a Terminate action; the case without a
    // handler is tested at the end in a child process.
    Dispatcher::SetFatalHandler([&] { seenByHandler = observer->Messages().size(); });
    SystemMessage::PostError("flash", Action::Terminate);
    EXPECT_EQ(seenByHandler, 1u);
}

TEST_F(SystemMessageDispatcherTest, ObserverExceptionStopsDeliveryAndSkipsAction)
{
    auto first = Register();
    auto second = Register();
    first->onMessage = [](uint32_t, const std::string&) { throw std::logic_error("observer failed"); };
    bool handlerCalled = false;
    Dispatcher::SetFatalHandler([&] { handlerCalled = true; });
    // The exception thrown by the first observer comes out of the post unchanged, and it cuts off
    // both the second observer and the action.
    EXPECT_THROW(SystemMessage::PostError("x", Action::Terminate), std::logic_error);
    EXPECT_TRUE(second->Messages().empty());
    EXPECT_FALSE(handlerCalled);

    // The lock was left: a later post from another thread gets through.
    first->onMessage = nullptr;
    // The post is made on another thread because a recursive lock still held by this one would let
    // its own posts through and hide the mistake. The callback was cleared first, as a throw in
    // the worker would end the process.
    std::thread worker([] { SystemMessage::PostError("y", Action::None); });
    worker.join();
    EXPECT_EQ(second->Messages().size(), 1u);
}

TEST_F(SystemMessageDispatcherTest, PostAfterDestroyInstanceReachesNobodyButStillAppliesAction)
{
    auto observer = Register();
    Dispatcher::DestroyInstance();
    // The action belongs to the post and not to the observers, so the error is thrown even though
    // the registration went with the old instance.
    EXPECT_THROW(SystemMessage::PostError("late", Action::ShutDown), ShutDownError);
    EXPECT_TRUE(observer->Messages().empty());
    EXPECT_EQ(SystemMessage::GetText(2), "Can't find or read from file '%1' !");
}

// DestroyInstance while another thread is inside a post: the post finishes on the old instance
// and the observer is released only afterwards (ASan shows any use after free).
TEST_F(SystemMessageDispatcherTest, DestroyInstanceDuringPostIsSafe)
{
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false;
    bool destroyed = false;
    // Tells whether the observer still exists without keeping it alive.
    std::weak_ptr<RecordingObserver> weak;
    {
        // The test's own pointer ends with this block, which leaves the dispatcher's side as the
        // only owner; otherwise the expiry checks below would show nothing.
        auto observer = Register();
        weak = observer;
        observer->onMessage = [&](uint32_t, const std::string&) {
            std::unique_lock<std::mutex> guard(lock);
            inside = true;
            changed.notify_all();
            // Waiting releases the mutex, which the main thread needs in order to set the flag.
            // The condition is checked before sleeping, so a notification that came earlier is not
            // missed.
            changed.wait(guard, [&] { return destroyed; });
        };
    }
    std::thread worker([] { SystemMessage::PostError("racing", Action::None); });
    {
        std::unique_lock<std::mutex> guard(lock);
        // Once this returns, the worker is known to be inside OnMessage, so the destroy below
        // really overlaps with a running delivery.
        changed.wait(guard, [&] { return inside; });
    }
    Dispatcher::DestroyInstance();
    EXPECT_FALSE(weak.expired()); // still held by the running post
    {
        std::lock_guard<std::mutex> guard(lock);
        destroyed = true;
    }
    changed.notify_all();
    worker.join();
    // The post was the last holder, so its end on the worker thread released the observer.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(Dispatcher::ObserverCount(), 0u);
}

// An observer whose destructor posts (as the start-up observer hands its ids on) must not
// deadlock or touch the vector being cleared.
TEST_F(SystemMessageDispatcherTest, ObserverDestructorMayPostWhileBeingRemoved)
{
    struct PostingOnDestruction : SystemMessage::Observer {
        void OnMessage(uint32_t, const std::string&, Level, Action) override {}
        // Posting from the destructor enters the dispatcher again while it is still busy with the
        // removal.
        ~PostingOnDestruction() override { SystemMessage::PostInfo("bye"); }
    };
    auto recorder = std::make_shared<RecordingObserver>();
    // No pointer is kept here, so the dispatcher is the only owner and the destructor runs as part
    // of the removal.
    Dispatcher::AddObserver(std::make_shared<PostingOnDestruction>());
    Dispatcher::AddObserver(recorder);
    Dispatcher::RemoveAllObservers();
    // The recorder was already taken off when the destructor posted, so it must not see that
    // message.
    EXPECT_TRUE(recorder->Messages().empty());

    Dispatcher::AddObserver(std::make_shared<PostingOnDestruction>());
    Dispatcher::DestroyInstance();
    // A second destroy, after the destructor has posted during the first, must return as well.
    Dispatcher::DestroyInstance();
}

using SystemMessageDispatcherDeathTest = SystemMessageDispatcherTest;

// GoogleTest runs suites whose name ends in DeathTest before the others. Each checked statement
// runs in a child process, so the end of the process does not take the test program with it.
TEST_F(SystemMessageDispatcherDeathTest, TerminateWithoutHandlerEndsProcessWithCode1000)
{
    // In this style the child starts the test program anew and runs only this test, instead of
    // going on from a bare fork, which is risky once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process ends with code 1000; a POSIX parent sees its low eight bits.
    const int status = SystemMessage::TerminateExitCode & 0xFF;
    // 1000 is 0x3E8 and its low byte 0xE8 is 232, the status expected here.
    EXPECT_EXIT(SystemMessage::PostError("fatal", Action::Terminate), ::testing::ExitedWithCode(status), "");
    // This message has information level, yet it ends the process too: the action decides, not the
    // level.
    EXPECT_EXIT(SystemMessage::PostGraphBlockRunning(Action::Terminate), ::testing::ExitedWithCode(status), "");
}

} // namespace
