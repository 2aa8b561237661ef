#pragma once
// The sampling loop of a graph block's thread. It waits on the block's command queue until 50 ms
// past the tick second that completes the interval (at least 1 s), then samples every tag, stamps
// the sample with the time cut to its second and advances the ring. Commands: 1 quit, 2 time-out
// (a scheduled sample), 3 sample now (recording started), 4 wait again (recording stopped),
// 5 archive operation. No exception leaves the loop: any failure shows the "Fatal Error" box and
// shuts the runtime down in order, on the GUI thread.

#include <cstdint>
#include <functional>
#include <string>

class GraphBlock;

class GraphBlockThread {
public:
    using WaitFunction = std::function<std::uint32_t(std::uint32_t timeoutMs)>;
    using SleepFunction = std::function<void(std::uint32_t milliseconds)>;

    // Waits on the block's queue and sleeps with SleepMs unless told otherwise (tests).
    explicit GraphBlockThread(GraphBlock& block);
    void SetWait(WaitFunction wait) { m_wait = std::move(wait); }
    void SetSleep(SleepFunction sleep) { m_sleep = std::move(sleep); }

    // The loop; returns 0 after command 1 and 1 after a failure.
    std::uint32_t Run();
    // One pass (wait, command, perhaps a sample); false when the thread must return.
    bool Cycle();
    // Step 1: the time-out of the next wait in ms, Os::Infinite while the block is stopped.
    std::uint32_t ComputeWait();
    std::uint16_t TickRemainder() const { return m_tickRemainder; }

    // The time stamp of a sample taken now: ms since 1601-01-01 UTC, cut to its second.
    static std::int64_t SampleTimeNow();
    // The text of the fatal box for an exception's text (empty: none).
    static std::string FailureText(const std::string& what);

private:
    void TakeSample();

    GraphBlock& m_block;
    WaitFunction m_wait;
    SleepFunction m_sleep;
    std::uint16_t m_tickRemainder = 0;
    std::uint32_t m_previousSlot = 0;
    bool m_sampledOnRequest = false;
};
