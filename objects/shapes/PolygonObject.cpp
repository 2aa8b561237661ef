/*
 * Draws a closed polygon whose points are kept in 16.16 relative to the parent, apart from the
 * box. The object's rectangle is the record's base box grown for the outline; PlaceBox and OnMoved
 * convert between the two in opposite directions, so their arithmetic must stay matched. A width
 * change regrows the box and leaves the points alone, while a move shifts both. DoDraw adds the
 * parent's origin and picks fill, outline or both by the blink state.
 */
#include "objects/shapes/PolygonObject.h"

#include "objects/shapes/ShapeCanvas.h"
#include "tags/TagValue.h"

namespace {

constexpr int32_t kPolygonOne = 0x10000;

// Half the width as the 16.16 product w x 0.5.
int32_t PolygonHalfWidth(int32_t width) { return static_cast<int32_t>((int64_t{width} * 0x8000) >> 16); }

} // namespace

PolygonObject::PolygonObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                             const ShapeRecordValues& record, const SelectionTableSet* tables)
    : ShapeObject(parent, tagBinder), m_widthFromTag(record.WidthFromTag())
{
    BlinkConditions::FromRecord(m_blink, &Common(), record.style, record.borderBlinkTag, record.fillBlinkTag);
    m_border.emplace(ColourBinding::FromSpec(&Common(), tables, record.border));
    m_fill.emplace(ColourBinding::FromSpec(&Common(), tables, record.fill));
    m_baseBox = header.Rect();
    if (m_widthFromTag) {
        m_widthTag = Common().BindTagById(static_cast<int32_t>(record.width));
        m_lineWidth = WidthFromTag(m_widthTag) * kPolygonOne;
    } else {
        m_lineWidth = Fixed16::ClampPixels(record.width & 0xFFFF) * kPolygonOne;
    }
    PlaceBox();
}

PolygonObject::~PolygonObject()
{
    DetachFromCommon();
    Common().UnbindTag(m_widthTag);
}

// A base from x 10 to 50 with a 4 pixel line gives 8 to 53: half the width on each side and one
// more pixel at the right, and likewise at the bottom.
void PolygonObject::PlaceBox()
{
    const int32_t h = PolygonHalfWidth(m_lineWidth);
    SetObjectRect(*this, CGUIRect(m_baseBox.x1 - h, m_baseBox.y1 - h, m_baseBox.x2 + h + kPolygonOne,
                                  m_baseBox.y2 + h + kPolygonOne));
}

void PolygonObject::SetPoints(const std::vector<Point>& pixels)
{
    m_points.clear();
    m_points.reserve(pixels.size() + 1);
    for (const Point& p : pixels) {
        m_points.push_back({p.x * kPolygonOne, p.y * kPolygonOne});
    }
    // Repeating the first point closes the outline, so three corners are stored as four entries;
    // without corners the list stays empty and DoDraw draws nothing.
    if (!m_points.empty()) {
        m_points.push_back(m_points.front());
    }
}

void PolygonObject::OnTagChanged(DataModel::DataAbs* changed)
{
    if (m_widthTag != nullptr && m_widthTag->GetData() == changed) {
        // From the base box each time: a box grown from the box before would grow with every change.
        m_lineWidth = WidthFromTag(m_widthTag) * kPolygonOne;
        PlaceBox();
        Invalidate();
    }
    m_blink.OnTagChanged(changed);
    m_border->OnTagChanged(changed, false);
    m_fill->OnTagChanged(changed, false);
}

void PolygonObject::OnMoved()
{
    // The geometry tags placed the grown box; the base box and the points follow its corner.
    const int32_t h = PolygonHalfWidth(m_lineWidth);
    const CGUIRect area = GetRelRect();
    const CGUIRect moved(area.x1 + h, area.y1 + h, area.x2 - h - kPolygonOne, area.y2 - h - kPolygonOne);
    // The shift is measured against the old base box, which is therefore replaced last. Only the
    // corner counts here: a changed size reaches the base box but does not scale the points.
    const int32_t dx = moved.x1 - m_baseBox.x1;
    const int32_t dy = moved.y1 - m_baseBox.y1;
    for (Point& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    m_baseBox = moved;
}

bool PolygonObject::DoDraw()
{
    const bool hasBorder = (m_lineWidth >> 16) >= 1;
    if (!DrawAllowed() || (!m_filled && !hasBorder) || m_points.empty()) {
        return false;
    }
    int32_t originX = 0;
    int32_t originY = 0;
    ParentOrigin(originX, originY);
    std::vector<int32_t> placed;
    placed.reserve(m_points.size() * 2);
    for (const Point& p : m_points) {
        placed.push_back(p.x + originX);
        placed.push_back(p.y + originY);
    }
    // Counts points, not coordinates: a closed triangle has 4 points and 8 values in placed.
    const auto count = static_cast<uint32_t>(m_points.size());
    const bool off = BlinkOffPhase();
    const bool borderOff = off && m_blink.IsActive1();
    const bool fillOff = off && m_blink.IsActive2();
    ShapeCanvas canvas;
    canvas.SetKitMode(true);
    if (m_filled) {
        // Border in its off phase: a border width of 0 leaves the fill alone, and if the fill
        // blinks too, nothing is drawn.
        if (borderOff) {
            if (!m_blink.IsActive2()) {
                canvas.FillPolygonWithBorder(placed.data(), count, 0, FillColour(), BorderColour());
                return true;
            }
            return false;
        }
        if (fillOff) {
            if (hasBorder) {
                canvas.DrawPolygonOutline(placed.data(), count, BorderColour(), m_lineWidth);
            }
            return hasBorder;
        }
        canvas.FillPolygonWithBorder(placed.data(), count, m_lineWidth, FillColour(), BorderColour());
        return true;
    }
    // An unfilled polygon gets here only with a border of at least one pixel, so the outline below
    // needs no further width test.
    if (borderOff) {
        return false;
    }
    canvas.DrawPolygonOutline(placed.data(), count, BorderColour(), m_lineWidth);
    return true;
}
