#pragma once
// The SDL2 back-end: one window (or the whole screen), input turned into window messages. A window
// of the display's size gets the presented rectangles copied into its window surface, which
// needs no OpenGL; a fullscreen window of another size uploads them into a streaming texture that
// a renderer scales. Must be created and used on the GUI thread; PostMessage and SetTimer from
// other threads wake it through an SDL user event.

#include "platform/display/TouchGestureTracker.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/KeptGestures.h"

#include <deque>
#include <memory>
#include <mutex>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct CGUIGestureRecord;
union SDL_Event;

namespace KitDisplay {

class SdlDisplay : public DisplayWindow {
public:
    // Throws CGUIException when SDL cannot open the video output.
    explicit SdlDisplay(const DisplaySettings& settings);
    ~SdlDisplay() override;

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    void Present(const KitFrame& frame, const KitPixelRect* rects, size_t count) override;
    Backend GetBackend() const override { return Backend::Sdl; }
    bool IsCloseRequested() const override { return m_closeRequested; }

    // The name of the SDL video driver in use ("x11", "wayland", "kmsdrm", ...).
    const char* GetVideoDriver() const;
    // Where the window's drawing area lies on the screen (pixels).
    void GetScreenPosition(int32_t& x, int32_t& y) const;

protected:
    void PumpNativeInput() override;
    bool WaitNativeInput(uint32_t ms) override;
    void WakeNativeWait() override;

private:
    void Translate(const SDL_Event& event);
    void PostGesture(const CGUIGestureRecord& record);
    // Posts a close request once the window was destroyed by another client.
    void CloseIfDestroyed(const SDL_Event* event);
    void ShowTexture();
    // The window surface when the window has the display's size; false leaves the renderer to draw.
    bool UseWindowSurface();
    void CreateRenderer();
    void CopyToSurface(const KitFrame& frame, const KitPixelRect* rects, size_t count);
    void ShowFrame();

    int32_t m_width;
    int32_t m_height;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    // The window's own surface (SDL owns it); null while the renderer draws.
    SDL_Surface* m_surface = nullptr;
    uint32_t m_wakeEvent = 0;
    bool m_closeRequested = false;
    bool m_leftDown = false;
    KeptGestures m_gestures;
    TouchGestureTracker m_touch;
};

} // namespace KitDisplay
