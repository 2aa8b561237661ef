/*
 * Checks the counting, the limits and the closing of semaphores. Most tests share a fixture that
 * supplies an empty semaphore with the largest allowed maximum, while the creation tests make
 * their own. Refused calls give false or null and leave the reason in the last error. One test
 * closes the semaphore while several threads wait on it, each through a duplicated handle.
 */
#include "platform/os/LastError.h"
#include "platform/os/Semaphore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// TearDown closes whatever handle the member still holds, so a test that gives its handle up has
// to set the member to nullptr.
struct SemaphoreFixture : ::testing::Test {
    void TearDown() override { Os::CloseHandle(semaphore); }
    Os::ObjectHandle semaphore = Os::CreateSemaphore(0, Os::MaxSemaphoreCount);
};

TEST_F(SemaphoreFixture, ReleaseBeyondTheMaximumFailsAndKeepsTheCount) {
    ASSERT_NE(semaphore, nullptr);
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(Os::ReleaseSemaphore(semaphore, 1)) << i;
    }
    EXPECT_FALSE(Os::ReleaseSemaphore(semaphore, 1));
    EXPECT_EQ(Os::GetLastError(), Os::Error::TooManyPosts);
    EXPECT_EQ(static_cast<Os::Semaphore*>(semaphore)->Count(), 256);

    // A wait takes one, and then exactly one release fits again.
    EXPECT_EQ(Os::WaitForSingleObject(semaphore, 0), Os::WaitObject0);
    // Starts at a value no count can have, so the 255 below must have been written by the call.
    int32_t previous = -1;
    EXPECT_TRUE(Os::ReleaseSemaphore(semaphore, 1, &previous));
    // The count before the release: 256 less the one the wait took. The semaphore is now full
    // again, so the next release is refused.
    EXPECT_EQ(previous, 255);
    EXPECT_FALSE(Os::ReleaseSemaphore(semaphore, 1));
}

TEST_F(SemaphoreFixture, ReleaseOfSeveralThatWouldPassTheMaximumAddsNothing) {
    ASSERT_TRUE(Os::ReleaseSemaphore(semaphore, 200));
    // 200 + 57 = 257 is one above the maximum; the count is not filled up to 256 either.
    EXPECT_FALSE(Os::ReleaseSemaphore(semaphore, 57));
    EXPECT_EQ(static_cast<Os::Semaphore*>(semaphore)->Count(), 200);
}

TEST_F(SemaphoreFixture, WaitOnZeroCountTimesOutWith258) {
    EXPECT_EQ(Os::WaitForSingleObject(semaphore, 0), Os::WaitTimeout);
    // A wait that times out also sets the last error.
    EXPECT_EQ(Os::GetLastError(), 258u);
    EXPECT_EQ(Os::WaitForSingleObject(semaphore, 5), Os::WaitTimeout);
}

TEST_F(SemaphoreFixture, CloseWakesEveryWaiterBeforeTheObjectGoes) {
    constexpr int waiters = 4;
    // Sized before the threads start, so each thread writes its own element and nothing moves. The
    // start value shows up if a waiter never stores a result.
    std::vector<uint32_t> results(waiters, 0xDEAD);
    std::vector<std::thread> threads;
    for (int i = 0; i < waiters; ++i) {
        // Each waiter holds a handle of its own, as a consumer thread does until it returns.
        Os::ObjectHandle own = Os::DuplicateHandle(semaphore);
        // The handle and the index are copied because both end with this round of the loop, while
        // the results outlive the threads.
        threads.emplace_back([&results, own, i] {
            results[i] = Os::WaitForSingleObject(own, Os::Infinite);
            Os::CloseHandle(own);
        });
    }
    // Whether the waiters are already blocked or not, every one of them gets a count.
    Os::CloseSemaphore(semaphore);
    // The call above has given up this handle, so TearDown must not close it again.
    semaphore = nullptr;
    for (auto& thread : threads) {
        thread.join();
    }
    for (uint32_t result : results) {
        EXPECT_EQ(result, Os::WaitObject0);
    }
}

TEST(SemaphoreCreation, RefusesCountsOutsideTheRange) {
    struct Case {
        int32_t initial;
        int32_t maximum;
    };
    // In turn: a maximum of 0, a maximum above 256, a negative start, and a start above its own
    // maximum.
    for (const Case& c : {Case{0, 0}, Case{0, 257}, Case{-1, 10}, Case{11, 10}}) {
        EXPECT_EQ(Os::CreateSemaphore(c.initial, c.maximum), nullptr) << c.initial << "/" << c.maximum;
        EXPECT_EQ(Os::GetLastError(), Os::Error::InvalidParameter);
    }
}

TEST(SemaphoreCreation, InjectedFailureGivesNullOnce) {
    // The argument is the number of creations to fail: with 1, the next one gives null and the one
    // after it succeeds.
    Os::FailNextSemaphoreCreations(1);
    EXPECT_EQ(Os::CreateSemaphore(0, 256), nullptr);
    Os::ObjectHandle next = Os::CreateSemaphore(0, 256);
    EXPECT_NE(next, nullptr);
    Os::CloseHandle(next);
}

TEST(SemaphoreRelease, RefusesHandlesOfOtherKinds) {
    EXPECT_FALSE(Os::ReleaseSemaphore(nullptr, 1));
    EXPECT_EQ(Os::GetLastError(), Os::Error::InvalidHandle);
}

} // namespace
