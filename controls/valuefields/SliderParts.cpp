#include "controls/valuefields/SliderParts.h"

#include "objects/FrameStyles.h"

SliderTrack::SliderTrack(CGUICompositeObject* parent, const CGUIRect& rect, int32_t base, int32_t orientation)
    : CGUISlider(parent, rect, 0, 0, 0, 1, base, orientation)
{
}

SliderKnob::SliderKnob(CGUICompositeObject* slider, TagBinderAbs* tagBinder, const CGUIRect& rect,
                       const ControlDefaults& style, uint8_t frameStyle)
    : ScreenObjectBase(slider, tagBinder)
{
    SetObjectRect(*this, rect);
    Common().SetFramePainter(FrameStyleFactory::Create(&Common(), style, frameStyle, frameStyle == 2));
    NotHitTestable = 1;
    SetFocussable(false);
}

bool SliderKnob::Contains(int32_t x, int32_t y) const
{
    const CGUIRect r = GetAbsRect();
    return x >= r.GetX1() && x < r.GetX2() && y >= r.GetY1() && y < r.GetY2();
}
