/*
 * Turns pointer positions into an integer value and that value back into a knob rectangle. Values
 * pass through Snap, which holds them inside the range and on the step grid. Clicks and drags both
 * end in SetValueFromPosition, which inverts the mapping of GetKnobRect and calls PublishChange
 * only if the value moved. GetMinPos and GetMaxPos bound the knob's travel in both directions, so
 * a change to them shifts drawing and pointer mapping together.
 */
#include "platform/kit/CGUISlider.h"

#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/FixedPoint.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t kDefaultKnobLength = 0x100000; // 16 px
}

CGUISlider::CGUISlider(CGUICompositeObject* parent, const CGUIRect& rect, int32_t value, int32_t minimum,
                       int32_t maximum, int32_t step, int32_t base, int32_t orientation, uint32_t objectId)
    : CGUIObject(parent, rect, objectId), m_value(value), m_minimum(std::min(minimum, maximum)),
      m_maximum(std::max(minimum, maximum)), m_step(std::max(1, step)), m_base(base != 0 ? 1 : 0),
      m_orientation(orientation == VERTICAL ? VERTICAL : HORIZONTAL) {
    if (m_orientation == VERTICAL) {
        m_knobWidth = Width;
        m_knobHeight = kDefaultKnobLength;
    } else {
        m_knobWidth = kDefaultKnobLength;
        m_knobHeight = Height;
    }
    // The value can only be snapped here, once the range is ordered and the step is at least 1;
    // m_value is declared before them and so is initialised first.
    m_value = Snap(value);
}

void CGUISlider::SetImages(ImageResource_t background, ImageResource_t knobNormal, ImageResource_t knobHighlighted,
                           ImageResource_t knobPressed) {
    ChangeLook(m_images, std::array<ImageResource_t, 4>{background, knobNormal, knobHighlighted, knobPressed});
}

// Rounds to the nearest step counted from the minimum, not from zero. With a range of 0 to 10 and
// step 4, 5 gives (5 + 2) / 4 = 1 step, so 4, while 10 gives 3 steps, 12, which is cut back to 10.
// The sums are 64-bit because a wide int32 range would overflow.
int32_t CGUISlider::Snap(int32_t value) const {
    value = std::clamp(value, m_minimum, m_maximum);
    const int64_t steps = (static_cast<int64_t>(value) - m_minimum + m_step / 2) / m_step;
    return static_cast<int32_t>(std::min<int64_t>(m_minimum + steps * m_step, m_maximum));
}

void CGUISlider::SetStepSize(int32_t step) {
    m_step = std::max(1, step);
    SetValue(m_value);
}

void CGUISlider::SetRange(int32_t minimum, int32_t maximum) {
    ChangeLook(m_minimum, std::min(minimum, maximum));
    ChangeLook(m_maximum, std::max(minimum, maximum));
    SetValue(m_value);
}

void CGUISlider::SetValue(int32_t value) { ChangeLook(m_value, Snap(value)); }

void CGUISlider::SetBase(int32_t base) {
    if (ChangeLook(m_base, base != 0 ? 1 : 0)) {
        // Mirroring keeps the knob in place: in a range of 0 to 10 with step 1, value 3 becomes 7
        // and GetKnobRect gets the fraction 0.3 both times. The mirrored value can miss the step
        // grid, so it is snapped again: with step 4, value 4 becomes 6 and then 8.
        m_value = Snap(m_minimum + m_maximum - m_value);
    }
}

void CGUISlider::SetKnobWidth(int32_t width) { ChangeLook(m_knobWidth, std::max(0, width)); }
void CGUISlider::SetKnobHeight(int32_t height) { ChangeLook(m_knobHeight, std::max(0, height)); }
void CGUISlider::SetMinKnobLength(int32_t length) { ChangeLook(m_minKnobLength, std::max(0, length)); }
void CGUISlider::SetTrackDistance(int32_t distance) { ChangeLook(m_trackDistance, distance); }

int32_t CGUISlider::GetKnobLength() const {
    return std::max(m_orientation == VERTICAL ? m_knobHeight : m_knobWidth, m_minKnobLength);
}

// With a 100 px track, a 16 px knob and a distance of 2 px the knob travels from 2 to 82. A knob
// longer than the track can make the second term the smaller one; taking min here and max in
// GetMaxPos keeps the travel from going negative.
int32_t CGUISlider::GetMinPos() const {
    return std::min(m_trackDistance, Length() - GetKnobLength() - m_trackDistance);
}

int32_t CGUISlider::GetMaxPos() const {
    return std::max(m_trackDistance, Length() - GetKnobLength() - m_trackDistance);
}

