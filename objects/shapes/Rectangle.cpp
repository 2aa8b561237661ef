/*
 * Builds a rectangle from a decoded record or from constant colours, and draws it as a fill with
 * the border on top. The line width is kept in 16.16; the constructor sets it and OnTagChanged
 * sets it again when its tag changes. DoDraw takes the box, the blink phase and both blink
 * conditions once and hands them to the rounded or the plain path. Both paths leave out a blinking
 * part in the off phase and may shrink the fill, depending on the line width.
 */
#include "objects/shapes/Rectangle.h"

#include "objects/shapes/ShapeCanvas.h"
#include "tags/TagValue.h"

namespace {

constexpr int32_t kRectOne = 0x10000;

// Drops the fraction: a width of 0x18000 counts as 1 pixel, and one below 0x10000 as 0, which
// means no border is drawn.
int32_t RectWholePixels(int32_t fixed) { return fixed >> 16; }

} // namespace

Rectangle::Rectangle(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                     const ShapeRecordValues& record, const SelectionTableSet* tables)
    : ShapeObject(parent, tagBinder), m_widthFromTag(record.WidthFromTag())
{
    if (m_widthFromTag) {
        // With this flag the record's width field is a tag id, not a size. The first width is read
        // here, since OnTagChanged only follows later changes.
        m_widthTag = Common().BindTagById(static_cast<int32_t>(record.width));
        m_lineWidth = WidthFromTag(m_widthTag) * kRectOne;
    } else {
        m_lineWidth = Fixed16::ClampPixels(record.width & 0xFFFF) * kRectOne;
    }
    m_border.emplace(ColourBinding::FromSpec(&Common(), tables, record.border));
    m_fill.emplace(ColourBinding::FromSpec(&Common(), tables, record.fill));
    BlinkConditions::FromRecord(m_blink, &Common(), record.style, record.borderBlinkTag, record.fillBlinkTag);
    SetObjectRect(*this, header.Rect());
}

Rectangle::Rectangle(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area,
                     uint32_t borderColour, uint32_t fillColour)
    : ShapeObject(parent, tagBinder)
{
    m_border.emplace(ColourBinding::Constant(&Common(), borderColour));
    m_fill.emplace(ColourBinding::Constant(&Common(), fillColour));
    SetObjectRect(*this, area);
}

Rectangle::~Rectangle()
{
    // Must come before the members go: a tag change arriving later would call OnTagChanged, which
    // is pure virtual once only the base is left.
    DetachFromCommon();
    Common().UnbindTag(m_widthTag);
}

void Rectangle::SetCornerRadii(int32_t radiusX, int32_t radiusY)
{
    m_radiusX = radiusX;
    m_radiusY = radiusY;
}

void Rectangle::OnTagChanged(DataModel::DataAbs* changed)
{
    if (m_widthTag != nullptr && m_widthTag->GetData() == changed) {
        m_lineWidth = WidthFromTag(m_widthTag) * kRectOne;
        Invalidate();
    }
    // These hear of each change, even one that matched the width tag, because one tag may drive
    // the width, a colour and a blink condition together.
    m_blink.OnTagChanged(changed);
    m_border->OnTagChanged(changed, false);
    m_fill->OnTagChanged(changed, false);
}

bool Rectangle::DoDraw()
{
    if (!DrawAllowed()) {
        return false;
    }
    const CGUIRect area = GetAbsRect();
    const bool off = BlinkOffPhase();
    // One non-zero radius is enough for the rounded path.
    if (m_radiusX != 0 || m_radiusY != 0) {
        DrawRounded(area, off, m_blink.IsActive1(), m_blink.IsActive2());
    } else {
        DrawPlain(area, off, m_blink.IsActive1(), m_blink.IsActive2());
    }
    return true;
}

void Rectangle::DrawRounded(const CGUIRect& area, bool off, bool borderBlinks, bool fillBlinks)
{
    ShapeCanvas canvas;
    const int32_t w = m_lineWidth;
    const int32_t h = w / 2;
    const bool hasBorder = RectWholePixels(w) >= 1;
    const bool borderOff = off && borderBlinks;
    if (m_filled) {
        if (off && fillBlinks) {
            // Only the frame stays; with a blinking border too nothing does.
            if (!borderOff && hasBorder) {
                canvas.DrawRoundRectFrame(area, m_radiusX, m_radiusY, BorderColour(), w);
            }
            return;
        }
        CGUIRect fillArea = borderOff ? ShrinkShapeRect(area, w) : area;
        int32_t fillRadiusX = m_radiusX;
        int32_t fillRadiusY = m_radiusY;
        if (RectWholePixels(w) >= 2) {
            if (borderOff) {
                // The hidden border's room stays free, so the smaller fill gets smaller corners.
                // With width 4 and radius 10 the area shrinks by 4 pixels a side and the radius
                // becomes 8; a radius of 2 or less becomes 1 pixel, not 0.
                fillRadiusX = m_radiusX > h ? m_radiusX - h : kRectOne;
                fillRadiusY = m_radiusY > h ? m_radiusY - h : kRectOne;
            } else {
                fillArea = ShrinkShapeRect(fillArea, h);
            }
        }
        canvas.FillRoundRect(fillArea, fillRadiusX, fillRadiusY, FillColour());
    }
    if (!borderOff && hasBorder) {
        canvas.DrawRoundRectFrame(area, m_radiusX, m_radiusY, BorderColour(), w);
    }
}

void Rectangle::DrawPlain(const CGUIRect& area, bool off, bool borderBlinks, bool fillBlinks)
{
    ShapeCanvas canvas;
    const int32_t w = m_lineWidth;
    const bool hasBorder = RectWholePixels(w) >= 1;
    const bool borderOff = off && borderBlinks;
    if (m_filled) {
        if (off && fillBlinks) {
            if (!borderOff && hasBorder) {
                canvas.DrawRectFrame(area, BorderColour(), w);
            }
            return;
        }
        CGUIRect fillArea = area;
        // In kit mode a border of 2 pixels or more moves the fill in by half its width, so width 4
        // gives 2 pixels a side; otherwise the fill keeps the full box.
        if (canvas.IsKitMode() && RectWholePixels(w) >= 2) {
            fillArea = ShrinkShapeRect(fillArea, w / 2);
        }
        if (borderOff) {
            fillArea = ShrinkShapeRect(fillArea, w);
        }
        canvas.FillRect(fillArea, FillColour());
    }
    if (!borderOff && hasBorder) {
        canvas.DrawRectFrame(area, BorderColour(), w);
    }
}
