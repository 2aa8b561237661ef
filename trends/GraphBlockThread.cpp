/*
 * Takes a graph block's samples on a thread of its own. Run repeats Cycle, which gets a time-out
 * from ComputeWait, waits for a command and either ends, has the block do an archive operation, or
 * goes on to TakeSample. Three values carry over between these steps: the tick remainder, the slot
 * of the last sample and the mark that a sample was taken on request.
 */
#include "trends/GraphBlockThread.h"

#include "gui/GuiCommands.h"
#include "platform/os/Clock.h"
#include "platform/os/KernelObject.h"
#include "platform/os/Tick.h"
#include "shell/ShutdownCommand.h"
#include "tags/TagValue.h"
#include "trends/GraphBlock.h"
#include "utility/MessageBox.h"

#include <exception>
#include <limits>

namespace {

constexpr std::int64_t kMinimumIntervalMs = 1000;
// Used for the wait, its clamp and the time stamp alike, so a change moves all three together.
constexpr std::int64_t kWakeAfterSecondMs = 50;
// The longest interval a wait can express: longer ones are clamped, never wrapped.
constexpr std::int64_t kLongestIntervalMs = std::numeric_limits<std::int32_t>::max() - kWakeAfterSecondMs;

// Called on the sampling thread, so the shutdown is posted to the GUI thread and not run here.
void ShutDownAfterFailure(const std::string& text)
{
    ShowMessageBox("Fatal Error", text, MessageBoxStyle::FatalApplication);
    PostGuiCommand(new GuiCallbackCommand([] { ShutdownCommand::Do(); }));
}

} // namespace

// The wait function keeps a reference to the block, which must therefore outlive this object.
GraphBlockThread::GraphBlockThread(GraphBlock& block)
    : m_block(block),
      m_wait([&block](std::uint32_t timeout) { return block.Queue().WaitPop(timeout); }),
      m_sleep([](std::uint32_t milliseconds) { SleepMs(milliseconds); })
{
}

std::string GraphBlockThread::FailureText(const std::string& what)
{
    if (what.empty()) {
        return "GraphBlock: Thread failed. Executing clean shutdown.";
    }
    return "GraphBlock: Thread failed ('" + what + "'). Executing clean shutdown.";
}

std::uint32_t GraphBlockThread::Run()
{
    try {
        while (Cycle()) {
        }
        return 0;
    } catch (const std::exception& error) {
        ShutDownAfterFailure(FailureText(error.what()));
    } catch (...) {
        ShutDownAfterFailure(FailureText({}));
    }
    return 1;
}

std::int64_t GraphBlockThread::SampleTimeNow()
{
    const std::int64_t now = Os::DeviceClock::Instance().NowUtcMilliseconds() + Os::FileTimeEpochOffsetSeconds * 1000;
    // Adding 50 ms before the cut forgives a slightly early wake-up: 12960 gives 13000, while
    // 12949 still gives 12000.
    return (now + kWakeAfterSecondMs) / 1000 * 1000;
}

std::uint32_t GraphBlockThread::ComputeWait()
{
    m_tickRemainder = 0;
    if (!m_block.IsRunning()) {
        return Os::Infinite;
    }
    std::int64_t interval = m_block.GetIntervalOperand().ToMilliseconds();
    if (interval < kMinimumIntervalMs) {
        if (TagValue* tag = m_block.GetIntervalOperand().GetTag()) {
            tag->SetFromUInt32(1);
        }
        interval = kMinimumIntervalMs;
    }
    interval = std::min(interval, kLongestIntervalMs);
    // With an interval of 1000 and a tick count of 12345 the remainder is 345 and the wait 705 ms,
    // ending at tick 13050. The shortest wait is 51 ms, so it is never 0.
    m_tickRemainder = static_cast<std::uint16_t>(GetMillisecondTicks() % 1000);
    return static_cast<std::uint32_t>(interval - m_tickRemainder + kWakeAfterSecondMs);
}

bool GraphBlockThread::Cycle()
{
    const std::uint32_t wait = ComputeWait();
    const std::uint32_t command = m_wait(wait);
    switch (static_cast<QueueCodes::GraphBlock>(command)) {
    case QueueCodes::GraphBlock::Quit: return false;
    case QueueCodes::GraphBlock::Timeout:
        if (wait == Os::Infinite) {
            return true;
        }
        // The wait was shortened by the remainder. After a requested sample that part is slept as
        // well, so the next scheduled one comes a full interval later: 705 + 345 = 1050 ms.
        if (m_sampledOnRequest) {
            m_sleep(m_tickRemainder);
            m_sampledOnRequest = false;
        }
        break;
    case QueueCodes::GraphBlock::Sample: break;
    case QueueCodes::GraphBlock::Archive: m_block.RunArchiveOperation(); return true;
    default: return true; // 4: wait again
    }
    // A remote block takes no samples here, but its archive operations have already been served
    // above.
    if (m_block.IsRemote()) {
        return true;
    }
    if (command == static_cast<std::uint32_t>(QueueCodes::GraphBlock::Sample)) {
        m_sampledOnRequest = true;
    }
    TakeSample();
    return true;
}

void GraphBlockThread::TakeSample()
{
    const std::uint32_t capacity = m_block.GetCapacity();
    std::uint32_t slot = 0;
    {
        m_block.LockBuffer(true);
        // Releases the buffer on the early return below and when a sampler throws.
        struct Unlock {
            GraphBlock& block;
            ~Unlock() { block.LockBuffer(false); }
        } unlock{m_block};
        const std::uint32_t count = m_block.GetSampleCount();
        const std::int64_t previous = m_block.GetTimeStamp(m_previousSlot);
        slot = m_block.GetWriteIndex();
        const std::int64_t stamp = SampleTimeNow();
        // Two samples never carry the same second.
        if (count != 0 && stamp == previous) {
            // Drops the sample whole: the ring, the previous slot and the countdown stay as they
            // are, and no graph is notified.
            return;
        }
        for (const auto& sampler : m_block.LiveSamplers()) {
            if (sampler) {
                sampler->Sample(slot);
            }
        }
        m_block.SetTimeStamp(slot, stamp);
        m_block.MarkSegment(slot);
        std::uint32_t newCount = count;
        // The count stops at capacity - 1, so the slot to be written next is never counted as a
        // sample.
        if (capacity > 0 && count < capacity - 1) {
            m_block.SetSampleCount(++newCount);
        }
        const std::uint32_t next = capacity == 0 ? 0 : (slot + 1) % capacity;
        m_block.SetWriteIndex(next);
        // Steps back from the write index by the count, around the ring's end if needed. With
        // capacity 4, slot 3 and 3 samples, next is 0 and the oldest is 0 + 4 - 3 = 1.
        const std::uint32_t oldest = next >= newCount ? next - newCount : next + capacity - newCount;
        m_block.SetOldestIndex(oldest);
        m_block.SaveSample(slot, stamp, newCount, oldest);
    }
    // From here on the buffer lock is free again.
    m_block.NotifyGraphsSampled();
    m_block.ClearSegmentStartFlag();
    m_block.CountDownAfterSample();
    m_previousSlot = slot;
}
