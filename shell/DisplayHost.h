#pragma once
// The one real window of the runtime on the display back-end (an X11 or SDL2 window, or the whole
// screen): opened by the first that needs it (the splash screen, then the runtime window draws
// into the same window) and closed when the application ends. When the back-end is set to
// headless, or no display can be opened, the runtime runs without a screen.

#include "platform/display/DisplayWindow.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Wnd {

class DisplayHost {
public:
    // The display back-ends draw on 32-bit ARGB surfaces; the hardware services report this
    // depth once a surface is open.
    static constexpr uint16_t kSurfaceBitsPerPixel = 32;

    static DisplayHost& Instance();

    // The display, opened at the given size on the first call; null when the runtime has no
    // screen (the reason is written to stderr once).
    std::shared_ptr<KitDisplay::DisplayWindow> Open(int width, int height, const std::string& title);
    std::shared_ptr<KitDisplay::DisplayWindow> Get();
    void Close();

private:
    DisplayHost() = default;

    std::mutex m_lock;
    std::shared_ptr<KitDisplay::DisplayWindow> m_display;
    bool m_tried = false;
};

} // namespace Wnd
