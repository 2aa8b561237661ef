/*
 * Draws an ellipse in one of two ways, chosen by the filled flag at each draw. The filled form
 * goes straight to the canvas in absolute coordinates. The outline is kept as render shapes: a
 * width change sets how many are needed and drops the old ones, the next draw builds them from the
 * relative rectangle, and later draws only move them to the parent's origin. Code that changes the
 * angles must therefore set geometryChanged, or the old shapes are drawn again.
 */
#include "objects/shapes/ArcObject.h"

#include "objects/shapes/ShapeCanvas.h"
#include "rendering/RenderPrimitiveeGML.h"
#include "tags/TagValue.h"

#include <cstdlib>

namespace {

constexpr int32_t kArcOne = 0x10000;
constexpr uint32_t kArcQuality = 0x7FFF;
// pi / 180 in 16.16, truncated.
constexpr int64_t kRadiansPerDegree = 1143;

// The 64-bit step keeps the shifted value from overflowing. As the divisor is truncated, results
// come out slightly large: the full turn 0x6487E gives 23609817, about 360.26 degrees, so it does
// not fall short of a whole ellipse.
int32_t ArcToDegrees(int32_t radians)
{
    return static_cast<int32_t>((static_cast<int64_t>(radians) << 16) / kRadiansPerDegree);
}

int32_t ArcFloorToPixel(int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) & ~int64_t{0xFFFF}); }
int32_t ArcCeilToPixel(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + 0xFFFF) & ~int64_t{0xFFFF}); }

} // namespace

ShapeBase::ShapeBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder) : ShapeObject(parent, tagBinder) {}

void ShapeBase::SetLineWidth(int32_t pixels) { SetLineWidthFixed(pixels * kArcOne); }

void ShapeBase::SetLineWidthFixed(int32_t width)
{
    m_lineWidth = width;
    geometryChanged = true;
    Invalidate();
}

ArcObject::ArcObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area,
                     uint32_t borderColour)
    : ShapeBase(parent, tagBinder)
{
    m_border.emplace(ColourBinding::Constant(&Common(), borderColour));
    m_fill.emplace(ColourBinding::Constant(&Common(), 0xFF000000u));
    SetObjectRect(*this, area);
}

ArcObject::ArcObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                     const ShapeRecordValues& record, const SelectionTableSet* tables)
    : ShapeBase(parent, tagBinder), m_widthFromTag(record.WidthFromTag())
{
    m_border.emplace(ColourBinding::FromSpec(&Common(), tables, record.border));
    m_fill.emplace(ColourBinding::FromSpec(&Common(), tables, record.fill));
    SetObjectRect(*this, header.Rect());
    BlinkConditions::FromRecord(m_blink, &Common(), record.style, record.borderBlinkTag, record.fillBlinkTag);
    // Set before SetUpRings, which reads it to decide whether rings are needed at all.
    filled = record.Filled();
    if (m_widthFromTag) {
        m_widthTag = Common().BindTagById(static_cast<int32_t>(record.width));
        m_lineWidth = WidthFromTag(m_widthTag) * kArcOne;
    } else {
        m_lineWidth = Fixed16::ClampPixels(record.width & 0xFFFF) * kArcOne;
    }
    SetUpRings();
    geometryChanged = true;
    Invalidate();
}

ArcObject::~ArcObject()
{
    // m_blink unbinds its own tags when it is destroyed after this body, so only the width tag is
    // released here.
    DetachFromCommon();
    Common().UnbindTag(m_widthTag);
}

void ArcObject::SetArea(const CGUIRect& rect)
{
    SetObjectRect(*this, rect);
    geometryChanged = true;
    Invalidate();
}

void ArcObject::SetLineWidth(int32_t pixels) { SetLineWidthFixed(pixels * kArcOne); }

void ArcObject::SetLineWidthFixed(int32_t width)
{
    m_lineWidth = width;
    SetUpRings();
    geometryChanged = true;
    Invalidate();
}

// Counts the shapes and discards the old ones; BuildRings creates the new set at the next draw.
// The quotient is taken in 16.16 and rounded up twice: 12.0 / 9.0 gives 87382, which becomes 2
// rings, while exactly 18.0 gives 131072 and also 2.
void ArcObject::SetUpRings()
{
    std::size_t count = 0;
    if (!filled) {
        count = 1;
        if (m_lineWidth > kLargestRingWidth) {
            const int64_t steps = ((static_cast<int64_t>(m_lineWidth) << 16) + kRingStep - 1) / kRingStep;
            count = static_cast<std::size_t>((steps + 0xFFFF) >> 16);
        }
    }
    m_ringCount = count;
    m_rings.clear();
}

