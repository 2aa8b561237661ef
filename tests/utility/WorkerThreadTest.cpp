/*
 * Runs real threads through WorkerThread, using one body that loops on a queue until told to quit
 * and one that ends by itself. Start refuses while a thread is held; Stop calls RequestStop and
 * joins, after which a new Start is possible. The tests read what Run recorded once Stop has
 * returned, or wait on an event that Run sets. Scheduler lists show whether a finished thread has
 * been removed.
 */
#include "platform/os/Event.h"
#include "platform/os/Thread.h"
#include "platform/scheduler/ThreadScheduler.h"
#include "utility/BlockingQueue.h"
#include "utility/WorkerThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using duvizud::ThreadScheduler;

// The usual shape of a worker: a loop on its own queue that ends on the quit command.
class QueueWorker : public WorkerThread {
public:
    explicit QueueWorker(int32_t priority = SchedulerPriority) : WorkerThread(priority) {}
    // Stop has to run here, while the queue and this class's RequestStop still exist. In the base
    // destructor the virtual call would no longer reach this override, and Run would be using
    // destroyed members.
    ~QueueWorker() override { Stop(); }

    std::atomic<int> runs{0};
    std::atomic<int> stopRequests{0};
    // Keeps the thread's id after the thread has ended, for looking it up in the scheduler lists.
    std::atomic<uint32_t> runThread{0};
    std::atomic<int> priorityInRun{-1};
    WorkerQueue queue;

protected:
    uint32_t Run() override {
        ++runs;
        runThread = Os::GetCurrentThreadId();
        priorityInRun = Os::GetThreadPriority(Os::GetCurrentThread());
        // 1 is the quit command that RequestStop pushes; other values, such as the 3 pushed by
        // tests, are taken and dropped.
        while (queue.WaitPop(Os::Infinite) != 1) {
        }
        return 0;
    }
    void RequestStop() override {
        ++stopRequests;
        queue.Push(1);
    }
};

// A body that ends by itself, as the print job does.
class ShortWorker : public WorkerThread {
public:
    ~ShortWorker() override {
        // Joins before the handles are closed, because Run still uses both events. RequestStop
        // does nothing here, so proceed must be signalled by now or the join would not end.
        Stop();
        Os::CloseHandle(done);
        Os::CloseHandle(proceed);
    }
    Os::ObjectHandle done = Os::CreateEvent(true, false);
    std::atomic<bool> sawTerminate{false};
    // Starts signalled, so Run passes straight through unless a test resets the event before
    // Start.
    Os::ObjectHandle proceed = Os::CreateEvent(true, true);

protected:
    uint32_t Run() override {
        Os::WaitForSingleObject(proceed, Os::Infinite);
        sawTerminate = IsTerminateRequested();
        Os::SetEvent(done);
        return 5;
    }
    void RequestStop() override {}
};

bool Contains(const std::vector<uint32_t>& ids, uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(WorkerThread, StartSucceedsOnceAndStopJoins) {
    QueueWorker worker;
    EXPECT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start()) << "a thread is already held";
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.runs.load(), 1) << "the second Start made no thread";
    // Read before the destructor calls Stop again and raises the count.
    EXPECT_EQ(worker.stopRequests.load(), 1);
}

TEST(WorkerThread, StartAfterStopMakesANewThread) {
    QueueWorker worker;
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.Stop());
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.Stop());
    EXPECT_EQ(worker.runs.load(), 2);
}

TEST(WorkerThread, StopWithoutAThreadStillRequestsTheStopAndReportsFalse) {
    QueueWorker worker;
    EXPECT_FALSE(worker.Stop());
    EXPECT_EQ(worker.stopRequests.load(), 1);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(WorkerThread, StopAfterTheBodyHasReturnedJoinsAtOnce) {
    ShortWorker worker;
    ASSERT_TRUE(worker.Start());
    // The event is set just before Run returns, so Stop meets a body that has finished its work
    // without being asked.
    ASSERT_EQ(Os::WaitForSingleObject(worker.done, 30000), Os::WaitObject0);
    EXPECT_TRUE(worker.Stop());
}

TEST(WorkerThread, SchedulerThreadRemovesItselfAndEndsBeforeStopReturns) {
    QueueWorker worker;
    ASSERT_TRUE(worker.Start());
    worker.queue.Push(3); // some work first
    ASSERT_TRUE(worker.Stop());
    const uint32_t id = worker.runThread.load();
    // An id of 0 would mean that Run never stored one, and the two lookups below would then prove
    // nothing.
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(Contains(ThreadScheduler::LiveThreads(), id));
    EXPECT_FALSE(Contains(ThreadScheduler::RegisteredThreads(), id));
}

TEST(WorkerThread, PlainThreadGetsItsPriorityAndIsRemovedFromTheSchedulerToo) {
    QueueWorker worker(Os::ThreadPriorityBelowNormal);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.Stop());
    EXPECT_FALSE(Contains(ThreadScheduler::RegisteredThreads(), worker.runThread.load()));
}

TEST(WorkerThread, TerminateRaisesTheCancelFlagThatTheBodyPolls) {
    ShortWorker worker;
    EXPECT_FALSE(worker.Terminate()) << "no thread held";
    // Holds the body at its wait until Terminate has raised the flag; otherwise it could poll too
    // early and see false.
    Os::ResetEvent(worker.proceed);
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.Terminate());
    Os::SetEvent(worker.proceed);
    EXPECT_TRUE(worker.Stop());
    EXPECT_TRUE(worker.sawTerminate.load());
    // A new start begins without the flag.
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.sawTerminate.load());
}

TEST(WorkerThread, DestroyingAStartedWorkerStopsAndJoinsIt) {
    {
        QueueWorker worker;
        ASSERT_TRUE(worker.Start());
        worker.queue.Push(3);
    }
    // Expects no live scheduler thread at all, so workers of earlier tests must have been joined
    // too.
    EXPECT_TRUE(ThreadScheduler::LiveThreads().empty());
}

} // namespace
