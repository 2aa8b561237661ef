#pragma once
// The display for tests: presented frames land in a memory surface that tests read back; touches,
// keys and gestures are injected as the window messages a real back-end would queue. On a fake
// kit clock waits return at once (time moves only when the test moves it); on the real clock a
// wait blocks until a message is posted or the time is up. Tests that fake the system tick
// instead switch blocking off themselves (SetBlockingWaits).

#include "platform/display/DisplayWindow.h"
#include "platform/display/KeptGestures.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct CGUIGestureRecord;

namespace KitDisplay {

class HeadlessDisplay : public DisplayWindow {
public:
    HeadlessDisplay(int32_t width, int32_t height);
    ~HeadlessDisplay() override;

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    void Present(const KitFrame& frame, const KitPixelRect* rects, size_t count) override;
    Backend GetBackend() const override { return Backend::Headless; }
    bool IsCloseRequested() const override { return m_closeRequested; }

    // --- injection (any thread) ---
    void TouchDown(int32_t x, int32_t y);
    void TouchMove(int32_t x, int32_t y);
    void TouchUp(int32_t x, int32_t y);
    // Pointer move without a pressed button.
    void Hover(int32_t x, int32_t y);
    void KeyDown(uintptr_t virtualKey);
    void KeyUp(uintptr_t virtualKey);
    void Char(char32_t character);
    // A touch gesture as the registered "TouchGestureMessage"; the record is kept by the display.
    void Gesture(const CGUIGestureRecord& record);
    void RequestClose();
    // Waits block (real time) unless switched off; off as well while a FakeKitClock is installed.
    void SetBlockingWaits(bool blocking) { m_blockingWaits = blocking; }

    // --- read-back of what was presented ---
    // Unpremultiplied ARGB (0 outside).
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // Writes the presented surface as a PNG file; false when it cannot.
    bool SavePng(const std::string& path) const;
    size_t GetPresentCount() const { return m_presentCount; }
    // Rectangles of the last Present call.
    const std::vector<KitPixelRect>& GetLastPresentedRects() const { return m_lastRects; }
    uint64_t GetPresentedPixels() const { return m_presentedPixels; }

protected:
    void PumpNativeInput() override {}
    bool WaitNativeInput(uint32_t ms) override;
    void WakeNativeWait() override;

private:
    void Input(uint32_t message, uintptr_t wParam, intptr_t lParam);

    int32_t m_width;
    int32_t m_height;
    std::vector<uint32_t> m_pixels; // premultiplied, as presented
    std::vector<KitPixelRect> m_lastRects;
    size_t m_presentCount = 0;
    uint64_t m_presentedPixels = 0;
    bool m_closeRequested = false;
    std::atomic<bool> m_blockingWaits{true};
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    KeptGestures m_gestures;
};

} // namespace KitDisplay
