/*
 * Checks a boolean signal passed between threads: a starter hands a job on its own stack to a new
 * thread and waits until that thread has copied what it needs. A value that is already set is
 * found without blocking and is used up by one wait, and a failed semaphore creation surfaces as
 * an exception.
 */
#include "platform/os/Semaphore.h"
#include "platform/scheduler/ThreadScheduler.h"
#include "utility/Exceptions.h"
#include "utility/Future.h"

#include <gtest/gtest.h>

namespace {

struct StartJob {
    KTN::Utility::FutureBool started;
    int copied = 0;
};

uint32_t StartingThread(void* raw) {
    auto* job = static_cast<StartJob*>(raw);
    // Take what the starter handed over, then let it go on.
    KTN::Utility::FutureBool started = job->started;
    // Written before Set, so the starter, which reads it only after Wait returns, finds 1.
    job->copied = 1;
    // From here the starter may go on, so the job is not touched again; the signal is reached
    // through the local copy.
    started->Set(true);
    duvizud::ThreadScheduler::Remove(Os::GetCurrentThreadId());
    return 0;
}

TEST(FutureBool, ThreadStartHandshakeReturnsOnceTheThreadHasTakenItsJob) {
    StartJob job{KTN::Utility::MakeFutureBool()};
    EXPECT_FALSE(job.started->Value()) << "false at creation";
    Os::ObjectHandle thread = duvizud::ThreadScheduler::CreateThread(nullptr, 0, &StartingThread, &job, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(job.started->Wait());
    EXPECT_EQ(job.copied, 1);
    duvizud::ThreadScheduler::CloseHandle(thread);
    EXPECT_TRUE(duvizud::ThreadScheduler::WaitForNoLiveThreads(30000));
}

TEST(FutureBool, ValueSetBeforeTheWaitIsFoundWithoutBlocking) {
    auto future = KTN::Utility::MakeFutureBool();
    future->Set(false);
    bool value = true;
    EXPECT_TRUE(future->WaitFor(0, value));
    EXPECT_FALSE(value);
    EXPECT_FALSE(future->WaitFor(0, value)) << "one Set, one wake-up";
}

TEST(FutureBool, SemaphoreFailureIsASystemErrorWithCodeZero) {
    Os::FailNextSemaphoreCreations(1);
    try {
        KTN::Utility::MakeFutureBool();
        FAIL() << "no exception";
    } catch (const KTN::Utility::SystemError& error) {
        EXPECT_EQ(error.errorCode, 0u);
        EXPECT_STREQ(error.what(), "");
    }
}

} // namespace
