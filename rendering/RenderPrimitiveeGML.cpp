/*
 * Builds, moves and draws one shape held as an eGML vertex primitive. SetPoints, SetArc and
 * SetRoundedRect supply the vertices and settle kind, line width and draw flags; Draw then puts
 * the width into the screen's render state and draws with those flags, or pair by pair when
 * m_separateSegments is set. m_solid, set by SetArc for a line too thick for its rectangle,
 * overrides later SetKind calls. Points are written between Lock and Commit, so LockPoints needs a
 * matching UnlockPoints.
 */
#include "rendering/RenderPrimitiveeGML.h"

#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Screen.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Rnd {

namespace {

constexpr int32_t kFullCircle = 360 << 16;
constexpr uint32_t kMaxSegments = 0x7FFF;

uint32_t FlagsOfKind(uint32_t kind) {
    switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 26;
    case 3: return 18;
    default: return 4;
    }
}

// Segments of an arc: about one per pixel of the mean radius's circumference share.
uint32_t ArcSegments(int32_t width, int32_t height, int32_t startDegrees, int32_t endDegrees, uint32_t limit) {
    // The mean diameter in whole pixels, at least 8 so that a tiny full circle still gets 8
    // segments. Adding 180 before the division rounds to the nearest count: diameter 100 over 90
    // degrees gives (9000 + 180) / 360 = 25, a full circle 100.
    const int64_t d = std::max<int64_t>(8, (static_cast<int64_t>(width) + height) / 2 >> 16);
    const int64_t degrees = (static_cast<int64_t>(endDegrees) - startDegrees) >> 16;
    const int64_t segments = (d * degrees + 180) / 360;
    // A limit of 0 counts as 1, which keeps the clamp's upper bound from falling below its lower
    // one.
    return static_cast<uint32_t>(std::clamp<int64_t>(segments, 1, std::min<uint32_t>(kMaxSegments, std::max(limit, 1u))));
}

} // namespace

bool RenderPrimitiveeGML::SetPoints(const int32_t* points, uint32_t count, uint32_t kind) {
    if (points == nullptr || !Allocate(count)) {
        return false;
    }
    std::memcpy(m_primitive->Lock(), points, static_cast<size_t>(count) * 2 * sizeof(int32_t));
    m_primitive->Commit();
    SetKind(kind);
    return true;
}

bool RenderPrimitiveeGML::Allocate(uint32_t count) {
    if (m_primitive && m_primitive->GetVertexCount() == count) {
        return true;
    }
    if (m_screen == nullptr) {
        return false;
    }
    // The new primitive is made before the old one is let go, so a failure leaves the current
    // shape as it was.
    auto primitive = m_screen->CreatePrimitive(count);
    if (!primitive) {
        return false;
    }
    m_primitive = std::move(primitive);
    return true;
}

bool RenderPrimitiveeGML::SetArc(const CGUIRect& rect, uint32_t segmentLimit, bool filled, int32_t lineWidth,
                                 int32_t startDegrees, int32_t endDegrees) {
    if (startDegrees >= endDegrees || m_screen == nullptr) {
        return false;
    }
    const int32_t w = rect.GetWidth() - Fixed16::kOne;
    const int32_t h = rect.GetHeight() - Fixed16::kOne;
    if (w < 0 || h < 0) {
        return false;
    }
    const uint32_t segments = ArcSegments(w, h, startDegrees, endDegrees, segmentLimit);
    // Thin means that twice the line width is below the shorter side. With w and h at 99 pixels, a
    // width of 10 is thin (20 < 99), while 50 is not (100 < 99 fails) and the arc becomes a solid
    // filled shape. The 64-bit product keeps a large width from overflowing.
    const bool thin = static_cast<int64_t>(lineWidth) * 2 < std::min(w, h);
    CGUIRect ellipse = rect;
    if (thin) {
        // Pulls the ellipse in by half the line width less one pixel, so a width of 10 gives an
        // inset of 4 pixels. Below two pixels the difference would be negative, hence the 0.
        const int32_t inset = lineWidth >= 2 * Fixed16::kOne ? lineWidth / 2 - Fixed16::kOne : 0;
        ellipse = CGUIRect(rect.x1 + inset, rect.y1 + inset, rect.x2 - inset - Fixed16::kOne,
                           rect.y2 - inset - Fixed16::kOne);
    }
    const bool fill = filled || !thin;
    const bool full = static_cast<int64_t>(endDegrees) - startDegrees >= kFullCircle;
    const uint32_t mode = full ? eGML_ARC_CLOSED : (fill ? eGML_ARC_SECTOR : eGML_ARC_OUTLINE);
    auto arc = m_screen->CreateArcPrimitive(ellipse, segments, startDegrees, endDegrees, mode);
    if (!arc) {
        return false;
    }
    m_primitive = std::move(arc);
    // A whole ring's outline is a closed path: stroked open, its two butt ends would leave a seam
    // at the start angle (3 o'clock).
    m_drawFlags = full ? (fill ? 12u : FlagsOfKind(2)) : (fill ? 4u : 2u);
    m_kind = fill ? 4 : 2;
    m_separateSegments = false;
    m_lineWidth = lineWidth;
    m_solid = !thin;
    m_originX = m_originY = 0;
    return true;
}

