#pragma once
// The kit's input medium over a KitWindow: fetches one window message at a time, turns it into a
// kit event, and keeps the pointer state the runtime reads (left button held, last press, last
// click). One process-wide current medium receives the command handler's wake-ups.
//
// The runtime's input model derives from it and replaces WaitForMessage and MakeEvent; the base
// versions work on their own for tests and simple programs: a second press within 500 ms and
// 20 px becomes a double click, and a press held 1000 ms without moving becomes a long press.

#include "platform/kit/CGUIEvent.h"
#include "platform/kit/KitMessages.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CGUIInputWindows {
public:
    explicit CGUIInputWindows(KitWindow* window);

    // Virtual operations in this order: event fetch, wake-up, destructor, wait, translation.
    // Waits up to idleMs for one message; a message yields an event, or none after it went to its
    // window procedure; without a message a held press may become a long press.
    virtual std::unique_ptr<CGUIEvent> GetEvent(uint32_t idleMs);
    // Any thread: sets the input timer with period 0 so that a waiting GUI thread wakes at once.
    virtual void Wakeup();
    virtual ~CGUIInputWindows();
    virtual bool WaitForMessage(KitMsg& msg, uint32_t idleMs);
    virtual std::unique_ptr<CGUIEvent> MakeEvent(const KitMsg& msg);

    static CGUIInputWindows* GetCurrent() { return s_current.load(); }
    static void SetCurrent(CGUIInputWindows* input) { s_current.store(input); }

    KitWindow* GetWindow() const { return m_window; }
    void ClearLastClick() {
        LastClickValid = false;
        LastClickTime = 0;
    }
    uint32_t GetElapsedSinceLastPress() const;
    uint32_t GetTimerClockMs() const;

    // Pointer state the runtime reads and writes.
    bool LastClickValid = false;
    uint32_t LastClickTime = 0;
    int32_t LastClickX = 0;
    int32_t LastClickY = 0;
    bool LeftButtonDown = false;
    int32_t LastPressX = 0;
    int32_t LastPressY = 0;
    uint32_t LastPressTime = 0;

    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr uint32_t kLongPressMs = 1000;
    static constexpr int32_t kDoubleClickSlopPx = 20;
    static constexpr int32_t kLongPressSlopPx = 8;

protected:
    KitWindow* m_window;

private:
    uint32_t ModifierState() const;

    bool m_movedSincePress = false;
    bool m_shift = false;
    bool m_control = false;
    static std::atomic<CGUIInputWindows*> s_current;
};
