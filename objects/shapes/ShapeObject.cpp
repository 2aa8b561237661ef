/*
 * Turns the raw bytes of a shape record into values and gives the shapes their shared behaviour.
 * Tag changes and moves arrive at ShapeCommon, which passes them to the shape until the shape's
 * destructor detaches it. The remaining functions work out the line width, the parent's origin and
 * shrunken boxes for the drawing code.
 */
#include "objects/shapes/ShapeObject.h"

#include "objects/core/ScreenServices.h"
#include "objects/core/TagBinderAbs.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/RecordParts.h"
#include "tags/TagValue.h"

#include <algorithm>

ShapeRecordValues ShapeRecordValues::Decode(const uint8_t* bytes, std::size_t size)
{
    // Zeroed and as long as the longest record, so the loads below stay in bounds for shorter
    // ones. A 32-byte record gives 0 for both last words, a 34-byte one for word34.
    uint8_t full[kRoundedSize] = {};
    std::copy_n(bytes, std::min(size, kRoundedSize), full);
    ShapeRecordValues values;
    values.style = full[0];
    values.width = LoadU32(full + 4);
    values.border = DecodeShapeColour(full + 8);
    values.fill = DecodeShapeColour(full + 16);
    values.borderBlinkTag = static_cast<int32_t>(LoadU32(full + 24));
    values.fillBlinkTag = static_cast<int32_t>(LoadU32(full + 28));
    values.word32 = LoadU16(full + 32);
    values.word34 = LoadU16(full + 34);
    return values;
}

ColourSpec DecodeShapeColour(const uint8_t* part)
{
    ColourSpec spec;
    spec.kind = part[0];
    spec.tableIndex = LoadU16(part + 2);
    // The same four bytes hold either a colour or a tag id. For kind 0 the bytes 10 20 30 FF (hex)
    // become 0xFF102030.
    if (spec.kind == 0) {
        spec.colourOrTag = Rgba::From(part + 4).ToArgb();
    } else {
        spec.colourOrTag = LoadU32(part + 4);
    }
    return spec;
}

ShapeCommon::ShapeCommon(ShapeObject& shape, CGUIObject* owner, TagBinderAbs* tagBinder)
    : ScreenObjectCommon(owner, tagBinder, false, false, false), m_shape(shape)
{
}

void ShapeCommon::Refresh(DataModel::DataAbs* changed)
{
    ScreenObjectCommon::Refresh(changed);
    // Detaching stops only the hand-over; the common part above still reacts.
    if (m_attached) {
        m_shape.OnTagChanged(changed);
    }
}

void ShapeCommon::OnGeometryChanged()
{
    if (m_attached) {
        m_shape.OnMoved();
    }
}

bool InvalidateUnlessInvisible::Execute(intptr_t, intptr_t)
{
    if (!m_object.Invisible) {
        m_object.Invalidate();
    }
    return true;
}

// The box starts empty; the derived constructor sets the real one.
ShapeObject::ShapeObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder)
    : CGUIObject(parent, CGUIRect(0, 0, 0, 0)), m_common(*this, this, tagBinder)
{
    NotHitTestable = 1;
}

bool ShapeObject::DrawDecorations()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

int32_t ShapeObject::WidthFromTag(const TagValue* tag) const
{
    if (tag == nullptr) {
        return 1;
    }
    const int32_t value = tag->AsInt32();
    if (value <= 0) {
        return 0;
    }
    if (const auto* container = dynamic_cast<const CGUIObject*>(m_common.GetTagBinder())) {
        // Callers multiply the result by 0x10000, so it must stay within what 16.16 holds. A tag
        // value of 50 in a container 30 pixels high gives 30.
        return std::min({value, container->GetHeight() >> 16, Fixed16::kLargestPixels});
    }
    // A width the kit's 16.16 cannot hold is cut to the largest it can.
    return std::min(value, Fixed16::kLargestPixels);
}

bool ShapeObject::DrawAllowed() const { return ScreenServicesSlot::Get().FullScreenCheck(*this); }

bool ShapeObject::BlinkOffPhase() { return ScreenServicesSlot::Get().GetBlinkSet().IsPhaseOn(); }

void ShapeObject::ParentOrigin(int32_t& x, int32_t& y) const
{
    const CGUIRect absolute = GetAbsRect();
    // Absolute minus relative position: a shape at 120 on the screen and 20 in its parent gives
    // 100.
    x = absolute.x1 - XPos;
    y = absolute.y1 - YPos;
}

CGUIRect ShrinkShapeRect(const CGUIRect& rect, int32_t d)
{
    CGUIRect shrunk(rect.x1 + d, rect.y1 + d, rect.x2 - d, rect.y2 - d);
    // A box from 0 to 10 shrunk by 6 would run from 6 to 4 and becomes invalid; shrunk by 5 it has
    // no extent but is not inverted.
    if (d > 0 && (shrunk.x2 < shrunk.x1 || shrunk.y2 < shrunk.y1)) {
        shrunk.SetInvalid();
    }
    return shrunk;
}
