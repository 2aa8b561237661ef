/*
 * Draws a gauge's needle, hub and tick lines from geometry held in 16.16 fixed point. The setters
 * store points, angle and pivot, and DoDraw turns them into render shapes when first needed and
 * keeps those for later draws, so turning a polygon needle changes only its rotation. The polygon
 * needle is a transformed shape, while the picture needle is a rotated blit, and both put the hub
 * on top at the shared pivot. A draw that the screen services do not allow returns false before
 * anything is created.
 */
#include "controls/gauges/GaugeParts.h"

#include "controls/gauges/GaugeGeometry.h"
#include "objects/core/ScreenServices.h"
#include "objects/shapes/ShapeCanvas.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "rendering/RenderPrimitiveeGML.h"

#include <algorithm>
#include <cmath>

using GaugeMath::kOne;
using GaugeMath::Mul;

namespace {

constexpr uint32_t kArcResolution = 0x7FFF;
constexpr uint32_t kFilledPolygon = 6;
constexpr uint32_t kSegments = 1;
// 0.1 and 0.8 in 16.16.
constexpr int32_t kTenth = 6553;
constexpr int32_t kEightTenths = 52428;

// Restores the kit drawing mode the canvas had.
class KitModeScope {
public:
    // The old mode is saved in the initialiser list, before the body switches kit mode on. The
    // scope holds a reference, so the canvas must be declared before it and outlive it.
    explicit KitModeScope(ShapeCanvas& canvas) : m_canvas(canvas), m_was(canvas.IsKitMode()) { canvas.SetKitMode(true); }
    ~KitModeScope() { m_canvas.SetKitMode(m_was); }
    KitModeScope(const KitModeScope&) = delete;
    KitModeScope& operator=(const KitModeScope&) = delete;

private:
    ShapeCanvas& m_canvas;
    bool m_was;
};

bool GaugePartDrawAllowed(const CGUIObject& object) { return ScreenServicesSlot::Get().FullScreenCheck(object); }

} // namespace

// --- needle base ---

GaugeNeedle::GaugeNeedle(CGUICompositeObject* parent, const CGUIRect& rect, const GaugeRecord& record)
    : CGUIObject(parent, rect),
      m_halfHub(static_cast<int32_t>(static_cast<float>(record.hubDiameter) * 0.5f * 65536.0f)),
      m_width(int32_t{record.needleWidth} * kOne),
      m_hubOffset(record.needleShape == 1 || record.needleShape == 3 ? m_halfHub : 0),
      m_needleColour(record.needleColour),
      m_hubColour(record.hubColour),
      m_shape(record.needleShape)
{
    NotHitTestable = 1;
}

// Defined here because the header only forward declares the render shape, and deleting it through
// unique_ptr needs the complete type.
GaugeNeedle::~GaugeNeedle() = default;

void GaugeNeedle::SetPivot(int32_t x, int32_t y)
{
    m_pivotX = x;
    m_pivotY = y;
    Invalidate();
}

// The pivot is stored relative to the needle, and the absolute rectangle is added at each call, so
// a needle that has moved is drawn at its new place.
int32_t GaugeNeedle::PivotX() const { return GetAbsRect().x1 + m_pivotX; }
int32_t GaugeNeedle::PivotY() const { return GetAbsRect().y1 + m_pivotY; }

// Creates the shape on first use, since that takes a canvas. If the canvas gives none the pointer
// stays null, and the next draw tries again.
bool GaugeNeedle::MakeShape(std::unique_ptr<Rnd::RenderPrimitiveeGML>& shape, ShapeCanvas& canvas)
{
    if (!shape) {
        shape = canvas.CreateShape();
    }
    return shape != nullptr;
}

void GaugeNeedle::DrawHub(ShapeCanvas& canvas)
{
    // A refused circle is remembered and not tried again, whereas a shape that could not be
    // created is.
    if (m_hubRefused || m_halfHub <= 0) {
        return;
    }
    if (!m_hub) {
        if (!MakeShape(m_hub, canvas)) {
            return;
        }
        // The circle is centred on 0, 0, so moving the shape to the pivot puts its centre there.
        const CGUIRect square(-m_halfHub, -m_halfHub, m_halfHub, m_halfHub);
        if (!m_hub->SetArc(square, kArcResolution, true, kOne, 0, 360 * kOne)) {
            // The renderer refused the circle: the needle goes on without its hub.
            m_hub.reset();
            m_hubRefused = true;
            return;
        }
    }
    m_hub->MoveTo(PivotX(), PivotY());
    canvas.DrawShape(*m_hub, m_hubColour, kOne);
}