CGUIRect CGUISlider::GetKnobRect() const {
    const int64_t span = static_cast<int64_t>(m_maximum) - m_minimum;
    // An empty range has no span to divide by, so its knob rests at fraction 0, or at 1 with base
    // 1.
    double f = span > 0 ? static_cast<double>(static_cast<int64_t>(m_value) - m_minimum) / static_cast<double>(span) : 0.0;
    if (m_base == 1) {
        f = 1.0 - f;
    }
    const int32_t along = Fixed16::RoundToPixel(
        GetMinPos() + static_cast<int32_t>(std::lround(f * static_cast<double>(GetMaxPos() - GetMinPos()))));
    const int32_t k = GetKnobLength();
    if (m_orientation == VERTICAL) {
        const int32_t x = Fixed16::RoundToPixel((Width - m_knobWidth) / 2);
        return CGUIRect::FromSize(x, along, m_knobWidth, k);
    }
    const int32_t y = Fixed16::RoundToPixel((Height - m_knobHeight) / 2);
    return CGUIRect::FromSize(along, y, k, m_knobHeight);
}

void CGUISlider::PublishChange() {
    Invalidate();
    if (m_changed) {
        m_changed(*this);
    }
}

void CGUISlider::SetWidth(int32_t width) {
    CGUIObject::SetWidth(width);
    if (m_orientation == VERTICAL && m_knobWidth > width) {
        m_knobWidth = width;
    }
}

void CGUISlider::SetHeight(int32_t height) {
    CGUIObject::SetHeight(height);
    if (m_orientation == HORIZONTAL && m_knobHeight > height) {
        m_knobHeight = height;
    }
}

void CGUISlider::SetValueFromPosition(int32_t absX, int32_t absY) {
    const int64_t span = static_cast<int64_t>(m_maximum) - m_minimum;
    const int32_t travel = GetMaxPos() - GetMinPos();
    // Either zero would become a divisor below; the value then stays as it is.
    if (span <= 0 || travel <= 0) {
        return;
    }
    const int32_t pointer = m_orientation == VERTICAL ? absY - GetAbsYPos() : absX - GetAbsXPos();
    // With a travel of 100 px over a range of 0 to 10, u is 10 px per unit. A pointer at 45 px
    // with a 16 px knob and MinPos 0 gives p = 37 px and 3.7 steps: value 3 for base 0, 10 - 4 = 6
    // for base 1.
    const double p = static_cast<double>(pointer) - GetMinPos() - GetKnobLength() / 2.0;
    const double u = static_cast<double>(travel) / static_cast<double>(span);
    const double steps = p / u;
    const double value = m_base == 0 ? m_minimum + std::floor(steps) : m_maximum - std::ceil(steps);
    const int32_t before = m_value;
    // The clamp works on doubles because converting one outside the int32 range is undefined.
    m_value = Snap(static_cast<int32_t>(std::clamp(value, static_cast<double>(m_minimum), static_cast<double>(m_maximum))));
    if (m_value != before) {
        PublishChange();
    }
}

bool CGUISlider::DoDraw() {
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (gfx == nullptr) {
        return false;
    }
    // Image id 0 draws nothing for its part; an image that is not loaded is drawn plainly.
    const CGUIRect r = GetAbsRect();
    const uint32_t saved = gfx->GetForegroundColor();
    if (m_images[0] != 0) {
        if (gfx->GetImgWidth(m_images[0]) > 0) {
            gfx->BlitImgExt(m_images[0], r);
        } else {
            gfx->SetForegroundColor(TrackColor);
            if (m_orientation == VERTICAL) {
                const int32_t cx = r.x1 + Width / 2;
                gfx->FilledRect(cx - 0x20000, r.y1, cx + 0x20000, r.y2);
            } else {
                const int32_t cy = r.y1 + Height / 2;
                gfx->FilledRect(r.x1, cy - 0x20000, r.x2, cy + 0x20000);
            }
        }
    }
    const CGUIRect knob = GetKnobRect().Moved(r.x1, r.y1);
    const bool pressed = CGUIEventHandler::GetInstance().GetPressedObject() == this;
    // The pressed picture is optional: with id 0 the normal one stays in use.
    const ImageResource_t knobImage = pressed && m_images[3] != 0 ? m_images[3] : m_images[1];
    if (knobImage != 0) {
        if (gfx->GetImgWidth(knobImage) > 0) {
            gfx->BlitImgExt(knobImage, knob);
        } else {
            gfx->SetForegroundColor(Disabled || GrayedOut ? 0xFFA0A0A0u : KnobColor);
            gfx->FilledRect(knob.x1, knob.y1, knob.x2, knob.y2);
        }
    }
    gfx->SetForegroundColor(saved);
    return true;
}

bool CGUISlider::OnButtonDown(int32_t, int32_t) { return false; }

bool CGUISlider::DoClick(int32_t x, int32_t y) {
    SetValueFromPosition(x, y);
    return false;
}

bool CGUISlider::DoDrag(int32_t, int32_t, int32_t absX, int32_t absY) {
    SetValueFromPosition(absX, absY);
    return false;
}

bool CGUISlider::OnButtonUp(int32_t, int32_t) { return false; }
