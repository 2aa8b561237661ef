/*
 * Checks how the scheduler keeps track of the threads it starts, and that it records its settings.
 * It keeps two views: live threads, which end with the thread, and registered threads, which stay
 * until their id is removed. The shared job object holds a thread between two events, so that a
 * test can look at both lists while the thread surely runs. The job sits on the test's stack, so a
 * test waits for the thread's end before it returns.
 */
#include "platform/os/Event.h"
#include "platform/os/Thread.h"
#include "platform/scheduler/ThreadScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using duvizud::ThreadScheduler;

bool Contains(const std::vector<uint32_t>& ids, uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

struct Job {
    Os::ObjectHandle started = Os::CreateEvent(true, false);
    Os::ObjectHandle release = Os::CreateEvent(true, false);
    std::atomic<uint32_t> seenId{0};
    // A plain bool that the thread reads, so it must be set before the thread is created.
    bool removeAtEnd = true;
    ~Job() {
        Os::CloseHandle(started);
        Os::CloseHandle(release);
    }
};

uint32_t JobBody(void* raw) {
    auto* job = static_cast<Job*>(raw);
    // Stored before the started event is set, so whoever has waited for that event finds the id
    // here.
    job->seenId = Os::GetCurrentThreadId();
    Os::SetEvent(job->started);
    Os::WaitForSingleObject(job->release, Os::Infinite);
    if (job->removeAtEnd) {
        // Runs inside the thread, before its body returns: once the thread handle is signalled,
        // the id is already off the registered list.
        ThreadScheduler::Remove(Os::GetCurrentThreadId());
    }
    return 0;
}

TEST(ThreadScheduler, ThreadStartsAtOnceAndIsKnownUntilItRemovesItself) {
    Job job;
    uint32_t id = 0;
    Os::ObjectHandle handle = ThreadScheduler::CreateThread(nullptr, 0, &JobBody, &job, &id);
    ASSERT_NE(handle, nullptr);
    // Bounded to 30 seconds, so a thread that does not start fails the test instead of hanging it.
    ASSERT_EQ(Os::WaitForSingleObject(job.started, 30000), Os::WaitObject0);
    EXPECT_EQ(job.seenId.load(), id);
    EXPECT_TRUE(Contains(ThreadScheduler::LiveThreads(), id));
    EXPECT_TRUE(Contains(ThreadScheduler::RegisteredThreads(), id));

    Os::SetEvent(job.release);
    ASSERT_EQ(Os::WaitForSingleObject(handle, Os::Infinite), Os::WaitObject0);
    EXPECT_TRUE(ThreadScheduler::CloseHandle(handle));
    EXPECT_FALSE(Contains(ThreadScheduler::RegisteredThreads(), id));
    EXPECT_TRUE(ThreadScheduler::WaitForNoLiveThreads(30000));
}

TEST(ThreadScheduler, ClosingTheHandleRightAfterTheStartDoesNotStopTheThread) {
    Job job;
    uint32_t id = 0;
    Os::ObjectHandle handle = ThreadScheduler::CreateThread(nullptr, 0, &JobBody, &job, &id);
    ThreadScheduler::CloseHandle(handle);
    ASSERT_EQ(Os::WaitForSingleObject(job.started, 30000), Os::WaitObject0);
    EXPECT_TRUE(Contains(ThreadScheduler::LiveThreads(), id));
    Os::SetEvent(job.release);
    // With the handle closed, waiting for the live list to empty is how this test learns of the
    // thread's end before the job goes.
    EXPECT_TRUE(ThreadScheduler::WaitForNoLiveThreads(30000));
    EXPECT_FALSE(Contains(ThreadScheduler::RegisteredThreads(), id));
}

TEST(ThreadScheduler, AThreadThatNeverRemovesItselfStaysRegisteredButNotLive) {
    Job job;
    job.removeAtEnd = false;
    uint32_t id = 0;
    Os::ObjectHandle handle = ThreadScheduler::CreateThread(nullptr, 0, &JobBody, &job, &id);
    Os::SetEvent(job.release);
    Os::WaitForSingleObject(handle, Os::Infinite);
    ThreadScheduler::CloseHandle(handle);
    EXPECT_TRUE(ThreadScheduler::WaitForNoLiveThreads(30000));
    EXPECT_TRUE(Contains(ThreadScheduler::RegisteredThreads(), id));
    // The body skipped its own removal, so the test takes the id off the list and leaves no entry
    // for later tests.
    ThreadScheduler::Remove(id);
}

TEST(ThreadScheduler, NullFunctionGivesNullHandle) {
    EXPECT_EQ(ThreadScheduler::CreateThread(nullptr, 0, nullptr, nullptr, nullptr), nullptr);
}

TEST(ThreadScheduler, StartRecordsStrategyAndQuanta) {
    const ThreadScheduler::Handler handler(0);
    EXPECT_EQ(handler.Scope(), 0);
    ThreadScheduler::Start(2, 100, 5, 5);
    const ThreadScheduler::Settings settings = ThreadScheduler::CurrentSettings();
    EXPECT_TRUE(settings.started);
    EXPECT_EQ(settings.strategy, 2);
    EXPECT_EQ(settings.quantumVisu, 100);
    EXPECT_EQ(settings.quantumComm, 5);
    EXPECT_EQ(settings.quantumSuspend, 5);
}

} // namespace
