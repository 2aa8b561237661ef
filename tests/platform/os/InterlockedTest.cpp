/*
 * Pins down which value the interlocked calls return, and that increments from several threads add
 * up.
 */
#include "platform/os/Interlocked.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Interlocked, ResultsAreTheNewValueOrTheOldValueAsDocumented) {
    uint32_t word = 5;
    EXPECT_EQ(Os::InterlockedIncrement(word), 6u);
    EXPECT_EQ(Os::InterlockedDecrement(word), 5u);
    // Exchange and exchange-add return the old value, unlike increment and decrement: 5 comes back
    // while the word becomes 9, then 9 comes back while it becomes 12.
    EXPECT_EQ(Os::InterlockedExchange(word, 9u), 5u);
    EXPECT_EQ(Os::InterlockedExchangeAdd(word, 3u), 9u);
    EXPECT_EQ(Os::InterlockedCompareExchange(word, 1u, 7u), 12u) << "no match: unchanged";
    EXPECT_EQ(Os::InterlockedRead(word), 12u);
    EXPECT_EQ(Os::InterlockedCompareExchange(word, 1u, 12u), 12u);
    EXPECT_EQ(word, 1u);

    int32_t count = 0;
    EXPECT_EQ(Os::InterlockedDecrement(count), -1);
    uint32_t wraps = 0;
    // Unsigned zero wraps around to the largest value, where the signed count above gives -1.
    EXPECT_EQ(Os::InterlockedDecrement(wraps), 0xFFFFFFFFu);
}

TEST(Interlocked, ConcurrentIncrementsAreNotLost) {
    uint32_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&counter] {
            for (int i = 0; i < 10000; ++i) {
                Os::InterlockedIncrement(counter);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 4 threads times 10000 increments; a lost update would leave a smaller sum.
    EXPECT_EQ(counter, 40000u);
}

} // namespace
