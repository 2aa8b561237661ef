/*
 * Draws single shape parts on the current graphics wrapper through a ShapeDrawing that exists
 * exactly when there is a wrapper, so testing either one guards a call. Most calls put a ShapePen
 * around the drawing, which sets colour and line width and puts the old ones back at the end of
 * the scope. The clip works over a longer span: the first IntersectClip saves it, later ones
 * narrow it further, and the destructor restores it. A canvas should therefore live just as long
 * as the drawing that needs its clip.
 */
#include "objects/shapes/ShapeCanvas.h"

#include "platform/kit/gfx/CGfxWrap.h"
#include "rendering/DrawRenderer.h"
#include "rendering/GraphicsWrapper.h"
#include "rendering/RendererInstall.h"
#include "rendering/RenderPrimitiveeGML.h"

namespace {

// The wrapper's colour and line width for one drawing call.
class ShapePen {
public:
    // SetLineWidth hands back the width it replaces, so one call both sets and saves. The old
    // colour is read before the body overwrites it. Use the pen as a named local; an unnamed one
    // would restore everything before the drawing call runs.
    ShapePen(CGfxWrap& gfx, uint32_t colour, int32_t width)
        : m_gfx(gfx), m_colour(gfx.GetForegroundColor()), m_width(gfx.SetLineWidth(width))
    {
        gfx.SetForegroundColor(colour);
    }
    ~ShapePen()
    {
        m_gfx.SetForegroundColor(m_colour);
        m_gfx.SetLineWidth(m_width);
    }
    ShapePen(const ShapePen&) = delete;
    ShapePen& operator=(const ShapePen&) = delete;

private:
    CGfxWrap& m_gfx;
    uint32_t m_colour;
    int32_t m_width;
};

constexpr int32_t kShapeOne = 0x10000;

} // namespace

ShapeCanvas::ShapeCanvas() : m_gfx(CGfxWrap::GetInstance())
{
    if (m_gfx != nullptr) {
        m_drawing.emplace(*m_gfx);
        // The mode is taken over once. A later change on the wrapper does not reach this canvas;
        // SetKitMode changes it for this canvas alone.
        const auto* runtime = dynamic_cast<const Rnd::GraphicsWrapper*>(m_gfx);
        m_drawing->SetKitMode(runtime != nullptr && runtime->GetKitDrawingMode());
    }
}

ShapeCanvas::~ShapeCanvas()
{
    // A canvas that never narrowed the clip leaves it alone.
    if (m_gfx == nullptr || !m_savedClip) {
        return;
    }
    // If no clip was set before, setting the saved rectangle would leave one active, so the clip
    // is reset instead.
    if (m_clipWasSet) {
        m_gfx->SetCliprect(*m_savedClip);
    } else {
        m_gfx->ResetCliprect();
    }
}

bool ShapeCanvas::IsKitMode() const { return m_drawing && m_drawing->IsKitMode(); }

void ShapeCanvas::SetKitMode(bool on)
{
    if (m_drawing) {
        m_drawing->SetKitMode(on);
    }
}

void ShapeCanvas::FillRect(const CGUIRect& rect, uint32_t colour)
{
    if (m_drawing && rect.IsComprehensive()) {
        const ShapePen pen(*m_gfx, colour, kShapeOne);
        m_drawing->FilledRect(rect.x1, rect.y1, rect.x2, rect.y2);
    }
}

void ShapeCanvas::DrawRectFrame(const CGUIRect& rect, uint32_t colour, int32_t width)
{
    if (m_drawing && rect.IsComprehensive()) {
        const ShapePen pen(*m_gfx, colour, width);
        m_drawing->Rect(rect.x1, rect.y1, rect.x2, rect.y2);
    }
}

void ShapeCanvas::FillRoundRect(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t colour)
{
    if (m_drawing && rect.IsComprehensive()) {
        const ShapePen pen(*m_gfx, colour, kShapeOne);
        m_drawing->FillRoundRect(rect, radiusX, radiusY, colour, colour);
    }
}

void ShapeCanvas::DrawRoundRectFrame(const CGUIRect& rect, int32_t radiusX, int32_t radiusY, uint32_t colour,
                                     int32_t width)
{
    if (m_drawing && rect.IsComprehensive()) {
        const ShapePen pen(*m_gfx, colour, width);
        m_drawing->DrawRoundRectFrame(rect, radiusX, radiusY);
    }
}