void ArcObject::OnTagChanged(DataModel::DataAbs* changed)
{
    if (m_widthTag != nullptr && m_widthTag->GetData() == changed) {
        SetLineWidth(WidthFromTag(m_widthTag));
    }
    m_blink.OnTagChanged(changed);
    m_border->OnTagChanged(changed, false);
    m_fill->OnTagChanged(changed, false);
}

// The shapes hold parent-relative coordinates, so a move inside the parent needs a rebuild; a move
// of the parent does not, as DrawRings applies its origin at each draw.
void ArcObject::OnMoved()
{
    geometryChanged = true;
    Invalidate();
}

bool ArcObject::DoDraw()
{
    if (!DrawAllowed()) {
        return false;
    }
    const bool off = BlinkOffPhase();
    if (filled) {
        DrawFilled(GetAbsRect(), off);
    } else {
        DrawRings(off);
    }
    return true;
}

void ArcObject::DrawFilled(const CGUIRect& area, bool off)
{
    ShapeCanvas canvas;
    const bool borderBlinks = m_blink.IsActive1();
    const bool fillBlinks = m_blink.IsActive2();
    // With the border in its off phase the fill keeps to the area inside the outline instead of
    // spreading into the border's place. If both blink, or the line leaves no valid inner
    // rectangle, nothing is drawn.
    if (off && borderBlinks) {
        if (!fillBlinks) {
            const CGUIRect inner = ShrinkShapeRect(area, m_lineWidth);
            if (inner.IsValid()) {
                canvas.FillEllipse(inner, 0, FillColour(), BorderColour());
            }
        }
        return;
    }
    if (off && fillBlinks) {
        canvas.DrawArc(area, 0, 360 * kArcOne, BorderColour(), m_lineWidth);
        return;
    }
    canvas.FillEllipse(area, m_lineWidth, FillColour(), BorderColour());
}

bool ArcObject::BuildRings()
{
    if (m_rings.size() != m_ringCount) {
        // Made at the first draw: the render shapes belong to the screen being drawn on.
        ShapeCanvas canvas;
        m_rings.clear();
        for (std::size_t i = 0; i < m_ringCount; ++i) {
            auto shape = canvas.CreateShape();
            if (!shape) {
                m_rings.clear();
                return false;
            }
            m_rings.push_back(std::move(shape));
        }
    }
    const CGUIRect area = GetRelRect();
    const int32_t start = ArcToDegrees(startAngle);
    const int32_t end = ArcToDegrees(endAngle);
    if (m_rings.size() == 1) {
        return m_rings.front()->SetArc(area, kArcQuality, filled, m_lineWidth, start, end);
    }
    const auto n = static_cast<int32_t>(m_rings.size());
    for (int32_t i = 0; i < n; ++i) {
        CGUIRect ring = ShrinkShapeRect(area, i * kRingStep);
        // Each ring lies 9 pixels further in than the one before and is 10 wide, so neighbours
        // overlap. The last one is moved back out to fit the line width: at width 12, n is 2 and
        // its inset is 9 - (18 - 12) = 3 pixels.
        if (i == n - 1) {
            ring = ShrinkShapeRect(ring, -(n * kRingStep - m_lineWidth));
            ring = CGUIRect(ArcFloorToPixel(ring.x1), ArcFloorToPixel(ring.y1), ArcCeilToPixel(ring.x2), ArcCeilToPixel(ring.y2));
        }
        if (!m_rings[static_cast<std::size_t>(i)]->SetArc(ring, kArcQuality, filled, kLargestRingWidth, start, end)) {
            return false;
        }
    }
    return true;
}

void ArcObject::DrawRings(bool off)
{
    if ((off && m_blink.IsActive1()) || (m_lineWidth >> 16) < 1 || m_ringCount == 0) {
        return;
    }
    if (geometryChanged || m_rings.size() != m_ringCount) {
        // A ring the renderer refuses is tried again at the next draw.
        if (!BuildRings()) {
            return;
        }
        geometryChanged = false;
    }
    int32_t originX = 0;
    int32_t originY = 0;
    ParentOrigin(originX, originY);
    ShapeCanvas canvas;
    const uint32_t colour = BorderColour();
    for (const auto& ring : m_rings) {
        ring->MoveTo(originX, originY);
        canvas.DrawShape(*ring, colour, m_lineWidth);
    }
}
