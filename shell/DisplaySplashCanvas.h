#pragma once
// The splash screen on the display: the splash window is drawn into the display's frame and
// shown on the GUI thread. The display back-end may only be used from the GUI thread, so what the
// animation thread draws reaches the screen with the next drawing of the GUI thread.

#include "platform/display/DisplayWindow.h"
#include "shell/SplashCanvas.h"

#include <memory>
#include <mutex>
#include <thread>

class eGML_Bitmap;

class DisplaySplashCanvas : public SplashCanvas {
public:
    explicit DisplaySplashCanvas(std::shared_ptr<KitDisplay::DisplayWindow> display);
    ~DisplaySplashCanvas() override;

    void Show(const SplashRect& window, uint32_t bitmapId) override;
    void FillRect(const SplashRect& rect, uint32_t argb) override;
    void DrawText(int32_t x, int32_t y, const std::string& text, uint32_t argb, bool splashFont) override;
    void Flush() override;
    void Hide() override;

private:
    // Shows the splash window, never more: the splash appears on a freshly opened display, which
    // every back-end shows black, and draws nowhere else (a whole frame for each line of text was
    // most of the splash's cost in a window; each present waits for the server to have read the
    // one before).
    void PresentIfGuiThread();
    // A rectangle of the display's frame in one colour (the lock held).
    void Fill(const SplashRect& area, uint32_t argb);

    std::shared_ptr<KitDisplay::DisplayWindow> m_display;
    // The display's size in small pages, of which only the window's rows are ever written.
    std::unique_ptr<eGML_Bitmap> m_frame;
    SplashRect m_window;
    std::thread::id m_guiThread;
    std::mutex m_lock;
};
