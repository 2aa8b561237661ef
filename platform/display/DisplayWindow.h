#pragma once
// Where the kit's frames go and where input comes from: one interface with three back-ends.
//   - X11 (X11Display): a window of the project's display size on an X server, spoken to
//     directly; the quickest to open.
//   - SDL2 (SdlDisplay): a window on X11 or Wayland, or the whole screen through KMS/DRM when no
//     window system runs (SDL picks its video driver); fullscreen (scaled to the screen) or a
//     window of the project's display size, and two-finger gestures.
//   - Headless (HeadlessDisplay): a memory surface for tests, with injected touches, keys and
//     gestures, and the presented pixels read back.
// In the windows the mouse (and touch, which the window system turns into mouse events) is the
// left button, keys become key and character messages, closing the window posts a Close message.
// CreateDisplay chooses: the setting when it names a back-end, else the environment variable
// HMI_DISPLAY ("headless", "x11" or "sdl"), else X11 for a window on an X server (DISPLAY set,
// not fullscreen) and SDL2 for everything else. X11 chosen so falls back to SDL2 when it cannot
// open.

#include "platform/kit/KitWindow.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace KitDisplay {

enum class Backend { Auto, X11, Sdl, Headless };

struct DisplaySettings {
    int32_t width = 800;
    int32_t height = 480;
    bool fullscreen = false;
    std::string title = "HMI";
    Backend backend = Backend::Auto;
};

class DisplayWindow : public KitWindow {
public:
    virtual Backend GetBackend() const = 0;
    // True once the user asked to close the window (a Close message was posted as well).
    virtual bool IsCloseRequested() const = 0;
};

// The part of a presented rectangle that lies in the frame and in a surface of width x height;
// its width or height is zero or less when nothing of it does.
inline KitPixelRect VisiblePart(const KitPixelRect& rect, const KitFrame& frame, int32_t width, int32_t height) {
    KitPixelRect part{std::max(0, rect.x), std::max(0, rect.y), 0, 0};
    part.width = std::min({rect.x + rect.width, frame.width, width}) - part.x;
    part.height = std::min({rect.y + rect.height, frame.height, height}) - part.y;
    return part;
}

// The back-end the settings and the environment choose (never Auto).
Backend ChooseBackend(const DisplaySettings& settings);
// True when the settings and the environment leave the choice to the runtime.
bool BackendLeftToChoice(const DisplaySettings& settings);
Backend ParseBackend(const std::string& name);
// Opens the display; throws CGUIException with the reason when it cannot.
std::unique_ptr<DisplayWindow> CreateDisplay(const DisplaySettings& settings);

} // namespace KitDisplay
