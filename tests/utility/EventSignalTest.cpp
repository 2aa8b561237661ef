/*
 * Pins down how a wait gives up a held lock, blocks on an event or semaphore and takes the lock
 * again before it returns. The results read differently: WaitFor is true on a time-out, while
 * WaitUntil is false when its time was already up and true after a real wait, signalled or not.
 * The fixture gives each of its tests a fresh, unsignalled event.
 */
#include "platform/os/Event.h"
#include "platform/os/Semaphore.h"
#include "platform/os/Tick.h"
#include "utility/EventSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class EventSignalTest : public ::testing::Test {
protected:
    ~EventSignalTest() override { Os::CloseHandle(event); }

    Os::ObjectHandle event = Os::CreateEvent(false, false);
    // Must stay declared below event, because members are initialised in declaration order and
    // this one reads the handle.
    EventSignal signal{event};
    Os::CriticalSection section;
};

TEST_F(EventSignalTest, WaitForIsTrueOnlyOnTimeOut) {
    ScopedLock lock(section);
    EXPECT_TRUE(signal.WaitFor(lock, 0));
    EXPECT_TRUE(lock.locked) << "held again after the wait";

    Os::SetEvent(event);
    EXPECT_FALSE(signal.WaitFor(lock, 60000)) << "signalled";
    EXPECT_TRUE(lock.locked);
}

TEST_F(EventSignalTest, FailedWaitCountsAsSignalled) {
    EventSignal broken(nullptr);
    ScopedLock lock(section);
    EXPECT_FALSE(broken.WaitFor(lock, 0));
    EXPECT_TRUE(lock.locked);
}

TEST_F(EventSignalTest, WaitsWithoutTheLockDoNothing) {
    ScopedLock lock(section);
    lock.Unlock();
    EXPECT_FALSE(signal.WaitFor(lock, 60000)) << "returns at once, not after a minute";
    signal.Wait(lock); // would block for ever if it waited
    EXPECT_FALSE(lock.locked);
}

TEST_F(EventSignalTest, TheSectionIsFreeForOthersDuringTheWait) {
    ScopedLock lock(section);
    std::atomic<bool> otherEntered{false};
    std::thread other([&] {
        // Only possible while the waiter has let go of the section.
        ScopedLock otherLock(section);
        otherEntered = true;
        // Signalled while this thread still holds the section, so the waiter has to get the
        // section back before Wait can return.
        Os::SetEvent(event);
    });
    signal.Wait(lock);
    EXPECT_TRUE(lock.locked);
    other.join();
    EXPECT_TRUE(otherEntered.load());
}

TEST_F(EventSignalTest, WaitUntilReturnsFalseWithoutWaitingWhenTheTimeIsUp) {
    Os::TickOverrideScope restore;
    ScopedLock lock(section);
    struct Case {
        uint32_t start;
        uint32_t now;
        uint32_t duration;
    };
    // Including a start taken just before the counter wrapped.
    for (const Case& c : {Case{1000, 1500, 500}, Case{1000, 9000, 500}, Case{0xFFFFFF00u, 0x00000100u, 0x200}}) {
        // Elapsed time is an unsigned difference: 0x00000100 - 0xFFFFFF00 gives 0x200 across the
        // wrap. That equals the duration, and reaching it exactly already counts as up, as with
        // 1500 - 1000 = 500.
        Os::SetFakeTick(c.now);
        EXPECT_FALSE(signal.WaitUntil(c.start, c.duration, lock)) << c.start << " " << c.now;
        EXPECT_TRUE(lock.locked);
    }
}

TEST_F(EventSignalTest, WaitUntilWaitsForTheRestAndIsTrueSignalledOrNot) {
    Os::TickOverrideScope restore;
    ScopedLock lock(section);
    // 0x100 before the wrap, 0x1FF of a 0x200 duration gone: 1 ms is left.
    Os::SetFakeTick(0x000000FFu);
    EXPECT_TRUE(signal.WaitUntil(0xFFFFFF00u, 0x200, lock));
    EXPECT_TRUE(lock.locked);
    Os::SetEvent(event);
    // The start equals the current tick, so the full minute is left and only the event ends the
    // wait early.
    EXPECT_TRUE(signal.WaitUntil(0x000000FFu, 60000, lock)) << "signalled";
}

TEST(EventSignalOnSemaphore, EachReleaseEndsOneWait) {
    Os::ObjectHandle semaphore = Os::CreateSemaphore(0, Os::MaxSemaphoreCount);
    EventSignal signal(semaphore);
    Os::CriticalSection section;
    ScopedLock lock(section);
    Os::ReleaseSemaphore(semaphore, 2);
    EXPECT_FALSE(signal.WaitFor(lock, 0));
    EXPECT_FALSE(signal.WaitFor(lock, 0));
    // The two released counts are used up by the waits above, so the third times out.
    EXPECT_TRUE(signal.WaitFor(lock, 0));
    Os::CloseSemaphore(semaphore);
}

} // namespace
