/*
 * Drives the thread calls with real threads: exit codes, suspended starts, handle lifetime,
 * priorities and the pseudo handle of the calling thread. The thread bodies take one raw pointer,
 * which carries either a plain number or the address of an object on the test's stack. Tests that
 * lend such an object wait for the thread to end before they return, because the thread still
 * reads or writes it. An event inside the shared object decides when a waiting body may finish.
 */
#include "platform/os/Event.h"
#include "platform/os/LastError.h"
#include "platform/os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/resource.h>

namespace {

uint32_t ReturnArgument(void* argument) {
    // The pointer carries the number itself and is not dereferenced. It goes through uintptr_t
    // because a 64-bit pointer cannot be cast straight to 32 bits.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
}

TEST(Thread, HandleIsSignalledWhenTheBodyReturnsAndKeepsItsExitCode) {
    uint32_t id = 0;
    Os::ObjectHandle thread = Os::CreateThread(&ReturnArgument, reinterpret_cast<void*>(uintptr_t{42}), false, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, Os::GetCurrentThreadId());
    ASSERT_EQ(Os::WaitForSingleObject(thread, Os::Infinite), Os::WaitObject0);
    uint32_t exitCode = 0;
    ASSERT_TRUE(Os::GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 42u);
    Os::CloseHandle(thread);
}

struct Gate {
    std::atomic<bool> ran{false};
    Os::ObjectHandle release = Os::CreateEvent(true, false);
    // The event dies with the gate, so the thread must have ended before the gate leaves its
    // scope.
    ~Gate() { Os::CloseHandle(release); }
};

uint32_t WaitAtGate(void* raw) {
    auto* gate = static_cast<Gate*>(raw);
    gate->ran = true;
    Os::WaitForSingleObject(gate->release, Os::Infinite);
    return 7;
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResume) {
    Gate gate;
    Os::ObjectHandle thread = Os::CreateThread(&WaitAtGate, &gate, true, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(gate.ran.load());
    uint32_t exitCode = 0;
    Os::GetExitCodeThread(thread, &exitCode);
    EXPECT_EQ(exitCode, Os::StillActive);
    // A timeout of 0 polls: the suspended thread has not ended, so its handle is not signalled.
    EXPECT_EQ(Os::WaitForSingleObject(thread, 0), Os::WaitTimeout);

    EXPECT_TRUE(Os::ResumeThread(thread));
    EXPECT_FALSE(Os::ResumeThread(thread)) << "not suspended any more";
    Os::SetEvent(gate.release);
    EXPECT_EQ(Os::WaitForSingleObject(thread, Os::Infinite), Os::WaitObject0);
    EXPECT_TRUE(gate.ran.load());
    Os::CloseHandle(thread);
}

TEST(Thread, ClosingTheHandleAtOnceLetsTheThreadRunToItsEnd) {
    Gate gate;
    Os::ObjectHandle thread = Os::CreateThread(&WaitAtGate, &gate, false, nullptr);
    // The duplicate is taken before the first handle is closed; it is what the test later waits on
    // for the end.
    Os::ObjectHandle watcher = Os::DuplicateHandle(thread);
    Os::CloseHandle(thread);
    Os::SetEvent(gate.release);
    EXPECT_EQ(Os::WaitForSingleObject(watcher, Os::Infinite), Os::WaitObject0);
    EXPECT_TRUE(gate.ran.load());
    Os::CloseHandle(watcher);
}

uint32_t SetOwnPriority(void* raw) {
    auto* result = static_cast<int*>(raw);
    Os::SetThreadPriority(Os::GetCurrentThread(), Os::ThreadPriorityLowest);
    result[0] = Os::GetThreadPriority(Os::GetCurrentThread());
    result[1] = ::getpriority(PRIO_PROCESS, static_cast<id_t>(Os::GetCurrentThreadId()));
    return 0;
}

TEST(ThreadPriority, IsRecordedPerThreadAndLowerPrioritiesRaiseTheNiceValue) {
    // Both start values lie outside what a successful call gives: priorities run from 0 to 7, nice
    // values from -20 to 19.
    int result[2] = {-1, -100};
    Os::ObjectHandle thread = Os::CreateThread(&SetOwnPriority, result, false, nullptr);
    Os::WaitForSingleObject(thread, Os::Infinite);
    Os::CloseHandle(thread);
    EXPECT_EQ(result[0], Os::ThreadPriorityLowest);
    // Lowering a thread is always permitted: it ran at nice 10 at least (more only when the
    // whole process already ran that low).
    EXPECT_GE(result[1], Os::NiceValueForPriority(Os::ThreadPriorityLowest));
    EXPECT_EQ(Os::GetThreadPriority(Os::GetCurrentThread()), Os::ThreadPriorityNormal) << "others untouched";
}

TEST(ThreadPriority, RaisingIsRecordedEvenWhereTheProcessMayNotApplyIt) {
    Gate gate;
    Os::ObjectHandle thread = Os::CreateThread(&WaitAtGate, &gate, true, nullptr);
    EXPECT_TRUE(Os::SetThreadPriority(thread, Os::ThreadPriorityHighest));
    EXPECT_EQ(Os::GetThreadPriority(thread), Os::ThreadPriorityHighest);
    // The scale ends at 7, so 8 is the first value refused, and the reason goes into the last
    // error.
    EXPECT_FALSE(Os::SetThreadPriority(thread, 8));
    EXPECT_EQ(Os::GetLastError(), Os::Error::InvalidParameter);
    EXPECT_FALSE(Os::SetThreadPriority(nullptr, 3));
    Os::ResumeThread(thread);
    Os::SetEvent(gate.release);
    Os::WaitForSingleObject(thread, Os::Infinite);
    Os::CloseHandle(thread);
}

TEST(ThreadPriority, NiceValuesFollowTheScale) {
    // The index is the priority: 0 is the most urgent at nice -15, 3 is neutral, and each step
    // adds 5. The last would be 20, but nice values end at 19.
    const int expected[8] = {-15, -10, -5, 0, 5, 10, 15, 19};
    for (int priority = 0; priority < 8; ++priority) {
        EXPECT_EQ(Os::NiceValueForPriority(priority), expected[priority]) << priority;
    }
}

TEST(Thread, PseudoHandleOfTheCallingThreadCannotBeWaitedOnOrClosedAway) {
    Os::ObjectHandle self = Os::GetCurrentThread();
    EXPECT_EQ(Os::WaitForSingleObject(self, 0), Os::WaitFailed);
    Os::CloseHandle(self);
    Os::CloseHandle(self);
    EXPECT_EQ(Os::GetCurrentThread(), self);
}

} // namespace
