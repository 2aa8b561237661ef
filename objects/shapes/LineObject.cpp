/*
 * Places and draws one straight line whose direction is kept as two mirror flags. The box from the
 * header stays as the ungrown base; SetLineWidth grows it by a margin for width and caps, and
 * DoDraw takes the same margin off again to find the end points. Construction only stores the
 * blink settings, so UpdateBlink must run afterwards to bind the blink tag and join the blink set.
 * From then on OnTagChanged adjusts width, blinking and colour.
 */
#include "objects/shapes/LineObject.h"

#include "objects/core/ScreenServices.h"
#include "objects/shapes/ShapeCanvas.h"
#include "project/RecordParts.h"
#include "tags/TagValue.h"

namespace {

constexpr int32_t kLineOne = 0x10000;
constexpr int32_t kCapMarginOfThinLine = 10 * kLineOne;

} // namespace

// Byte 3 is not read; the colour starts at byte 8 and the blink tag follows at 16.
LineRecordValues LineRecordValues::Decode(const uint8_t (&bytes)[kSize])
{
    LineRecordValues values;
    values.flags = bytes[0];
    values.dashStyle = bytes[1];
    values.caps = bytes[2];
    values.width = LoadU32(bytes + 4);
    values.colour = DecodeShapeColour(bytes + 8);
    values.blinkTag = static_cast<int32_t>(LoadU32(bytes + 16));
    values.x1 = LoadI16(bytes + 20);
    values.y1 = LoadI16(bytes + 22);
    values.x2 = LoadI16(bytes + 24);
    values.y2 = LoadI16(bytes + 26);
    return values;
}

// A vertical line from y 5 to y 20 ends at 19, whichever point comes first. The second test sees
// the already shortened values, so a single point loses one in y only.
void LineRecordValues::ShortenAxisParallel()
{
    if (x1 == x2) {
        int16_t& larger = y1 > y2 ? y1 : y2;
        --larger;
    }
    if (y1 == y2) {
        int16_t& larger = x1 > x2 ? x1 : x2;
        --larger;
    }
}

LineObject::LineObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                       const LineRecordValues& record, const SelectionTableSet* tables)
    : ShapeObject(parent, tagBinder), m_widthFromTag((record.flags & 0x01) != 0),
      m_blinks((record.flags & 0x02) != 0), m_blinkByTag((record.flags & 0x04) != 0),
      m_blinkWhileTrue((record.flags & 0x08) != 0), m_blinkTagId(record.blinkTag), m_dashStyle(record.dashStyle),
      m_startCap(static_cast<uint8_t>(record.caps & 0x0F)), m_endCap(static_cast<uint8_t>(record.caps >> 4))
{
    m_colour.emplace(ColourBinding::FromSpec(&Common(), tables, record.colour));
    // The box does not tell which corner the line starts from: a line from (50, 10) to (20, 40) is
    // mirrored in x only, so it starts at the top right and runs down to the left.
    Common().SetMirrored(record.x1 > record.x2, record.y1 > record.y2);
    Common().SetSizeTagsGiveCorner(true);
    // The box as the object would hold it; the object itself takes its place once, with the
    // line's margin (a screen of lines set each rectangle twice).
    const CGUIRect box = header.Rect();
    m_baseBox = CGUIRect::FromSize(box.x1, box.y1, box.GetWidth(), box.GetHeight());
    int32_t pixels = Fixed16::ClampPixels(record.width & 0xFFFF);
    if (m_widthFromTag) {
        m_widthTag = Common().BindTagById(static_cast<int32_t>(record.width));
        pixels = WidthFromTag(m_widthTag);
    }
    SetLineWidth(m_baseBox, pixels);
}

LineObject::~LineObject()
{
    DetachFromCommon();
    Common().UnbindTag(m_widthTag);
    Common().UnbindTag(m_blinkTag);
}