// --- polygon needle ---

GaugePolygonNeedle::GaugePolygonNeedle(CGUICompositeObject* parent, const CGUIRect& rect, const GaugeRecord& record)
    : GaugeNeedle(parent, rect, record)
{
}

GaugePolygonNeedle::~GaugePolygonNeedle() = default;

void GaugePolygonNeedle::SetLength(int32_t length)
{
    // An unchanged length keeps the points and the shape. The built length starts at 0, so a first
    // call with 0 builds nothing and the needle stays undrawn.
    if (length == m_built) {
        return;
    }
    // The tip lies at x = length and the sides half a width off the axis. Shapes 1 and 3 also
    // reach a tenth of the length behind the pivot and use half the hub as offset. For length 100
    // and width 10, shape 0 has its shoulders at about x = 80 and its end at 0; shape 1 with a
    // half hub of 6 has them at about 64 and -10.
    const int32_t w = m_width / 2;
    const int32_t c = m_hubOffset;
    const int32_t a = (m_shape == 1 || m_shape == 3) ? -kTenth : 0;
    const int32_t g = a + kEightTenths;
    switch (m_shape) {
    case 0:
    case 1:
        m_points = {length, 0, Mul(g, length) - c, w, Mul(a, length), w, Mul(a, length), -w, Mul(g, length) - c, -w};
        break;
    case 2:
    case 3:
        m_points = {length, 0, Mul(a, length) - c, w, Mul(a, length) - c, -w};
        break;
    default:
        // Without points DoDraw leaves the needle out but still draws the hub.
        m_points.clear();
        break;
    }
    m_built = length;
    m_shapeStale = true;
    ++m_builds;
    Invalidate();
}

void GaugePolygonNeedle::SetAngle(int32_t angle)
{
    const double radians = static_cast<double>(angle) / 65536.0;
    const int32_t c = static_cast<int32_t>(std::cos(radians) * 65536.0);
    const int32_t s = static_cast<int32_t>(std::sin(radians) * 65536.0);
    // Only the matrix changes here; the points and the render shape stay as they are.
    m_rotation = {c, s, -s, c};
    Invalidate();
}

bool GaugePolygonNeedle::DoDraw()
{
    if (!GaugePartDrawAllowed(*this)) {
        return false;
    }
    ShapeCanvas canvas;
    const KitModeScope mode(canvas);
    if (m_width > 0 && !m_points.empty() && MakeShape(m_needle, canvas)) {
        if (m_shapeStale) {
            // Two numbers make one point. If the renderer refuses the points the shape stays
            // stale, so this draw leaves the needle out and the next one tries again.
            m_shapeStale = !m_needle->SetPoints(m_points.data(), static_cast<uint32_t>(m_points.size() / 2),
                                                kFilledPolygon);
        }
        if (!m_shapeStale) {
            m_needle->Transform(m_rotation, eGML_Vector2{PivotX(), PivotY()});
            canvas.DrawShape(*m_needle, m_needleColour, kOne);
        }
    }
    DrawHub(canvas);
    return true;
}

// --- picture needle ---

GaugePictureNeedle::GaugePictureNeedle(CGUICompositeObject* parent, const CGUIRect& rect, const GaugeRecord& record,
                                       int32_t pictureWidth, int32_t pictureHeight, int32_t image)
    : GaugeNeedle(parent, rect, record),
      m_pictureWidth(pictureWidth),
      m_pictureHeight(pictureHeight),
      m_tailRatio(static_cast<int32_t>(static_cast<float>(record.tailPercent) * 0.01f * 65536.0f)),
      m_image(image)
{
}

