/*
 * Runs the message pump in simulated time, so that a test decides when each message is due and no
 * real waiting happens. The test queues messages with their ticks; the pump takes them through
 * PeekAny while it is busy or through WaitMessage when it blocks. A sleep or a wait moves the tick
 * on, which makes later messages available. The fakes hold references to the log, so it has to
 * outlive them, and the order of its entries is what a test compares.
 */
#pragma once
// The message pump on the fake tick: a message source whose messages arrive at given ticks and
// whose blocking waits end on the input timer, a clock whose sleeps move the tick, and a host
// that records the work the pump runs. All three write one shared log.

#include "gui/GestureDetector.h"
#include "gui/PumpPorts.h"
#include "platform/os/Tick.h"

#include <deque>
#include <string>
#include <vector>

namespace GuiTest {

using Log = std::vector<std::string>;

class FakeClock : public JX::PumpClock {
public:
    explicit FakeClock(Log& log) : m_log(log) {}
    uint32_t Now() override { return GetTickCountMs(); }
    void Sleep(uint32_t ms) override
    {
        m_log.push_back("sleep " + std::to_string(ms));
        Os::AdvanceFakeTick(ms);
    }

private:
    Log& m_log;
};

class FakeSource : public JX::MessageSourceAbs {
public:
    explicit FakeSource(Log& log) : m_log(log) {}

    // A message of the runtime window that arrives at `tick`.
    void Arrive(uint32_t tick, uint32_t message, intptr_t lParam = 0, uintptr_t wParam = 0)
    {
        KitMsg msg;
        msg.message = message;
        msg.lParam = lParam;
        msg.wParam = wParam;
        msg.time = tick;
        // Appended without sorting. WaitMessage looks at the front alone, so arrivals have to be
        // queued in ascending tick order.
        m_messages.push_back(msg);
    }

    // Leaves no log entry, unlike PeekAny, so the log shows attempts to take a message and not
    // mere queries.
    bool HasWindowMessage() override { return Available() != m_messages.end(); }
    bool PeekAny(KitMsg& msg) override
    {
        m_log.push_back("peek");
        const auto it = Available();
        if (it == m_messages.end()) {
            return false;
        }
        msg = *it;
        m_messages.erase(it);
        return true;
    }
    bool SetWaitTimer(uint32_t periodMs) override
    {
        m_log.push_back("block " + std::to_string(periodMs));
        // An absolute tick: a period of 50 set at tick 1000 ends the wait at 1050, however late
        // WaitMessage is called.
        m_deadline = GetTickCountMs() + periodMs;
        return true;
    }
    // The first message due before the timer ends the wait at its tick; else the timer does.
    bool WaitMessage(KitMsg& msg) override
    {
        // The signed difference keeps the order right when the tick wraps: time 0xFFFFFFF0 against
        // deadline 5 gives -21, so the message is due first. On a tie the message wins over the
        // timer.
        if (!m_messages.empty() && static_cast<int32_t>(m_messages.front().time - m_deadline) <= 0) {
            msg = m_messages.front();
            m_messages.pop_front();
            MoveTo(msg.time);
            return true;
        }
        MoveTo(m_deadline);
        msg = KitMsg{};
        msg.message = KitMsgId::Timer;
        msg.wParam = KitMsgId::InputTimerId;
        msg.time = m_deadline;
        return true;
    }
    void RemovePointerMessages() override
    {
        RemovePointerMessagesBefore(GetTickCountMs());
    }
    void RemovePointerMessagesBefore(uint32_t before) override
    {
        for (auto it = m_messages.begin(); it != m_messages.end();) {
            const bool pointer = it->message >= KitMsgId::MouseFirst && it->message <= KitMsgId::MouseLast;
            // The limit is inclusive: a pointer message stamped exactly `before` is dropped too.
            // Other messages keep their place in the queue.
            if (pointer && static_cast<int32_t>(it->time - before) <= 0) {
                m_log.push_back("drop " + std::to_string(it->message));
                it = m_messages.erase(it);
            } else {
                ++it;
            }
        }
    }
    void DispatchElsewhere(const KitMsg&) override {}
    bool IsForWindow(const KitMsg&) const override { return true; }
    void EnableWindow(bool enabled) override { m_log.push_back(enabled ? "enable" : "disable"); }

    size_t Queued() const { return m_messages.size(); }

private:
    std::deque<KitMsg>::iterator Available()
    {
        const uint32_t now = GetTickCountMs();
        for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
            // A message still in the future is passed over and not a reason to stop, so a due
            // message behind it is found.
            if (static_cast<int32_t>(it->time - now) <= 0) {
                return it;
            }
        }
        return m_messages.end();
    }
    static void MoveTo(uint32_t tick)
    {
        // Moves forwards only. A message that was already late when the wait began must not turn
        // the clock back.
        if (static_cast<int32_t>(tick - GetTickCountMs()) > 0) {
            Os::SetFakeTick(tick);
        }
    }

    Log& m_log;
    std::deque<KitMsg> m_messages;
    uint32_t m_deadline = 0;
};

class FakeHost : public JX::PumpHostAbs, public JX::GestureDetector::HostAbs {
public:
    explicit FakeHost(Log& log) : m_log(log) {}

    void PollShutdownRequest() override { ++shutdownPolls; }
    uint32_t ScriptCycleMs() override { return scriptCycleMs; }
    void RunScriptCycle() override { ++scriptCycles; }
    void OneSecondStep() override { m_log.push_back("1s"); }
    void FiveSecondStep() override { m_log.push_back("5s"); }
    void TenSecondStep() override { m_log.push_back("10s"); }
    bool RunHandedOverWork() override
    {
        // Logged at each call, whatever the answer. The answer stays true until the test clears
        // moreWork.
        m_log.push_back("work");
        return moreWork;
    }
    uint32_t ReadSyncState() override { return syncState; }
    void OnSynchronised() override { m_log.push_back("synchronised"); }
    bool ProcessLoadQueue() override
    {
        m_log.push_back("load");
        // With loadSteps at 2 the calls answer true, true, false, and the log gets three "load"
        // entries.
        if (loadSteps > 0) {
            --loadSteps;
            return true;
        }
        return false;
    }
    // Answers true once per switch-off: the assignment clears the flag and yields false, which the
    // negation turns into true. The next call finds the flag clear and answers false.
    bool BacklightSwallowsInput() override { return backlightOff && !(backlightOff = false); }

    void SetTouchPosition(int32_t x, int32_t y) override { positions.emplace_back(x, y); }
    void UserActivity() override { ++activity; }

    uint32_t scriptCycleMs = 100000;
    uint32_t syncState = 0;
    int loadSteps = 0;
    bool moreWork = false;
    bool backlightOff = false;
    int shutdownPolls = 0;
    int scriptCycles = 0;
    int activity = 0;
    std::vector<std::pair<int32_t, int32_t>> positions;

private:
    Log& m_log;
};

} // namespace GuiTest
