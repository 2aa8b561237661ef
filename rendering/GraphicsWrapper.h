#pragma once
// The runtime's graphics wrapper: the kit's wrapper on the eGML back buffer, presented on the
// runtime window. It adds the kit drawing mode (plain aliased lines and fills instead of the
// anti-aliased ones), the three frame styles of the default control look and the refresh
// suspension. The newest one alive is the current wrapper (Current); the kit draws through it.

#include "platform/kit/gfx/CGfxWrapeGMLwin.h"
#include "platform/os/Replaceable.h"
#include "rendering/ScreenRefresh.h"

#include <array>
#include <cstdint>
#include <memory>

struct ControlDefaults;

namespace Wnd {
class PureInterfaceWindow;
}

namespace Rnd {

// One border look: an outer line (absent when its width is 0) and a two-coloured bevel inside it,
// the first colour on the upper and left edges, the second on the lower and right ones. Widths
// are 16.16, colours native.
struct FrameStyle {
    int32_t outerWidth = 0;
    int32_t bevelWidth = 0;
    bool hasOuterLine = false;
    uint32_t outerColour = 0;
    uint32_t firstBevelColour = 0;
    uint32_t secondBevelColour = 0;
};

class GraphicsWrapper : public CGfxWrapeGMLwin {
public:
    // Builds the back buffer at the display's size; the display's window receives the frames.
    explicit GraphicsWrapper(std::shared_ptr<Wnd::PureInterfaceWindow> display);
    ~GraphicsWrapper() override;

    // The wrapper alive now (the newest); null while none.
    static GraphicsWrapper* Current() { return Slot::Installed(); }

    // Styles 0, 1 and 2 from the record's colours and widths; nothing without a back buffer.
    void BuildFrameStyles(const ControlDefaults& defaults);
    // Style 0, 1 or 2; null for any other type or before the styles were built.
    const FrameStyle* GetFrameStyle(int32_t type) const;
    // Outer width + bevel width of the style (16.16); 0 for any other type.
    int32_t GetPaddingValue(int32_t type) const;
    // Draws the style's outer line and bevel just inside the rectangle.
    void DrawBorder(const CGUIRect& rect, int32_t type);

    void SetKitDrawingMode(bool on) { m_kitDrawingMode = on; }
    bool GetKitDrawingMode() const { return m_kitDrawingMode; }
    void SuspendRefresh() { m_refresh.SuspendRefresh(); }
    void ResumeRefresh() { m_refresh.ResumeRefresh(); }
    bool IsRefreshSuspended() const { return m_refresh.IsSuspended(); }
    // The refresh rules around the kit's redraw and copy, and the overlay drawn before each copy.
    ScreenRefresh& GetScreenRefresh() { return m_refresh; }

    // In kit drawing mode the kit's plain routines, else the anti-aliased ones.
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void FilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    // Nothing is drawn while refresh is suspended; the invalidated areas wait.
    void Refresh() override;
    // Many invalidated rectangles are copied as one whole-area copy; overlays are drawn first.
    bool CopyToWindow(int32_t phase) override;

private:
    using Slot = Os::Replaceable<GraphicsWrapper>;

    std::shared_ptr<Wnd::PureInterfaceWindow> m_display;
    GraphicsWrapper* m_previous = nullptr;
    bool m_kitDrawingMode = false;
    std::array<FrameStyle, 3> m_styles{};
    bool m_stylesBuilt = false;
    ScreenRefresh m_refresh;
};

} // namespace Rnd
