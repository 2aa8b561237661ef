/*
 * Fetches one message per pass for the kit and does the GUI thread's periodic work around it.
 * GetEvent has WaitForMessage poll for shut-down, run the script cycle, clock steps and
 * handed-over work that are due, and then fetch, waiting as long as an earlier pass decided. A
 * pass that brought no message, or just a timer's, may also load one step of a screen. What was
 * fetched can become an event, which the backlight may swallow and the gesture detector filters.
 * Suspension cuts the pass down to shut-down polling, the script cycle and a fetch.
 */
#include "gui/ModelGUI.h"

#include "platform/kit/CGUICommand.h"
#include "platform/kit/KitWindow.h"
#include "platform/os/Tick.h"

#include <algorithm>

namespace JX {

namespace {

bool IsPointerMessage(uint32_t message)
{
    return message >= KitMsgId::MouseFirst && message <= KitMsgId::MouseLast;
}

// A blocking fetch waits for the input timer; this bounds it in real time as well, in case the
// timer's clock stands still.
constexpr uint32_t kWaitSlackMs = 1000;

} // namespace

uint32_t SystemPumpClock::Now()
{
    return GetTickCountMs();
}

void SystemPumpClock::Sleep(uint32_t ms)
{
    SleepMs(ms);
}

bool KitWindowMessageSource::HasWindowMessage()
{
    KitMsg msg;
    return m_window.PeekMessage(msg, 0, 0, false);
}

bool KitWindowMessageSource::PeekAny(KitMsg& msg)
{
    return m_window.PeekMessage(msg, 0, 0, true);
}

bool KitWindowMessageSource::SetWaitTimer(uint32_t periodMs)
{
    // Kept for WaitMessage, whose own limit is this period plus the slack: 200 ms gives 1200.
    m_waitPeriod = periodMs;
    return m_window.SetTimer(KitMsgId::InputTimerId, periodMs);
}

bool KitWindowMessageSource::WaitMessage(KitMsg& msg)
{
    return m_window.GetMessage(msg, m_waitPeriod + kWaitSlackMs);
}

void KitWindowMessageSource::RemovePointerMessages()
{
    KitMsg msg;
    while (m_window.PeekMessage(msg, KitMsgId::MouseFirst, KitMsgId::MouseLast, true)) {
    }
}

void KitWindowMessageSource::RemovePointerMessagesBefore(uint32_t before)
{
    KitMsg msg;
    // Looks first and removes after, so that newer touches stay queued. The signed difference
    // survives a tick wrap: a message at 0xfffffffb against 5 gives -10 and goes.
    while (m_window.PeekMessage(msg, KitMsgId::MouseFirst, KitMsgId::MouseLast, false) &&
           static_cast<int32_t>(msg.time - before) <= 0) {
        m_window.PeekMessage(msg, KitMsgId::MouseFirst, KitMsgId::MouseLast, true);
    }
}

void KitWindowMessageSource::DispatchElsewhere(const KitMsg& msg)
{
    if (msg.hwnd != nullptr) {
        msg.hwnd->DispatchMessage(msg);
    }
}

void KitWindowMessageSource::EnableWindow(bool enabled)
{
    m_window.EnableWindow(enabled);
}

ModelGUI::ModelGUI(KitWindow* window, PumpHostAbs& host, GestureDetector::HostAbs& gestureHost, Settings settings,
                   std::unique_ptr<MessageSourceAbs> source, std::unique_ptr<PumpClock> clock)
    : CGUIInputWindows(window),
      m_host(host),
      m_source(source ? std::move(source) : std::make_unique<KitWindowMessageSource>(*window)),
      m_clock(clock ? std::move(clock) : std::make_unique<SystemPumpClock>()),
      m_gestures(*this, gestureHost, settings.gestures),
      m_prefetchAfterSync(settings.prefetchAfterSync)
{
    if (GetCurrent() == nullptr) {
        SetCurrent(this);
    }
}

ModelGUI::~ModelGUI() = default;

std::unique_ptr<CGUIEvent> ModelGUI::GetEvent(uint32_t idleMs)
{
    // The kit's own fetch, without its long press (the gesture detector makes the project's).
    std::unique_ptr<CGUIEvent> event;
    KitMsg msg;
    if (WaitForMessage(msg, idleMs)) {
        event = MakeEvent(msg);
        if (!event && msg.hwnd != nullptr) {
            msg.hwnd->DispatchMessage(msg);
        }
    }
    if (event && m_host.BacklightSwallowsInput()) {
        event.reset();
    }
    return m_gestures.Filter(std::move(event));
}

std::unique_ptr<CGUIEvent> ModelGUI::MakeEvent(const KitMsg& msg)
{
    if (msg.message == KitMsgId::LButtonDown) {
        // The kit never reports a double click of its own.
        ClearLastClick();
    }
    return CGUIInputWindows::MakeEvent(msg);
}

bool ModelGUI::WaitForMessage(KitMsg& msg, uint32_t idleMs)
{
    m_host.PollShutdownRequest();
    // Keeps a pump that is asked for short waits from spinning while nothing is queued; the first
    // pass goes straight through.
    if (idleMs <= 49 && !m_firstPass && !m_source->HasWindowMessage()) {
        m_clock->Sleep(1);
    }
    m_firstPass = false;
    RunScriptCycleIfDue(idleMs);
    // Clock steps, handed-over work and screen loading rest while suspended, and m_nextWait keeps
    // its value for the first pass afterwards.
    if (m_suspensions != 0) {
        m_source->RemovePointerMessages();
        return FetchMessage(msg, idleMs);
    }
    RunHousekeeping();
    const bool moreWork = m_host.RunHandedOverWork();
    // Work just handed over may have queued kit commands: their frame step must not wait; nor
    // must posted calls left for the next pass.
    const uint32_t wait = moreWork || CGUICommandHandler::GetInstance().HasPendingCommands() ? 0 : m_nextWait;
    const bool fetched = FetchMessage(msg, wait);
    AfterWait(fetched, msg, idleMs);
    return ThrottlePointerMove(fetched, msg);
}

void ModelGUI::RunScriptCycleIfDue(uint32_t& idleMs)
{
    const uint32_t cycle = m_host.ScriptCycleMs();
    if (m_clock->Now() - m_lastScriptCycle >= cycle) {
        m_host.RunScriptCycle();
        // Read again after the script, so that a full cycle lies between its end and the next
        // start: a 30 ms run with a cycle of 100 starts again after 130 ms at the earliest.
        m_lastScriptCycle = m_clock->Now();
    }
    idleMs = std::min(idleMs, cycle);
}

void ModelGUI::RunHousekeeping()
{
    const uint32_t now = m_clock->Now();
    const uint32_t elapsed = now - m_lastSecond;
    if (elapsed >= 1000) {
        // Keeps to the one-second grid: from 10000, a pass at 12300 runs one step, sets 12000 and
        // is due again at 13000. Missed seconds are not made up.
        m_lastSecond = now - (elapsed % 1000);
        m_host.OneSecondStep();
        if (now - m_lastFiveSeconds >= 5000) {
            m_lastFiveSeconds = now;
            m_host.FiveSecondStep();
        }
    }
    if (now - m_lastTenSeconds >= 10000) {
        m_lastTenSeconds = now;
        m_host.TenSecondStep();
    }
}

void ModelGUI::AfterWait(bool fetched, const KitMsg& msg, uint32_t idleMs)
{
    if (fetched && msg.message != KitMsgId::Timer) {
        return;
    }
    // Read before the prefetch test, because this reading is also what raises the synchronised
    // event.
    const bool synchronised = ReadSyncLatch();
    if (m_prefetchAfterSync && !synchronised) {
        m_nextWait = idleMs;
        return;
    }
    m_nextWait = m_host.ProcessLoadQueue() ? kLoadingWaitMs : idleMs;
}

bool ModelGUI::ReadSyncLatch()
{
    if (m_syncLatch == 0) {
        // Once non-zero, the state is not read again, so OnSynchronised is called once even if the
        // host's state changes later.
        m_syncLatch = m_host.ReadSyncState();
        if (m_syncLatch != 0) {
            m_host.OnSynchronised();
        }
    }
    return m_syncLatch != 0;
}

bool ModelGUI::FetchMessage(KitMsg& msg, uint32_t waitMs)
{
    if (waitMs <= kPeekLimitMs || !m_source->SetWaitTimer(waitMs)) {
        return PeekFetch(msg, waitMs);
    }
    if (!m_source->WaitMessage(msg)) {
        return PeekFetch(msg, 0);
    }
    // A touch for another window goes there at once and counts as nothing fetched, so no event is
    // made of it here.
    if (!m_source->IsForWindow(msg) && IsPointerMessage(msg.message)) {
        m_source->DispatchElsewhere(msg);
        return false;
    }
    return true;
}

bool ModelGUI::PeekFetch(KitMsg& msg, uint32_t waitMs)
{
    if (waitMs >= 20) {
        m_clock->Sleep(10);
    }
    return m_source->PeekAny(msg);
}

bool ModelGUI::ThrottlePointerMove(bool fetched, const KitMsg& msg)
{
    if (!fetched) {
        return false;
    }
    if (msg.message == KitMsgId::MouseMove) {
        const uint32_t now = m_clock->Now();
        // A move within 49 ms of the last accepted one is dropped: after one at 1000, a move at
        // 1040 is lost and one at 1050 passes. Dropped moves do not extend the span.
        if (m_lastMouseMove && now - *m_lastMouseMove <= 49) {
            m_clock->Sleep(25);
            return false;
        }
        m_lastMouseMove = now;
        return true;
    }
    if (msg.message > KitMsgId::MouseMove && msg.message <= KitMsgId::MouseLast) {
        // After such a pointer message the next move passes at once, whatever the time.
        m_lastMouseMove.reset();
    }
    return true;
}

void ModelGUI::BeginInputSuspend()
{
    if (m_suspensions == 0) {
        m_suspendedAt = m_clock->Now();
    }
    ++m_suspensions;
    m_source->EnableWindow(false);
}

void ModelGUI::EndInputSuspend()
{
    if (m_suspensions == 0) {
        return;
    }
    m_source->EnableWindow(true);
    // Only the end of the outermost suspension drops queued touches; inner ends lower the count
    // and pair their EnableWindow call.
    if (m_suspensions == 1 && m_suspendedAt) {
        m_source->RemovePointerMessagesBefore(m_clock->Now());
        m_suspendedAt.reset();
    }
    --m_suspensions;
}

} // namespace JX
