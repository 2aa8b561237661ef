#pragma once
// The GUI thread's input model: the kit's input medium and the only message pump of the process.
// Each time the kit fetches an event the pump polls the shutdown request, runs a due script
// cycle, and unless input is suspended runs its 1 s / 5 s / 10 s housekeeping, the pending GUI
// requests and the posted calls; then it waits for at most one window message: waits of 51 ms
// and more block on the input timer (666), shorter ones sleep 10 ms (20-50 ms) and peek. A wait
// that ended without a message, or on a timer, runs one step of the background screen loading;
// while that step works the next wait is at most 10 ms. Pointer moves are thinned to one per
// 50 ms. Every event then passes the backlight (which swallows the input that wakes the display)
// and the gesture detector.

#include "gui/GestureDetector.h"
#include "gui/InputSuspension.h"
#include "gui/PumpPorts.h"
#include "platform/kit/CGUIInputWindows.h"

#include <cstdint>
#include <memory>
#include <optional>

class KitWindow;

namespace JX {

// The runtime window's queue as the pump's message source.
class KitWindowMessageSource : public MessageSourceAbs {
public:
    explicit KitWindowMessageSource(KitWindow& window) : m_window(window) {}
    bool HasWindowMessage() override;
    bool PeekAny(KitMsg& msg) override;
    bool SetWaitTimer(uint32_t periodMs) override;
    bool WaitMessage(KitMsg& msg) override;
    void RemovePointerMessages() override;
    void RemovePointerMessagesBefore(uint32_t before) override;
    void DispatchElsewhere(const KitMsg& msg) override;
    bool IsForWindow(const KitMsg& msg) const override { return msg.hwnd == nullptr || msg.hwnd == &m_window; }
    void EnableWindow(bool enabled) override;

private:
    KitWindow& m_window;
    uint32_t m_waitPeriod = 0;
};

class ModelGUI : public CGUIInputWindows, public InputSuspension {
public:
    struct Settings {
        // "Performance.PrefetchingAfterDataSync": no background loading before the start-up
        // synchronisation finished.
        bool prefetchAfterSync = false;
        GestureDetector::Times gestures;
    };

    // Registers itself as the kit's input medium when none is registered.
    ModelGUI(KitWindow* window, PumpHostAbs& host, GestureDetector::HostAbs& gestureHost, Settings settings,
             std::unique_ptr<MessageSourceAbs> source = {}, std::unique_ptr<PumpClock> clock = {});
    ~ModelGUI() override;
    ModelGUI(const ModelGUI&) = delete;
    ModelGUI& operator=(const ModelGUI&) = delete;

    std::unique_ptr<CGUIEvent> GetEvent(uint32_t idleMs) override;
    bool WaitForMessage(KitMsg& msg, uint32_t idleMs) override;
    std::unique_ptr<CGUIEvent> MakeEvent(const KitMsg& msg) override;

    void BeginInputSuspend() override;
    void EndInputSuspend() override;
    unsigned SuspensionCount() const { return m_suspensions; }
    uint32_t NextWait() const { return m_nextWait; }

    static constexpr uint32_t kInitialWaitMs = 100;
    static constexpr uint32_t kLoadingWaitMs = 10;
    static constexpr uint32_t kPeekLimitMs = 50;

private:
    bool FetchMessage(KitMsg& msg, uint32_t waitMs);
    bool PeekFetch(KitMsg& msg, uint32_t waitMs);
    void RunScriptCycleIfDue(uint32_t& idleMs);
    void RunHousekeeping();
    void AfterWait(bool fetched, const KitMsg& msg, uint32_t idleMs);
    bool ReadSyncLatch();
    bool ThrottlePointerMove(bool fetched, const KitMsg& msg);

    PumpHostAbs& m_host;
    std::unique_ptr<MessageSourceAbs> m_source;
    std::unique_ptr<PumpClock> m_clock;
    GestureDetector m_gestures;
    bool m_prefetchAfterSync;

    uint32_t m_lastScriptCycle = 0;
    uint32_t m_lastSecond = 0;
    uint32_t m_lastFiveSeconds = 0;
    uint32_t m_lastTenSeconds = 0;
    uint32_t m_syncLatch = 0;
    unsigned m_suspensions = 0;
    std::optional<uint32_t> m_suspendedAt;
    uint32_t m_nextWait = kInitialWaitMs;
    // The pause of a busy pass gives other threads their turn; before the first frame nothing
    // has been shown that an operator could wait for, so the first pass goes straight on.
    bool m_firstPass = true;
    std::optional<uint32_t> m_lastMouseMove;
};

} // namespace JX
