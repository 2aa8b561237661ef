/*
 * Checks how device events reach registered callbacks and the touch status word. Touch calls or
 * RaiseEvent produce events, the device's own thread delivers them, and the callbacks record what
 * they saw in a Seen object. Because delivery is asynchronous, a test calls WaitForEvents before
 * it looks at the outcome. The event sink and the fake device are shared by all tests, so the
 * fixture disconnects the one and resets the other.
 */
#include "platform/hwservices/FakeDevice.h"
#include "platform/hwservices/HwApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using HwApi::Fault;
using HwApi::FakeDevice;
using HwApi::Operation;

// What a callback saw: the value it was registered for, the status word it read, and whether
// it ran on the device's event thread.
struct Seen {
    // Callbacks write from the event thread while the test body owns the object, so the vectors
    // need a lock.
    std::mutex lock;
    std::vector<int32_t> values;
    std::vector<uint16_t> statuses;
    bool allOnEventThread = true;

    void Record(int32_t value) {
        uint16_t status = 0;
        // The status is read before the lock is taken, so no call into HwApi is made while holding
        // it.
        HwApi::ReadTouchStatus(&status);
        const bool onEventThread = FakeDevice::IsEventThread();
        std::lock_guard<std::mutex> guard(lock);
        values.push_back(value);
        statuses.push_back(status);
        allOnEventThread = allOnEventThread && onEventThread;
    }
};

// A callback receives only its context, not the event value, so the value is built into the
// function. Each value thus has a function of its own, which registration by function relies on.
template <int32_t Value>
void Record(void* context) {
    static_cast<Seen*>(context)->Record(Value);
}

class HwApiEventsTest : public ::testing::Test {
protected:
    void SetUp() override { FakeDevice::Reset(); }
    void TearDown() override {
        // The Seen objects are locals of the test body and are already gone here, so a test with
        // callbacks has to let its events finish before its body ends.
        HwApi::DisconnectEvents();
        FakeDevice::Reset();
    }

    // Needs no ConnectEvents beforehand: reading the status connects a sink when there is none.
    static uint16_t Status() {
        uint16_t status = 0;
        EXPECT_EQ(HwApi::ReadTouchStatus(&status), HwApi::HWAPI_Success);
        return status;
    }
};

TEST_F(HwApiEventsTest, TouchCallsRaiseTheirEventsOnTheDeviceThread) {
    // Both disables and the lock report 8, because the touch stays disabled while the lock is only
    // remembered. The first enable leaves one disable and reports nothing, the second uncovers the
    // lock and reports 32, and the unlock reports 16.
    Seen seen;
    ASSERT_EQ(HwApi::RegisterEventCallback(8, Record<8>, &seen), HwApi::HWAPI_Success);
    ASSERT_EQ(HwApi::RegisterEventCallback(16, Record<16>, &seen), HwApi::HWAPI_Success);
    ASSERT_EQ(HwApi::RegisterEventCallback(32, Record<32>, &seen), HwApi::HWAPI_Success);

    // The device nests disables and keeps a lock until the operator ends it at the device.
    ASSERT_EQ(HwApi::DisableTouch(), HwApi::HWAPI_Success);
    ASSERT_EQ(HwApi::DisableTouch(), HwApi::HWAPI_Success);
    EXPECT_TRUE(FakeDevice::IsTouchInputBlocked());
    ASSERT_EQ(HwApi::LockTouch(), HwApi::HWAPI_Success); // still disabled
    ASSERT_EQ(HwApi::EnableTouch(), HwApi::HWAPI_Success); // one disable left: nothing reported
    EXPECT_EQ(FakeDevice::GetTouchState(), HwApi::TouchState::Disabled);
    ASSERT_EQ(HwApi::EnableTouch(), HwApi::HWAPI_Success);
    EXPECT_EQ(FakeDevice::GetTouchState(), HwApi::TouchState::Locked);
    EXPECT_TRUE(FakeDevice::IsTouchInputBlocked());
    FakeDevice::UnlockTouch();
    EXPECT_FALSE(FakeDevice::IsTouchInputBlocked());
    ASSERT_TRUE(FakeDevice::WaitForEvents());

    std::lock_guard<std::mutex> guard(seen.lock);
    EXPECT_EQ(seen.values, (std::vector<int32_t>{8, 8, 8, 32, 16}));
    // The status word is updated before the callback runs, so each callback already reads its own
    // event in it.
    EXPECT_EQ(seen.statuses, (std::vector<uint16_t>{1 | 8, 1 | 8, 1 | 8, 1 | 32, 1 | 16})); // the word first
    EXPECT_TRUE(seen.allOnEventThread);
}

TEST_F(HwApiEventsTest, AnEventReplacesOnlyItsOwnGroup) {
    EXPECT_EQ(Status(), 1 | 16); // a new sink starts from the device's state
    // The word holds one value from each of two groups: 1, 2, 4, 128 and 8, 16, 32, 64. Starting
    // at 1 | 16, event 2 replaces the 1 and gives 2 | 16, then 32 replaces the 16 and gives 2 |
    // 32. Event 7 is taken as a value, not as the bits 1, 2 and 4.
    const struct {
        int32_t value;
        uint16_t status;
    } steps[] = {{2, 2 | 16}, {32, 2 | 32}, {128, 128 | 32}, {64, 128 | 64}, {4, 4 | 64}, {1, 1 | 64}, {8, 1 | 8},
                 {7, 1 | 8}}; // 7 belongs to no group and changes nothing
    for (const auto& step : steps) {
        FakeDevice::RaiseEvent(step.value);
        ASSERT_TRUE(FakeDevice::WaitForEvents());
        EXPECT_EQ(Status(), step.status) << step.value;
    }
}

