/*
 * Checks the millisecond counter and the stop watch, using overrides that shift the counter,
 * replace it with a fixed value or take the performance counter away. The overrides outlast the
 * call that sets them, so the tests that use them first create a scope object that puts the real
 * state back. Stop watch tests without an override run on the real counter and therefore compare
 * with bounds.
 */
#include "platform/os/StopWatch.h"
#include "platform/os/Tick.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(Tick, OffsetMakesTheCounterWrapAt2To32) {
    Os::TickOverrideScope restore;
    const uint32_t real = GetTickCountMs();
    // Put the counter 10 ms before its wrap; shortly after it reads a small number again.
    Os::SetTickOffset(0xFFFFFFF6u - real);
    // The offset was computed modulo 2^32, so real plus offset gives 0xFFFFFFF6 plus the time
    // passed since.
    const uint32_t beforeWrap = GetTickCountMs();
    EXPECT_GE(beforeWrap, 0xFFFFFFF6u);
    // 20 ms further on, 0xFFFFFFF6 + 20 wraps to 10.
    Os::SetTickOffset(0xFFFFFFF6u - real + 20u);
    const uint32_t afterWrap = GetTickCountMs();
    EXPECT_LT(afterWrap, 0x10000u) << "wrapped to a small value";
    // Unsigned differences stay right across the wrap.
    EXPECT_GE(afterWrap - beforeWrap, 20u);
    // The upper bound leaves a slow machine almost a minute between the two readings.
    EXPECT_LT(afterWrap - beforeWrap, 60000u);
}

TEST(Tick, FakeTickIsReturnedAndAdvancesWithWrap) {
    Os::TickOverrideScope restore;
    Os::SetFakeTick(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCountMs(), 0xFFFFFFF0u);
    EXPECT_EQ(GetMillisecondTicks(), 0xFFFFFFF0u);
    Os::AdvanceFakeTick(0x20);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the low 32 bits remain: 0x10.
    EXPECT_EQ(GetTickCountMs(), 0x10u);
}

TEST(Tick, ScopeRestoresTheRealTick) {
    {
        Os::TickOverrideScope restore;
        Os::SetFakeTick(5);
        Os::SetTickOffset(77);
    }
    EXPECT_EQ(Os::GetTickOffset(), 0u);
    uint64_t count = 0;
    EXPECT_TRUE(ReadPerformanceCounter(&count));
    EXPECT_NE(GetTickCountMs(), 5u);
}

TEST(StopWatch, ElapsedIsMinusOneWithoutACounter) {
    Os::TickOverrideScope restore;
    // Switched off before the watch is built, since the watch already holds its frequency when the
    // constructor is done.
    Os::SetPerformanceCounterAvailable(false);
    KTN::Utility::StopWatch watch;
    EXPECT_EQ(watch.frequency, 0u);
    EXPECT_EQ(watch.ElapsedMs(), -1.0);
    uint64_t count = 0;
    EXPECT_FALSE(ReadPerformanceCounter(&count));
}

TEST(StopWatch, StopAddsToTheTotalAndRestartClearsIt) {
    KTN::Utility::StopWatch watch;
    EXPECT_EQ(watch.frequency, 1000000000u);
    EXPECT_GE(watch.ElapsedMs(), 0.0);
    watch.Stop();
    EXPECT_GE(watch.last, watch.start);
    const uint64_t firstTotal = watch.total;
    EXPECT_EQ(firstTotal, watch.last - watch.start);
    // A second Stop without a restart may add to the total but must not reduce it.
    watch.Stop();
    EXPECT_GE(watch.total, firstTotal);
    watch.Restart();
    EXPECT_EQ(watch.total, 0u);
    EXPECT_EQ(watch.last, 0u);
    EXPECT_EQ(watch.frequency, 1000000000u);
}

TEST(StopWatch, LayoutIsFourConsecutiveCounts) {
    // Checked at compile time: four 8-byte counts without padding, hence the offsets 0, 8, 16 and
    // 24.
    static_assert(sizeof(KTN::Utility::StopWatch) == 4 * sizeof(uint64_t));
    static_assert(offsetof(KTN::Utility::StopWatch, start) == 0);
    static_assert(offsetof(KTN::Utility::StopWatch, last) == 8);
    static_assert(offsetof(KTN::Utility::StopWatch, total) == 16);
    static_assert(offsetof(KTN::Utility::StopWatch, frequency) == 24);
    SUCCEED();
}

} // namespace
