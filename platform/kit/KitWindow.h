#pragma once
// A window as the kit sees it: a size, a place to show finished pixels, and a message queue fed
// with native input (touch as left button, keys, close) by the display back-end and with posted
// messages and timers from any thread. The display back-ends (platform/display) implement the
// native parts; the kit's input medium and graphics wrapper take a KitWindow* as their
// "window handle".

#include "platform/kit/KitMessageQueue.h"
#include "platform/kit/KitMessages.h"
#include "platform/kit/eGML/PixelMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string_view>

struct KitPixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// One finished frame: 32-bit pixels, premultiplied ARGB in native byte order (B, G, R, A bytes).
struct KitFrame {
    const uint8_t* pixels = nullptr;
    int32_t stride = 0; // bytes per row
    int32_t width = 0;
    int32_t height = 0;
};

class KitWindow {
public:
    using WindowProc = std::function<void(const KitMsg& msg)>;

    KitWindow() = default;
    virtual ~KitWindow() = default;
    KitWindow(const KitWindow&) = delete;
    KitWindow& operator=(const KitWindow&) = delete;

    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Copies the given parts of the frame to the screen (GUI thread).
    virtual void Present(const KitFrame& frame, const KitPixelRect* rects, size_t count) = 0;
    // The memory of a screen of width x height being prepared for the window
    // (eGML_Screen::PrepareBlackAhead), waited for and handed out once; none when the window
    // has none of that size.
    void SetPreparedFrame(std::future<PixelMemory> frame, int32_t width, int32_t height);
    PixelMemory TakeFrameMemory(int32_t width, int32_t height);

    // --- messages (GUI thread unless noted) ---
    // Peeks after moving native input into the queue.
    bool PeekMessage(KitMsg& msg, uint32_t first, uint32_t last, bool remove);
    // Waits up to timeoutMs for a message (0 = only look). False when none came; a back-end that
    // cannot block (headless on a fake clock) returns at once.
    bool GetMessage(KitMsg& msg, uint32_t timeoutMs);
    // Timer messages run their procedure; every other message goes to the window procedure.
    void DispatchMessage(const KitMsg& msg);
    void SetWindowProc(WindowProc proc) { m_windowProc = std::move(proc); }

    // Any thread.
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool SetTimer(uint32_t id, uint32_t periodMs, KitMessageQueue::TimerProc proc = {});
    bool KillTimer(uint32_t id);
    bool HasTimer(uint32_t id) { return m_queue.HasTimer(id); }

    // A disabled window takes no pointer or key input: the back-end drops it.
    void EnableWindow(bool enabled) { m_enabled.store(enabled); }
    bool IsWindowEnabled() const { return m_enabled.load(); }

    // Ids of named messages ("TouchGestureMessage"), the same for every window of the process.
    static uint32_t RegisterWindowMessage(std::string_view name);

    KitMessageQueue& GetQueue() { return m_queue; }

protected:
    // Native input from the back-end: dropped while the window is disabled.
    void QueueInput(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Moves pending native events into the queue (GUI thread).
    virtual void PumpNativeInput() = 0;
    // Blocks up to ms or until woken; false when the back-end cannot wait.
    virtual bool WaitNativeInput(uint32_t ms) = 0;
    // Ends a WaitNativeInput early (any thread).
    virtual void WakeNativeWait() = 0;

private:
    // Posts the message stamped with this window, the time and the last pointer position.
    void Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam);

    KitMessageQueue m_queue;
    std::atomic<bool> m_enabled{true};
    WindowProc m_windowProc;
    std::atomic<int32_t> m_lastX{0};
    std::atomic<int32_t> m_lastY{0};
    std::future<PixelMemory> m_preparedFrame;
    int32_t m_preparedWidth = 0;
    int32_t m_preparedHeight = 0;
};