void GaugePictureNeedle::SetAngle(int32_t angle)
{
    const double radians = static_cast<double>(angle) / 65536.0;
    // The picture is blitted with its tip up, which is angle pi/2, so the result is 450 degrees
    // minus the angle: 0 gives 450, pi/2 gives 360 and pi gives 270.
    m_degrees = static_cast<int32_t>((360.0 - (radians - M_PI / 2) * 180.0 / M_PI) * 65536.0);
    Invalidate();
}

int32_t GaugePictureNeedle::PictureScale(int32_t length, int32_t width) const
{
    // A missing picture size, or a width ratio that rounds to 0, would make a divisor zero below,
    // so the width is returned unscaled.
    if (m_pictureWidth == 0 || m_pictureHeight == 0 || GaugeMath::Div(width, m_pictureWidth) == 0) {
        return width;
    }
    // Narrows the needle to keep the picture's proportions when it is drawn shorter, and never
    // widens it. A 20 by 100 picture at length 50 and width 20 gives 0.5 / 1, so it is drawn 10
    // wide; a factor above 1 is cut to 1.
    const int32_t f =
        std::min(GaugeMath::Div(GaugeMath::Div(length, m_pictureHeight), GaugeMath::Div(width, m_pictureWidth)), kOne);
    return Mul(f, width);
}

bool GaugePictureNeedle::DoDraw()
{
    if (!GaugePartDrawAllowed(*this)) {
        return false;
    }
    Rnd::DrawRenderer* renderer = GetDrawRenderer();
    // The picture spans the length plus a tail behind the pivot. Length 100 with a tail of 25
    // percent gives a full height of 125 and a tail fraction of 0.2, so the rotation centre lies
    // at 0.8 of the height, which is exactly the pivot.
    const int32_t tail = Mul(m_length, m_tailRatio);
    const int32_t full = m_length + tail;
    if (renderer != nullptr && m_image > 0 && full > 0) {
        const int32_t drawn = PictureScale(full, m_width);
        const int32_t tailFraction = GaugeMath::Div(tail, full);
        renderer->BlitImage(m_image, 0, 0, m_pictureWidth, m_pictureHeight, PivotX() - drawn / 2, PivotY() - m_length,
                            drawn, full, 255, m_degrees, kOne / 2, kOne - tailFraction);
    }
    ShapeCanvas canvas;
    const KitModeScope mode(canvas);
    DrawHub(canvas);
    return true;
}

// --- tick marks ---

GaugeTickMark::GaugeTickMark(CGUICompositeObject* parent, TagBinderAbs* binder, const CGUIRect& rect)
    : CGUIObject(parent, rect), m_common(this, binder, false, false, false)
{
    NotHitTestable = 1;
}

GaugeTickMark::~GaugeTickMark() = default;

void GaugeTickMark::Clear()
{
    m_points.clear();
    m_rebuild = true;
    Invalidate();
}

void GaugeTickMark::AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    m_points.insert(m_points.end(), {x1, y1, x2, y2});
    m_rebuild = true;
    Invalidate();
}

bool GaugeTickMark::DoDraw()
{
    // The width is 16.16, so anything below one whole pixel draws nothing. That includes the
    // initial value 1, so SetLineWidth has to be called first.
    if ((m_lineWidth >> 16) == 0 || m_points.empty() || !GaugePartDrawAllowed(*this)) {
        return false;
    }
    ShapeCanvas canvas;
    if (m_rebuild) {
        if (!m_shape) {
            m_shape = canvas.CreateShape();
        }
        if (m_shape) {
            m_shape->MoveTo(0, 0); // the new points are relative to the object again
        }
        // Each line adds two points, so 3 lines are 12 numbers and 6 points. On failure the
        // rebuild flag stays set and the next draw tries again.
        if (!m_shape ||
            !m_shape->SetPoints(m_points.data(), static_cast<uint32_t>(static_cast<uint16_t>(m_points.size() / 2)),
                                kSegments)) {
            return false;
        }
        // The shape takes its width only during a rebuild, so set the width before the draw that
        // follows Clear or AddLine.
        m_shape->SetLineWidth(m_lineWidth);
        m_rebuild = false;
    }
    const CGUIRect absolute = GetAbsRect();
    m_shape->MoveTo(absolute.x1, absolute.y1);
    canvas.DrawShape(*m_shape, m_colour, m_lineWidth);
    return true;
}