TEST_F(HwApiEventsTest, ANewSinkStartsFromTheDeviceState) {
    ASSERT_EQ(HwApi::DisableTouch(), HwApi::HWAPI_Success);
    ASSERT_TRUE(FakeDevice::WaitForEvents());
    HwApi::DisconnectEvents();
    // This sink was connected after the disable event had passed, so the 8 can only come from the
    // device's present state.
    EXPECT_EQ(Status(), 1 | 8);
}

// An entry is identified by event value and function; the context plays no part. Registering the
// same pair again succeeds but keeps the first context, so `second` sees nothing and `first` is
// called once. Removal needs both value and function to match.
TEST_F(HwApiEventsTest, RegistrationIsByFunction) {
    Seen first;
    Seen second;
    ASSERT_EQ(HwApi::RegisterEventCallback(2, Record<2>, &first), HwApi::HWAPI_Success);
    ASSERT_EQ(HwApi::RegisterEventCallback(2, Record<2>, &second), HwApi::HWAPI_Success); // kept once
    FakeDevice::RaiseEvent(2);
    ASSERT_TRUE(FakeDevice::WaitForEvents());
    EXPECT_EQ(first.values.size(), 1u);
    EXPECT_TRUE(second.values.empty());

    EXPECT_EQ(HwApi::RegisterEventCallback(2, nullptr, &first), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::UnregisterEventCallback(2, nullptr), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::UnregisterEventCallback(4, Record<4>), HwApi::HWAPI_InvalidArgument); // no entry
    EXPECT_EQ(HwApi::UnregisterEventCallback(2, Record<4>), HwApi::HWAPI_InvalidArgument); // not there
    EXPECT_EQ(HwApi::UnregisterEventCallback(2, Record<2>), HwApi::HWAPI_Success);
    EXPECT_EQ(HwApi::UnregisterEventCallback(2, Record<2>), HwApi::HWAPI_InvalidArgument);
    FakeDevice::RaiseEvent(2);
    ASSERT_TRUE(FakeDevice::WaitForEvents());
    EXPECT_EQ(first.values.size(), 1u);

    FakeDevice::SetFault(Operation::RegisterEventCallback, Fault::OutOfMemory);
    EXPECT_EQ(HwApi::RegisterEventCallback(2, Record<2>, &first), HwApi::HWAPI_Failure);
}

TEST_F(HwApiEventsTest, WithoutEventsTheSinkCallsAnswerNotSupported) {
    FakeDevice::SetFault(Operation::ConnectEvents, Fault::NoService);
    uint16_t status = 0;
    Seen seen;
    EXPECT_EQ(HwApi::ConnectEvents(), HwApi::HWAPI_NotSupported);
    EXPECT_EQ(HwApi::ReadTouchStatus(&status), HwApi::HWAPI_NotSupported);
    // The null check comes before the attempt to connect, so it wins even when events are
    // unavailable.
    EXPECT_EQ(HwApi::ReadTouchStatus(nullptr), HwApi::HWAPI_InvalidArgument);
    EXPECT_EQ(HwApi::RegisterEventCallback(1, Record<1>, &seen), HwApi::HWAPI_NotSupported);
    EXPECT_EQ(HwApi::UnregisterEventCallback(1, Record<1>), HwApi::HWAPI_NotSupported);
    EXPECT_EQ(HwApi::DisconnectEvents(), HwApi::HWAPI_Success);
}

TEST_F(HwApiEventsTest, NoCallbackRunsAfterDisconnect) {
    Seen seen;
    ASSERT_EQ(HwApi::RegisterEventCallback(16, Record<16>, &seen), HwApi::HWAPI_Success);
    EXPECT_EQ(HwApi::DisconnectEvents(), HwApi::HWAPI_Success);
    ASSERT_EQ(HwApi::EnableTouch(), HwApi::HWAPI_Success);
    // Waiting first gives a late delivery the chance to show up; without it the empty list would
    // prove nothing.
    ASSERT_TRUE(FakeDevice::WaitForEvents());
    EXPECT_TRUE(seen.values.empty());
}

TEST_F(HwApiEventsTest, UnlockAtTheDeviceEnablesTheTouch) {
    Seen seen;
    ASSERT_EQ(HwApi::RegisterEventCallback(16, Record<16>, &seen), HwApi::HWAPI_Success);
    ASSERT_EQ(HwApi::LockTouch(), HwApi::HWAPI_Success);
    EXPECT_EQ(FakeDevice::GetTouchState(), HwApi::TouchState::Locked);
    FakeDevice::UnlockTouch();
    ASSERT_TRUE(FakeDevice::WaitForEvents());
    EXPECT_EQ(FakeDevice::GetTouchState(), HwApi::TouchState::Enabled);
    // The lock raised an event too, but a callback hears only the value it was registered for.
    EXPECT_EQ(seen.values, std::vector<int32_t>{16});
}

} // namespace
