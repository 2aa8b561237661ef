/*
 * Pins down how the worker queues pass numbers from producer threads to one consumer. A push adds
 * to a list and signals a semaphore, and a pop waits on that semaphore before it takes the oldest
 * entry. The two can get out of step, through a wake-up without a message or a full semaphore
 * count, so several tests force such a state and check what the consumer then receives.
 */
#include "platform/os/Semaphore.h"
#include "utility/BlockingQueue.h"
#include "utility/Exceptions.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(BlockingQueue, QueuedMessagesComeFirstInFirstOutWithoutWaiting) {
    WorkerQueue queue;
    queue.Push(5);
    queue.Push(6);
    queue.Push(7);
    // A minute-long time-out would show if any of these waited.
    EXPECT_EQ(queue.WaitPop(60000), 5u);
    EXPECT_EQ(queue.WaitPop(60000), 6u);
    uint32_t message = 0;
    queue.Pop(message);
    EXPECT_EQ(message, 7u);
}

TEST(BlockingQueue, TimeOutYieldsEachInstancesOwnCode) {
    SplashQueue splash;
    EXPECT_EQ(splash.PopWait(0), QueueCodes::Splash::Timeout);
    LoadingAnimationQueue animation;
    EXPECT_EQ(animation.PopWait(0), QueueCodes::LoadingAnimation::Timeout);
    IdleTimerQueue idle;
    EXPECT_EQ(idle.PopWait(0), QueueCodes::IdleTimer::Timeout);
    CommandQueue graphBlockOrMover;
    EXPECT_EQ(graphBlockOrMover.WaitPop(0), static_cast<uint32_t>(QueueCodes::GraphBlock::Timeout));
    // One queue type is checked against the time-out codes of two workers, so both enumerators
    // have to keep the same value.
    EXPECT_EQ(graphBlockOrMover.WaitPop(1), static_cast<uint32_t>(QueueCodes::TouchMover::Timeout));
}

TEST(BlockingQueue, CodesOfTheWorkers) {
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::Splash::Stop), 2u);
    EXPECT_EQ(QueueCodes::SplashWaitMs, 500u);
    EXPECT_EQ(QueueCodes::LoadingAnimationWaitMs, 1000u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::IdleTimer::Stop), 1u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::IdleTimer::Restart), 3u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::IdleTimer::Arm), 4u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::GraphBlock::Quit), 1u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::GraphBlock::Sample), 3u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::GraphBlock::Recompute), 4u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::GraphBlock::Archive), 5u);
    EXPECT_EQ(QueueCodes::TouchMoverWaitMs, 3000u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::UserLogWriter::Quit), 1u);
    EXPECT_EQ(static_cast<uint32_t>(QueueCodes::UserLogWriter::Write), 2u);
}

TEST(BlockingQueue, WakeUpWithAnEmptyListYieldsZero) {
    WorkerQueue queue;
    // Signals without pushing, so the consumer wakes up to an empty list. The result is 0 and not
    // the time-out code, so a consumer has to be ready for a 0 that nobody pushed.
    Os::ReleaseSemaphore(queue.Handle(), 1);
    EXPECT_EQ(queue.WaitPop(60000), 0u);
    EXPECT_EQ(queue.PopFront(), 0u);
}

TEST(BlockingQueue, PushesBeyond256PendingWakeUpsAreStillDelivered) {
    WorkerQueue queue;
    for (uint32_t i = 1; i <= 300; ++i) {
        queue.Push(i);
    }
    // The count stops at 256 while the list holds 300, so 44 messages have no wake-up of their
    // own. A pop that used up one wake-up per message would wait out its minute at message 257.
    EXPECT_EQ(static_cast<Os::Semaphore*>(queue.Handle())->Count(), 256);
    for (uint32_t i = 1; i <= 300; ++i) {
        ASSERT_EQ(queue.WaitPop(60000), i);
    }
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(BlockingQueue, ConsumerWaitingWithoutTimeOutGetsTheNextPush) {
    WorkerQueue queue;
    uint32_t received = 0;
    // The consumer may start waiting before or after the push, and both orders have to deliver the
    // 2. The join puts its write to received before the check.
    std::thread consumer([&] { queue.Pop(received); });
    queue.Push(2);
    consumer.join();
    EXPECT_EQ(received, 2u);
}

TEST(BlockingQueue, ManyProducersOneConsumerLoseNothing) {
    WorkerQueue queue;
    constexpr uint32_t perProducer = 500;
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < 4; ++p) {
        producers.emplace_back([&queue] {
            for (uint32_t i = 0; i < perProducer; ++i) {
                queue.Push(3);
            }
        });
    }
    uint32_t received = 0;
    while (received < 4 * perProducer) {
        const uint32_t message = queue.WaitPop(60000);
        ASSERT_NE(message, WorkerQueue::TimeoutCommand);
        // Only the pushed 3s are counted, up to 4 * 500 = 2000, so a 0 from a wake-up with an
        // empty list would not spoil the total.
        if (message == 3) {
            ++received;
        }
    }
    for (auto& producer : producers) {
        producer.join();
    }
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(BlockingQueue, SemaphoreFailureIsASystemErrorWithCodeZero) {
    Os::FailNextSemaphoreCreations(1);
    try {
        WorkerQueue queue;
        FAIL() << "no exception";
    } catch (const KTN::Utility::SystemError& error) {
        EXPECT_EQ(error.errorCode, 0u);
    }
}

TEST(BlockingQueue, DestroyingWithPendingItemsDropsThem) {
    auto queue = std::make_unique<BlockingQueue<QueueCodes::GraphBlock, 2>>();
    queue->Push(QueueCodes::GraphBlock::Sample);
    queue->Push(QueueCodes::GraphBlock::Archive);
    EXPECT_EQ(queue->PendingCount(), 2u);
    queue.reset(); // the sanitizer build shows nothing leaks
}

} // namespace
