/*
 * Checks that events reset by themselves or by hand, wake a waiting thread, report bad handles and
 * outlive the closing of one of their handles.
 */
#include "platform/os/Event.h"
#include "platform/os/LastError.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Event, AutoResetEventReleasesOneWaitThenResets) {
    // The arguments are manual reset, then initial state. The first wait uses up the set state, so
    // the second times out.
    Os::ObjectHandle event = Os::CreateEvent(false, true);
    EXPECT_EQ(Os::WaitForSingleObject(event, 0), Os::WaitObject0);
    EXPECT_EQ(Os::WaitForSingleObject(event, 0), Os::WaitTimeout);
    Os::CloseHandle(event);
}

TEST(Event, ManualResetEventStaysSetUntilReset) {
    Os::ObjectHandle event = Os::CreateEvent(true, false);
    EXPECT_EQ(Os::WaitForSingleObject(event, 0), Os::WaitTimeout);
    ASSERT_TRUE(Os::SetEvent(event));
    EXPECT_EQ(Os::WaitForSingleObject(event, 0), Os::WaitObject0);
    EXPECT_EQ(Os::WaitForSingleObject(event, 0), Os::WaitObject0);
    ASSERT_TRUE(Os::ResetEvent(event));
    EXPECT_EQ(Os::WaitForSingleObject(event, 0), Os::WaitTimeout);
    Os::CloseHandle(event);
}

TEST(Event, SetFromAnotherThreadEndsAnInfiniteWait) {
    Os::ObjectHandle event = Os::CreateEvent(false, false);
    // It does not matter which thread comes first: an event set early stays set until the wait
    // takes it.
    std::thread setter([event] { Os::SetEvent(event); });
    EXPECT_EQ(Os::WaitForSingleObject(event, Os::Infinite), Os::WaitObject0);
    // The wait can end while the setter is still inside SetEvent, so the handle is closed only
    // after the join.
    setter.join();
    Os::CloseHandle(event);
}

TEST(Event, NullHandleWaitFailsWithInvalidHandle) {
    EXPECT_EQ(Os::WaitForSingleObject(nullptr, 0), Os::WaitFailed);
    EXPECT_EQ(Os::GetLastError(), Os::Error::InvalidHandle);
    EXPECT_FALSE(Os::SetEvent(nullptr));
    EXPECT_FALSE(Os::CloseHandle(nullptr));
}

TEST(Event, DuplicatedHandleKeepsTheObjectAliveAfterTheFirstClose) {
    Os::ObjectHandle event = Os::CreateEvent(true, true);
    Os::ObjectHandle second = Os::DuplicateHandle(event);
    Os::CloseHandle(event);
    EXPECT_EQ(Os::WaitForSingleObject(second, 0), Os::WaitObject0);
    Os::CloseHandle(second);
}

} // namespace