// Without caps the margin is the line width; with a cap it is five times that, so 3 pixels give
// 15, except that a 1 pixel line gets 10. Pass the ungrown box, since one that already holds a
// margin would grow with each change. The base is not stored: a later width tag change starts from
// m_baseBox.
void LineObject::SetLineWidth(const CGUIRect& base, int32_t pixels)
{
    // A damaged width may reach the geometry's largest value; the margins and the overhang
    // derived from it saturate instead of wrapping round.
    m_lineWidth = Fixed16::FromPixels(Fixed16::ClampPixels(pixels));
    if (m_startCap == 0 && m_endCap == 0) {
        m_margin = m_lineWidth;
    } else {
        m_margin = m_lineWidth == kLineOne ? kCapMarginOfThinLine
                                           : Fixed16::Saturate((int64_t{m_lineWidth} * 5 * kLineOne) >> 16);
    }
    Common().SetOutlineMargin(m_margin);
    SetObjectRect(*this, base.Expanded(m_margin));
}

bool LineObject::BlinksWhileTagIs(const TagValue& tag) const { return tag.AsBool() == m_blinkWhileTrue; }

// Run once after construction: each call binds the blink tag again, while the destructor releases
// one binding.
void LineObject::UpdateBlink()
{
    if (!m_blinks) {
        return;
    }
    if (!m_blinkByTag) {
        StartBlink(true);
        return;
    }
    if (m_blinkTagId == -1) {
        return;
    }
    m_blinkTag = Common().BindTagById(m_blinkTagId);
    if (m_blinkTag != nullptr) {
        StartBlink(BlinksWhileTagIs(*m_blinkTag));
    }
}

void LineObject::StartBlink(bool on)
{
    ScreenServicesSlot::Get().GetBlinkSet().Add(this);
    m_blinkingNow = on;
}

void LineObject::StopBlink()
{
    ScreenServicesSlot::Get().GetBlinkSet().Remove(this);
    // The blink's end never shows a line that its visibility conditions hide.
    if (!Common().IsHiddenByConditions()) {
        SetInvisible(false);
    }
    Invalidate();
    m_blinkingNow = false;
}

void LineObject::OnTagChanged(DataModel::DataAbs* changed)
{
    if (m_widthTag != nullptr && m_widthTag->GetData() == changed) {
        SetLineWidth(m_baseBox, WidthFromTag(m_widthTag));
        Invalidate();
    }
    // Tested apart from the width, as one tag may serve both.
    if (m_blinks && m_blinkByTag && m_blinkTag != nullptr && m_blinkTag->GetData() == changed) {
        if (BlinksWhileTagIs(*m_blinkTag)) {
            StartBlink(true);
        } else {
            StopBlink();
        }
    }
    m_colour->OnTagChanged(changed, false);
}

bool LineObject::DoDraw()
{
    if (!DrawAllowed() || (m_lineWidth >> 16) < 1 || (m_blinkingNow && BlinkOffPhase())) {
        return false;
    }
    const CGUIRect area = GetAbsRect();
    const bool xMirrored = Common().IsXMirrored();
    const bool yMirrored = Common().IsYMirrored();
    const int32_t m = m_margin;
    // Undoes the margin: a base from x 100 to 200 with margin 15 has the area 85 to 215, so the
    // line starts at 100, or at 200 when mirrored.
    const int32_t startX = xMirrored ? area.x2 - m : area.x1 + m;
    const int32_t startY = yMirrored ? area.y2 - m : area.y1 + m;
    const int32_t endX = xMirrored ? area.x1 + m : area.x2 - m;
    const int32_t endY = yMirrored ? area.y1 + m : area.y2 - m;
    ShapeCanvas canvas;
    canvas.IntersectClip(area);
    canvas.SetKitMode(true);
    canvas.DrawStyledLine(startX, startY, endX, endY, m_dashStyle, m_startCap, m_endCap,
                          Common().ResolveColour(m_colour->Get()), m_lineWidth);
    return true;
}
