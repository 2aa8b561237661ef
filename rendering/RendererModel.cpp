/*
 * Implements the drawing, text and colour operations of the renderer model that are more than
 * inline forwards. Simple shapes go straight to the graphics wrapper, while arcs and polygons pass
 * through DrawPoints, which copies their points into a temporary primitive and draws it with the
 * wrapper's current colour, line width and kit mode. Text calls go to the wrapper's font wrapper
 * and do nothing without one.
 */
#include "rendering/RendererModel.h"

#include "platform/kit/eGML/eGML_Primitive.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/kit/gfx/CFntWrap.h"

namespace Rnd {

namespace {

// Segments of an arc: enough for a smooth curve on a panel-sized ellipse.
constexpr uint32_t kArcSegments = 64;

} // namespace

template <class Platform>
void RendererModelBase<Platform>::DrawLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2)
{
    m_wrapper.Line(x1, y1, x2, y2);
}

template <class Platform>
void RendererModelBase<Platform>::DrawRectFrame(const int32_t& x1, const int32_t& y1, const int32_t& x2,
                                                const int32_t& y2)
{
    m_wrapper.Rect(x1, y1, x2, y2);
}

template <class Platform>
void RendererModelBase<Platform>::FillRect(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2)
{
    m_wrapper.FilledRect(x1, y1, x2, y2);
}

template <class Platform>
void RendererModelBase<Platform>::DrawEllipse(const int32_t& x1, const int32_t& y1, const int32_t& x2,
                                              const int32_t& y2, bool filled)
{
    m_wrapper.Ellipse(x1, y1, x2, y2, filled);
}

template <class Platform>
void RendererModelBase<Platform>::DrawArc(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
                                          bool filled, int32_t startDegrees, int32_t endDegrees)
{
    eGML_Screen* screen = m_wrapper.GetScreen();
    if (screen == nullptr || m_wrapper.GetTarget() == nullptr) {
        return;
    }
    // The arc serves only as a source of points. Whole degrees become 16.16 values, 90 giving
    // 0x5A0000; multiplying instead of shifting also suits negative angles, and the input has to
    // stay within -32768 to 32767 to fit.
    const auto arc = screen->CreateArcPrimitive(CGUIRect(x1, y1, x2, y2), kArcSegments, startDegrees * 0x10000,
                                                endDegrees * 0x10000, filled ? eGML_ARC_SECTOR : eGML_ARC_OUTLINE);
    if (arc) {
        DrawPoints(arc->GetPoints(), arc->GetVertexCount(),
                   filled ? eGML_DRAW_FILL | eGML_DRAW_CLOSED | eGML_DRAW_SMOOTH : eGML_DRAW_STROKE | eGML_DRAW_SMOOTH);
    }
}

template <class Platform>
void RendererModelBase<Platform>::FillPolygon(const int32_t* points, uint32_t count, bool smooth)
{
    DrawPoints(points, count, eGML_DRAW_FILL | eGML_DRAW_CLOSED | (smooth ? eGML_DRAW_SMOOTH : 0u));
}

template <class Platform>
void RendererModelBase<Platform>::DrawSegments(const int32_t* points, uint32_t count)
{
    // count is in points, not in values, and an unpaired last point is ignored: 5 points draw 0-1
    // and 2-3.
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        m_wrapper.Line(points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3]);
    }
}

template <class Platform>
void RendererModelBase<Platform>::DrawPoints(const int32_t* points, uint32_t count, uint32_t flags)
{
    eGML_Screen* screen = m_wrapper.GetScreen();
    eGML_Bitmap* target = m_wrapper.GetTarget();
    if (screen == nullptr || target == nullptr || points == nullptr || count == 0) {
        return;
    }
    eGML_Primitive primitive(screen, count);
    // The caller's array must hold 2 * count values; it is only read during the call.
    std::copy(points, points + 2 * count, primitive.Lock());
    primitive.Commit();
    const uint32_t colour = m_wrapper.GetForegroundColor();
    // Colour and width are render state of the screen, not of the primitive, so they are set
    // before Draw and remain set afterwards.
    screen->SetRenderState(eGML_RS_COLOR, colour);
    screen->SetRenderState(eGML_RS_LINEWIDTH, static_cast<uint32_t>(m_wrapper.GetLineWidth()));
    primitive.Draw(target, flags | (m_wrapper.GetKitDrawingMode() ? uint32_t{eGML_DRAW_KITMODE} : 0u));
}

template <class Platform>
void RendererModelBase<Platform>::MeasureText(const EcString& text, int32_t& width, int32_t& height)
{
    // Without a font wrapper width and height are left untouched, so callers should give them a
    // starting value.
    if (CFntWrap* fonts = m_wrapper.GetFontWrapper()) {
        fonts->MeasureText(text, width, height);
    }
}

template <class Platform>
void RendererModelBase<Platform>::DrawText(const EcString& text, const int32_t& x, const int32_t& y)
{
    if (CFntWrap* fonts = m_wrapper.GetFontWrapper()) {
        fonts->DrawText(text, x, y);
    }
}

template <class Platform>
void RendererModelBase<Platform>::SetFont(uint32_t fontId, uint32_t style)
{
    if (CFntWrap* fonts = m_wrapper.GetFontWrapper()) {
        fonts->SetFont(static_cast<FontResource_t>(fontId), style);
    }
}

template <class Platform>
int32_t RendererModelBase<Platform>::GetFontMetric()
{
    CFntWrap* fonts = m_wrapper.GetFontWrapper();
    return fonts ? fonts->GetFontMetric() : 0;
}

template <class Platform>
void RendererModelBase<Platform>::SetColor(uint32_t argb)
{
    // The global alpha is a 16.16 factor: alpha 0x80 with 0x8000 (one half) gives 0x40. The 64-bit
    // product cannot overflow, and the cap at 0xFF stops a factor above one from wrapping round in
    // the top byte. A colour that is already folded would be multiplied again if passed in here.
    const uint64_t alpha = (static_cast<uint64_t>(argb >> 24) * static_cast<uint32_t>(m_wrapper.GetGlobalAlpha())) >> 16;
    const uint32_t folded = static_cast<uint32_t>(std::min<uint64_t>(alpha, 0xFF));
    m_wrapper.SetForegroundColor((argb & 0x00FFFFFFu) | (folded << 24));
}

template <class Platform>
uint32_t RendererModelBase<Platform>::ToNativeColor(uint32_t argb) const
{
    const eGML_Screen* screen = m_wrapper.GetScreen();
    // The casts cut out one byte each, so 0xFF102030 is passed as 0xFF, 0x10, 0x20, 0x30. The
    // global alpha is not applied here.
    return screen ? screen->ColorToNative(static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                                          static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb))
                  : 0;
}

// The member templates are defined only in this file, and the header declares this instantiation
// extern; without this line its users would not link.
template class RendererModelBase<RendererModelPlatformImpl>;

} // namespace Rnd