void RenderPrimitiveeGML::Translate(const eGML_Vector2& offset) { Transform(eGML_Matrix2{}, offset); }

void RenderPrimitiveeGML::TransformFirst(const eGML_Matrix2& value) { Transform(value, eGML_Vector2{}); }

// Translate and TransformFirst both end here, so an override of this method sees their calls too.
void RenderPrimitiveeGML::Transform(const eGML_Matrix2& first, const eGML_Vector2& second) {
    if (m_primitive) {
        m_primitive->Transform(first, second);
    }
}

void RenderPrimitiveeGML::SetKitMode(bool on) {
    m_drawFlags = on ? (m_drawFlags | kKitModeFlag) : (m_drawFlags & ~kKitModeFlag);
}

void RenderPrimitiveeGML::GetKind(uint8_t& kind) const {
    if (m_kind > 6) {
        throw std::invalid_argument("type");
    }
    kind = static_cast<uint8_t>(m_kind);
}

bool RenderPrimitiveeGML::IsFilledKind() const {
    if (m_kind > 6) {
        throw std::logic_error("RenderPrimitiveModelWeb: type not implemented");
    }
    return m_kind >= 4;
}

bool RenderPrimitiveeGML::Draw(eGML_Bitmap* target, eGML_Screen* screen) const {
    if (!m_primitive || screen == nullptr) {
        return false;
    }
    screen->SetRenderState(eGML_RS_LINEWIDTH, static_cast<uint32_t>(m_lineWidth));
    if (m_separateSegments) {
        return DrawSeparateSegments(target);
    }
    return m_primitive->Draw(target, m_drawFlags);
}

bool RenderPrimitiveeGML::DrawSeparateSegments(eGML_Bitmap* target) const {
    auto segment = m_screen->CreatePrimitive(2);
    if (!segment) {
        return false;
    }
    // Transformed positions take three values per vertex and plain points two. Only the first two
    // of each vertex are used, so the stride is all that differs.
    const bool transformed = m_primitive->HasTransformedPositions();
    const int32_t* values = transformed ? m_primitive->GetTransformedPositions() : m_primitive->GetPoints();
    const size_t stride = transformed ? 3 : 2;
    bool drawn = false;
    // Steps over vertex pairs; an unpaired last vertex is left out, so 5 vertices give 0-1 and
    // 2-3. Writing the test as i + 1 < count also avoids unsigned wrap-around for an empty
    // primitive.
    for (uint32_t i = 0; i + 1 < m_primitive->GetVertexCount(); i += 2) {
        int32_t* points = segment->Lock();
        points[0] = values[i * stride];
        points[1] = values[i * stride + 1];
        points[2] = values[(i + 1) * stride];
        points[3] = values[(i + 1) * stride + 1];
        segment->Commit();
        // Draw stands on the left of the || so that it runs for every pair; the other way round,
        // the first success would skip all later segments.
        drawn = segment->Draw(target, m_drawFlags) || drawn;
    }
    return drawn;
}

bool RenderPrimitiveeGML::LockPoints(int32_t*& points) {
    if (!m_primitive) {
        return false;
    }
    points = m_primitive->Lock();
    return true;
}

void RenderPrimitiveeGML::UnlockPoints() {
    if (m_primitive) {
        m_primitive->Commit();
    }
}

void RenderPrimitiveeGML::SetKind(uint32_t kind) {
    // A solid arc ignores the new kind and keeps the 4 that SetArc stored, so IsFilledKind stays
    // true for it.
    if (m_solid) {
        m_drawFlags = 4 | (m_drawFlags & kKitModeFlag);
        return;
    }
    m_kind = kind;
    m_drawFlags = FlagsOfKind(kind) | (m_drawFlags & kKitModeFlag);
    m_separateSegments = kind == 1;
}

