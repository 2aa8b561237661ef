/*
 * Draws control borders and routes lines and rectangles to either the plain or the anti-aliased
 * kit routines, as the drawing mode says. The border looks are worked out once from the control
 * defaults, with colours converted for the back buffer, so that buffer must exist before they are
 * built. Redraws and copies to the window pass through the refresh object, which receives the
 * kit's own routine as a callback.
 */
#include "rendering/GraphicsWrapper.h"

#include "platform/kit/FixedPoint.h"
#include "project/ControlDefaults.h"
#include "shell/WindowWin.h"

namespace Rnd {

namespace {

FrameStyle MakeStyle(const eGML_Screen& screen, int32_t outerWidth, int32_t bevelWidth, uint32_t outer,
                     uint32_t first, uint32_t second)
{
    // Splits the colour from the top byte down: 0xFF102030 is passed on as 255, 16, 32, 48.
    const auto native = [&screen](uint32_t argb) {
        return screen.ColorToNative(static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                                    static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
    };
    FrameStyle style;
    style.outerWidth = Fixed16::FromPixels(outerWidth);
    style.bevelWidth = Fixed16::FromPixels(bevelWidth);
    style.hasOuterLine = outerWidth != 0;
    style.outerColour = style.hasOuterLine ? native(outer) : 0;
    style.firstBevelColour = native(first);
    style.secondBevelColour = native(second);
    return style;
}

} // namespace

// The base class is set up first, so the handle is read before the pointer is moved. In the body
// the parameter is empty and only the member may be used.
GraphicsWrapper::GraphicsWrapper(std::shared_ptr<Wnd::PureInterfaceWindow> display)
    : CGfxWrapeGMLwin(display ? display->GetHandle() : nullptr), m_display(std::move(display))
{
    // A display without a size (no screen found yet) gets no back buffer: drawing then does
    // nothing, as it does without a screen.
    if (m_display && m_display->GetWidth() > 0 && m_display->GetHeight() > 0) {
        CreateScreen(m_display->GetWidth(), m_display->GetHeight());
    }
    // The wrapper installed before is remembered, because the destructor has to hand it back to
    // the slot.
    m_previous = Slot::Install(this);
}

GraphicsWrapper::~GraphicsWrapper()
{
    Slot::Remove(this, m_previous);
}

void GraphicsWrapper::BuildFrameStyles(const ControlDefaults& d)
{
    const eGML_Screen* screen = GetScreen();
    if (screen == nullptr) {
        return;
    }
    // Styles 0 and 1 share their widths and differ in colours. Style 2 has no outer line and swaps
    // the two bevel colours of style 1, which reverses its light and dark edges.
    m_styles[1] = MakeStyle(*screen, d.Width(2), d.Width(1), d.Colour(2), d.Colour(6), d.Colour(8));
    m_styles[0] = MakeStyle(*screen, d.Width(2), d.Width(1), d.Colour(1), d.Colour(5), d.Colour(7));
    m_styles[2] = MakeStyle(*screen, 0, d.Width(3), 0, d.Colour(8), d.Colour(6));
    m_stylesBuilt = true;
}

const FrameStyle* GraphicsWrapper::GetFrameStyle(int32_t type) const
{
    if (!m_stylesBuilt || type < 0 || type > 2) {
        return nullptr;
    }
    return &m_styles[static_cast<size_t>(type)];
}

// An outer line of 1 pixel and a bevel of 2 give 0x10000 + 0x20000 = 0x30000, which is 3 pixels.
int32_t GraphicsWrapper::GetPaddingValue(int32_t type) const
{
    const FrameStyle* style = GetFrameStyle(type);
    return style ? style->outerWidth + style->bevelWidth : 0;
}

void GraphicsWrapper::DrawBorder(const CGUIRect& rect, int32_t type)
{
    const FrameStyle* style = GetFrameStyle(type);
    if (style == nullptr || !rect.IsComprehensive()) {
        return;
    }
    // The bands overwrite the foreground colour, so it is kept here and put back at the end.
    const uint32_t colour = GetForegroundColor();
    const auto band = [this](uint32_t native, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        SetForegroundColor(native | 0xFF000000u);
        PlainFilledRect(x1, y1, x2, y2);
    };
    CGUIRect inner = rect;
    if (style->hasOuterLine) {
        const int32_t w = style->outerWidth;
        band(style->outerColour, inner.x1, inner.y1, inner.x2, inner.y1 + w);
        band(style->outerColour, inner.x1, inner.y2 - w, inner.x2, inner.y2);
        band(style->outerColour, inner.x1, inner.y1, inner.x1 + w, inner.y2);
        band(style->outerColour, inner.x2 - w, inner.y1, inner.x2, inner.y2);
        inner = inner.Expanded(-w);
    }
    const int32_t b = style->bevelWidth;
    // The outer line may have used up a small rectangle, so what is left is tested again.
    if (inner.IsComprehensive() && b > 0) {
        band(style->secondBevelColour, inner.x1, inner.y2 - b, inner.x2, inner.y2);
        band(style->secondBevelColour, inner.x2 - b, inner.y1, inner.x2, inner.y2);
        // The first colour stops one bevel width short, leaving the upper right and lower left
        // corners to the second. On a 10 pixel square with a bevel of 2, the upper band ends at 8.
        band(style->firstBevelColour, inner.x1, inner.y1, inner.x2 - b, inner.y1 + b);
        band(style->firstBevelColour, inner.x1, inner.y1, inner.x1 + b, inner.y2 - b);
    }
    SetForegroundColor(colour);
}

void GraphicsWrapper::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    m_kitDrawingMode ? PlainLine(x1, y1, x2, y2) : CGfxWrapeGMLwin::Line(x1, y1, x2, y2);
}

void GraphicsWrapper::Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    m_kitDrawingMode ? PlainRect(x1, y1, x2, y2) : CGfxWrapeGMLwin::Rect(x1, y1, x2, y2);
}

void GraphicsWrapper::FilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    m_kitDrawingMode ? PlainFilledRect(x1, y1, x2, y2) : CGfxWrapeGMLwin::FilledRect(x1, y1, x2, y2);
}

void GraphicsWrapper::Refresh()
{
    // The callback names the base class explicitly; a plain call would come back to this override
    // and never end.
    m_refresh.Refresh(*this, [this] { CGfxWrapeGMLwin::Refresh(); });
}

bool GraphicsWrapper::CopyToWindow(int32_t phase)
{
    return m_refresh.CopyToWindow(*this, phase, [this, phase] { return CGfxWrapeGMLwin::CopyToWindow(phase); });
}

} // namespace Rnd