void ShapeCanvas::FillEllipse(const CGUIRect& rect, int32_t width, uint32_t fill, uint32_t border)
{
    if (!m_drawing || !rect.IsComprehensive()) {
        return;
    }
    // The runtime's drawing front draws the ellipse when it draws on this canvas's screen in the
    // same mode.
    Rnd::RendererModel* model = Rnd::GetRendererModel();
    // The modes can differ because SetKitMode may have changed this canvas only. In that case, or
    // on another wrapper, the canvas's own drawing is used. Both ways take colours and width as
    // arguments, so no pen is set.
    if (model != nullptr && static_cast<CGfxWrap*>(&model->Wrapper()) == m_gfx &&
        model->GetKitDrawingMode() == m_drawing->IsKitMode()) {
        GetDrawRenderer()->BlitImageScaled(rect, width, fill, border);
        return;
    }
    m_drawing->FillEllipseWithBorder(rect, width, fill, border);
}

void ShapeCanvas::DrawArc(const CGUIRect& rect, int32_t startDegrees, int32_t endDegrees, uint32_t colour,
                          int32_t width)
{
    if (m_drawing && rect.IsComprehensive()) {
        const ShapePen pen(*m_gfx, colour, width);
        m_drawing->DrawArc(rect.x1, rect.y1, rect.x2, rect.y2, false, startDegrees, endDegrees);
    }
}

void ShapeCanvas::FillPolygonWithBorder(const int32_t* points, uint32_t count, int32_t width, uint32_t fill,
                                        uint32_t border)
{
    if (m_drawing) {
        // The pen carries the fill colour at 1 pixel; the border's width and colour go in as
        // arguments.
        const ShapePen pen(*m_gfx, fill, kShapeOne);
        m_drawing->DrawPolyline(points, count, width, fill, border);
    }
}

void ShapeCanvas::DrawPolygonOutline(const int32_t* points, uint32_t count, uint32_t colour, int32_t width)
{
    if (m_drawing) {
        const ShapePen pen(*m_gfx, colour, width);
        // Same call as for the filled polygon, but with a fill of 0, which in ARGB has alpha 0.
        m_drawing->DrawPolyline(points, count, width, 0, colour);
    }
}

void ShapeCanvas::DrawStyledLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dashStyle,
                                 int32_t startCap, int32_t endCap, uint32_t colour, int32_t width)
{
    if (m_drawing) {
        const ShapePen pen(*m_gfx, colour, width);
        m_drawing->DrawStyledLine(x1, y1, x2, y2, dashStyle, startCap, endCap);
    }
}

std::unique_ptr<Rnd::RenderPrimitiveeGML> ShapeCanvas::CreateShape() const
{
    if (m_gfx == nullptr) {
        return nullptr;
    }
    return std::make_unique<Rnd::RenderPrimitiveeGML>(m_gfx->GetScreen());
}

void ShapeCanvas::DrawShape(Rnd::RenderPrimitiveeGML& shape, uint32_t colour, int32_t width)
{
    if (m_drawing) {
        const ShapePen pen(*m_gfx, colour, width);
        // Set at each drawing, so a shape made earlier follows the mode this canvas has now.
        shape.SetKitMode(m_drawing->IsKitMode());
        m_drawing->DrawShape(shape);
    }
}

void ShapeCanvas::IntersectClip(const CGUIRect& rect)
{
    if (m_gfx == nullptr) {
        return;
    }
    CGUIRect clip;
    m_gfx->GetCliprect(clip);
    // Only the first call saves, and it must do so before SetCliprect below. With a clip from 0 to
    // 100, narrowing to 10 to 50 and then to 30 to 80 leaves 30 to 50, and the destructor still
    // goes back to 0 to 100.
    if (!m_savedClip) {
        m_savedClip = clip;
        m_clipWasSet = m_gfx->IsCliprectSet();
    }
    CGUIRect narrowed = clip.Intersect(rect.RoundedOutward());
    if (!narrowed.IsValid()) {
        // Nothing may be drawn: an empty clip at the rectangle's corner.
        narrowed = CGUIRect(rect.x1, rect.y1, rect.x1, rect.y1);
    }
    m_gfx->SetCliprect(narrowed);
}
