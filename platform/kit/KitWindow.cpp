/*
 * Joins native input, posted messages and timers into one queue and hands the results to the
 * window's owner. Input enters through QueueInput, other threads through PostMessage and SetTimer;
 * GetMessage alternates between looking and waiting, and DispatchMessage delivers what it fetched.
 * The back-end supplies the pumping, waiting and waking.
 */
#include "platform/kit/KitWindow.h"

#include "platform/kit/KitClock.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace {

bool IsInputMessage(uint32_t message) {
    return (message >= KitMsgId::MouseFirst && message <= KitMsgId::MouseLast) ||
           (message >= KitMsgId::KeyDown && message <= KitMsgId::Char);
}

} // namespace

bool KitWindow::PeekMessage(KitMsg& msg, uint32_t first, uint32_t last, bool remove) {
    PumpNativeInput();
    return m_queue.Peek(msg, first, last, remove);
}

bool KitWindow::GetMessage(KitMsg& msg, uint32_t timeoutMs) {
    // Timers run on the kit clock; the wait itself is also bounded in real time, so that a clock
    // that does not move (a fake tick) cannot keep the caller here.
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const uint32_t start = KitClock::NowMs();
    for (;;) {
        if (PeekMessage(msg, 0, 0, true)) {
            return true;
        }
        const uint32_t elapsed = KitClock::NowMs() - start;
        const auto realLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  realDeadline - std::chrono::steady_clock::now())
                                  .count();
        // Tested after the first look, so a timeout of 0 still fetches a message that is ready.
        // Past this point realLeft is positive, which the unsigned cast below needs.
        if (elapsed >= timeoutMs || realLeft <= 0) {
            return false;
        }
        uint32_t wait = std::min<uint32_t>(timeoutMs - elapsed, static_cast<uint32_t>(realLeft));
        const int64_t timer = m_queue.MsUntilNextTimer();
        // Sleeps no longer than to the next timer: with 500 ms left and a timer due in 40, it
        // waits 40 and the next look fetches the Timer message. The minimum of 1 ms avoids a zero
        // wait for a timer that became due since the last look.
        if (timer >= 0 && timer < wait) {
            wait = static_cast<uint32_t>(std::max<int64_t>(timer, 1));
        }
        if (!WaitNativeInput(wait)) {
            return PeekMessage(msg, 0, 0, true);
        }
    }
}

void KitWindow::DispatchMessage(const KitMsg& msg) {
    // A Timer message without a procedure falls through to the window procedure.
    if (msg.message == KitMsgId::Timer && m_queue.RunTimerProc(msg)) {
        return;
    }
    if (m_windowProc) {
        m_windowProc(msg);
    }
}

void KitWindow::Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    KitMsg msg;
    msg.hwnd = this;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = KitClock::NowMs();
    msg.ptX = m_lastX.load();
    msg.ptY = m_lastY.load();
    m_queue.Post(msg);
}

void KitWindow::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Enqueue(message, wParam, lParam);
    // Waking comes after queueing; the other way round, the waiter could look, find nothing and go
    // back to sleep.
    WakeNativeWait();
}

void KitWindow::QueueInput(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Only pointer and key messages are dropped; others, such as Close, still pass while the
    // window is disabled.
    if (IsInputMessage(message) && !m_enabled.load()) {
        return;
    }
    // The position is stored before Enqueue stamps it, so a pointer message carries its own place
    // and later messages carry the last one known. A wheel message leaves it unchanged.
    if (message >= KitMsgId::MouseFirst && message <= KitMsgId::MouseLast && message != KitMsgId::MouseWheel) {
        m_lastX.store(KitMsgId::PointX(lParam));
        m_lastY.store(KitMsgId::PointY(lParam));
    }
    Enqueue(message, wParam, lParam);
}

bool KitWindow::SetTimer(uint32_t id, uint32_t periodMs, KitMessageQueue::TimerProc proc) {
    m_queue.SetTimer(this, id, periodMs, std::move(proc));
    // A waiter already asleep computed its wait without this timer, so it is woken to work it out
    // again.
    WakeNativeWait();
    return true;
}

bool KitWindow::KillTimer(uint32_t id) { return m_queue.KillTimer(id); }

uint32_t KitWindow::RegisterWindowMessage(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, uint32_t, std::less<>> ids;
    std::lock_guard lock(mutex);
    auto it = ids.find(name);
    if (it != ids.end()) {
        return it->second;
    }
    // Entries are never removed, so the map's size is the next free offset: the first name gets
    // 0xC000, the second 0xC001.
    const uint32_t id = KitMsgId::RegisteredFirst + static_cast<uint32_t>(ids.size());
    ids.emplace(std::string(name), id);
    return id;
}

void KitWindow::SetPreparedFrame(std::future<PixelMemory> frame, int32_t width, int32_t height) {
    m_preparedFrame = std::move(frame);
    m_preparedWidth = width;
    m_preparedHeight = height;
}

PixelMemory KitWindow::TakeFrameMemory(int32_t width, int32_t height) {
    // A request of another size leaves the prepared frame in place for a later one that matches.
    if (!m_preparedFrame.valid() || width != m_preparedWidth || height != m_preparedHeight) {
        return {};
    }
    try {
        // Blocks until the memory is ready, or rethrows what its preparation threw. It also
        // invalidates the future, so the next call returns nothing.
        return m_preparedFrame.get();
    } catch (const std::bad_alloc&) {
        // The screen then asks for its memory itself, and says so when it cannot have it.
        return {};
    }
}
