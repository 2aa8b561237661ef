#pragma once
// Where the kit's frames go and where input comes from: one interface with two back-ends.
//   - SDL2 (SdlDisplay): a window on X11 or Wayland, or the whole screen through KMS/DRM when no
//     window system runs (SDL picks its video driver); fullscreen or a window of the project's
//     display size. The mouse (and touch, which SDL turns into mouse events) is the left button,
//     keys become key and character messages, closing the window posts a Close message.
//   - Headless (HeadlessDisplay): a memory surface for tests, with injected touches, keys and
//     gestures, and the presented pixels read back.
// CreateDisplay chooses: the setting when it names a back-end, else the environment variable
// HMI_DISPLAY ("headless" or "sdl"), else SDL2.

#include "platform/kit/KitWindow.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KitDisplay {

enum class Backend { Auto, Sdl, Headless };

struct DisplaySettings {
    int32_t width = 800;
    int32_t height = 480;
    bool fullscreen = false;
    std::string title = "HMI";
    Backend backend = Backend::Auto;
};

// How many recognised gestures a back-end keeps for the runtime to collect.
inline constexpr size_t kKeptGestures = 64;

class DisplayWindow : public KitWindow {
public:
    virtual Backend GetBackend() const = 0;
    // True once the user asked to close the window (a Close message was posted as well).
    virtual bool IsCloseRequested() const = 0;
};

// The back-end the settings and the environment choose (never Auto).
Backend ChooseBackend(const DisplaySettings& settings);
Backend ParseBackend(const std::string& name);
// Opens the display; throws CGUIException with the reason when it cannot.
std::unique_ptr<DisplayWindow> CreateDisplay(const DisplaySettings& settings);

} // namespace KitDisplay