void RenderPrimitiveeGML::MoveTo(int32_t originX, int32_t originY) {
    if (!m_primitive) {
        return;
    }
    // Only the difference is added: going from origin 10 to 25 shifts each x by 15, and repeating
    // the same origin changes nothing. SetArc and SetRoundedRect start again at origin 0, 0,
    // whereas SetPoints keeps the stored origin.
    const int32_t dx = originX - m_originX;
    const int32_t dy = originY - m_originY;
    int32_t* points = m_primitive->Lock();
    for (uint32_t i = 0; i < m_primitive->GetVertexCount(); ++i) {
        points[i * 2] += dx;
        points[i * 2 + 1] += dy;
    }
    m_primitive->Commit();
    m_originX = originX;
    m_originY = originY;
}

bool RenderPrimitiveeGML::SetRoundedRect(const CGUIRect& rect, int32_t lineWidth, int32_t radiusX, int32_t radiusY) {
    const int32_t half = lineWidth / 2;
    // The extra pixel at the right and bottom makes up for the one SetArc takes off those two
    // sides of the ellipse.
    const CGUIRect inner(rect.x1 + half, rect.y1 + half, rect.x2 - half + Fixed16::kOne, rect.y2 - half + Fixed16::kOne);
    if (lineWidth > Fixed16::kOne && !inner.IsComprehensive()) {
        return false;
    }
    const int32_t width = inner.GetWidth();
    const int32_t height = inner.GetHeight();
    // Also guards the clamps below: with the line narrower than both sides, their upper bounds
    // cannot be negative.
    if (lineWidth >= width || lineWidth >= height) {
        return false;
    }
    // Limits each radius so that opposite corners do not overlap: an inner width of 100 with a
    // line of 10 allows at most 45.
    const int32_t rx = std::clamp(radiusX, 0, (width - lineWidth) / 2);
    const int32_t ry = std::clamp(radiusY, 0, (height - lineWidth) / 2);
    // Listed in the order of rising angle, so the four point runs join into one continuous path
    // around the rectangle.
    const CGUIRect corners[4] = {
        CGUIRect(inner.x2 - 2 * rx, inner.y1, inner.x2, inner.y1 + 2 * ry), // 0-90: top right
        CGUIRect(inner.x1, inner.y1, inner.x1 + 2 * rx, inner.y1 + 2 * ry), // 90-180: top left
        CGUIRect(inner.x1, inner.y2 - 2 * ry, inner.x1 + 2 * rx, inner.y2), // 180-270: bottom left
        CGUIRect(inner.x2 - 2 * rx, inner.y2 - 2 * ry, inner.x2, inner.y2), // 270-360: bottom right
    };
    // A scratch primitive that is never drawn; SetArc works out each corner's points in it, and
    // they are copied from there.
    RenderPrimitiveeGML quarter(m_screen);
    if (!quarter.SetArc(corners[0], kMaxSegments, false, 0, 0, 90 << 16)) {
        return false;
    }
    const uint32_t perQuarter = quarter.GetVertexCount();
    // Set aside so that Allocate has to make a new primitive, and so that the old shape can be put
    // back if it fails.
    std::unique_ptr<eGML_Primitive> previous = std::move(m_primitive);
    if (!Allocate(4 * perQuarter)) {
        m_primitive = std::move(previous);
        return false;
    }
    int32_t* points = m_primitive->Lock();
    for (int q = 0; q < 4; ++q) {
        if (q > 0 && (!quarter.SetArc(corners[q], kMaxSegments, false, 0, (90 * q) << 16, (90 * (q + 1)) << 16) ||
                      quarter.GetVertexCount() != perQuarter)) {
            return false;
        }
        std::memcpy(points + static_cast<size_t>(q) * perQuarter * 2, quarter.GetPrimitive()->GetPoints(),
                    static_cast<size_t>(perQuarter) * 2 * sizeof(int32_t));
    }
    m_primitive->Commit();
    // Must be cleared before SetKind, which would otherwise return early and not store kind 6.
    m_solid = false;
    m_lineWidth = lineWidth;
    m_originX = m_originY = 0;
    SetKind(6);
    return true;
}

} // namespace Rnd
