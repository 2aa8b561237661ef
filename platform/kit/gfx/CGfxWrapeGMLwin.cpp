/*
 * Connects the back buffer to a window. The screen is built over frame memory taken from the
 * window when there is one. Finished areas arrive as 16.16 rectangles, are cut to the screen and
 * go to the window as whole-pixel rectangles, together with a view of the buffer's pixels.
 */
#include "platform/kit/gfx/CGfxWrapeGMLwin.h"

#include "platform/kit/FixedPoint.h"
#include "platform/kit/KitWindow.h"

CGfxWrapeGMLwin::CGfxWrapeGMLwin(KitWindow* window) : m_window(window) {}

CGfxWrapeGMLwin::~CGfxWrapeGMLwin() = default;

void CGfxWrapeGMLwin::CreateScreen(int32_t width, int32_t height) {
    InstallScreen(width, height, m_window != nullptr ? m_window->TakeFrameMemory(width, height) : PixelMemory());
    // Made after InstallScreen, since GetScreen() returns the new screen only from then on.
    m_context = std::make_unique<KitDeviceContext>(GetScreen());
}

void CGfxWrapeGMLwin::PresentRects(const std::vector<CGUIRect>& rects) {
    eGML_Screen* screen = GetScreen();
    if (m_window == nullptr || screen == nullptr || rects.empty()) {
        return;
    }
    std::vector<KitPixelRect> pixels;
    pixels.reserve(rects.size());
    const CGUIRect full = GetFullScreenRect();
    for (const CGUIRect& rect : rects) {
        const CGUIRect cut = rect.RoundedOutward().Intersect(full);
        if (!cut.IsComprehensive()) {
            continue;
        }
        pixels.push_back(KitPixelRect{Fixed16::ToPixels(cut.x1), Fixed16::ToPixels(cut.y1),
                                      Fixed16::ToPixels(cut.GetWidth()), Fixed16::ToPixels(cut.GetHeight())});
    }
    // Rectangles wholly outside the screen were dropped above; with none left the window is not
    // called.
    if (pixels.empty()) {
        return;
    }
    KitFrame frame;
    frame.pixels = screen->Lock();
    frame.stride = screen->GetPitch();
    frame.width = screen->GetWidth();
    frame.height = screen->GetHeight();
    m_window->Present(frame, pixels.data(), pixels.size());
}
