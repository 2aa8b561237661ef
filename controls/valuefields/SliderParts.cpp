/*
 * Builds the two children of a slider from the slider's own data. The knob is an ordinary picture
 * whose header is derived from the slider's, while the track passes its geometry on to the kit
 * slider.
 */
#include "controls/valuefields/SliderParts.h"

#include "objects/style/FrameStyles.h"
#include "platform/kit/FixedPoint.h"

namespace {

// The slider's header as the knob's: click mode (auto-repeat and the high bits kept), the
// knob's place and frame.
ObjectHeader KnobHeader(ObjectHeader header, const CGUIRect& rect, uint8_t frameStyle)
{
    // Replaces the low four bits by 1 and keeps the upper four: 0xA3 becomes 0xA1. The header is a
    // by-value copy, so the slider's own stays unchanged.
    header.touchByte = static_cast<uint8_t>((header.touchByte & 0xF0) | 1);
    header.left = static_cast<int16_t>(Fixed16::ToPixels(rect.GetX1()));
    header.top = static_cast<int16_t>(Fixed16::ToPixels(rect.GetY1()));
    header.right = static_cast<int16_t>(Fixed16::ToPixels(rect.GetX2()));
    header.bottom = static_cast<int16_t>(Fixed16::ToPixels(rect.GetY2()));
    header.frameStyle = frameStyle;
    return header;
}

} // namespace

SliderTrack::SliderTrack(CGUICompositeObject* parent, const CGUIRect& rect, int32_t base, int32_t orientation)
    : CGUISlider(parent, rect, 0, 0, 0, 1, base, orientation)
{
}

SliderKnob::SliderKnob(CGUICompositeObject* slider, TagBinderAbs* tagBinder, const ObjectHeader& sliderHeader,
                       const CGUIRect& rect, const ControlDefaults& style, uint8_t frameStyle)
    : PictureObject(slider, tagBinder, KnobHeader(sliderHeader, rect, frameStyle))
{
    Common().SetFramePainter(FrameStyleFactory::Create(&Common(), style, frameStyle, frameStyle == 2));
    // Touches pass the knob by, so a hit on it has to be asked for through Contains.
    NotHitTestable = 1;
    SetFocussable(false);
}

bool SliderKnob::Contains(int32_t x, int32_t y) const
{
    const CGUIRect r = GetAbsRect();
    return x >= r.GetX1() && x < r.GetX2() && y >= r.GetY1() && y < r.GetY2();
}
