#pragma once
// A slider: an integer value in a range with a step, shown as a knob on a track.
//
// Geometry along the track (length L, knob length k, track distance a):
//   MinPos = min(a, L - k - a), MaxPos = max(a, L - k - a);
//   the knob lies at MinPos + f (MaxPos - MinPos), f = (value - min) / (max - min) (1 - f for
//   base 1), centred across the track, rounded to whole pixels.
// A drag or click sets the value whose knob centre lies under the pointer: with p the pointer's
// position along the track from the slider's start, less MinPos and k / 2, and
// u = (MaxPos - MinPos) / (max - min), value = min + floor(p / u) (base 0) or max - ceil(p / u)
// (base 1), clamped. The slider's handlers never report an event as handled, so its parent
// sees all of them. Every change of value, range or base is published (callback and redraw).

#include "platform/kit/CGUIObject.h"
#include "platform/kit/gfx/CGfxWrap.h"

#include <array>
#include <cstdint>
#include <functional>

class CGUISlider : public CGUIObject {
public:
    enum Orientation : int32_t { HORIZONTAL = 0, VERTICAL = 1 };
    using Changed = std::function<void(CGUISlider& slider)>;

    CGUISlider(CGUICompositeObject* parent, const CGUIRect& rect, int32_t value, int32_t minimum, int32_t maximum,
               int32_t step, int32_t base, int32_t orientation, uint32_t objectId = 0);

    // Background, knob normal, knob highlighted, knob pressed. Id 0 draws nothing for the part; a
    // picture that is not loaded is replaced by a plain track or knob. Default: ids -24 to -21.
    void SetImages(ImageResource_t background, ImageResource_t knobNormal, ImageResource_t knobHighlighted,
                   ImageResource_t knobPressed);
    void SetStepSize(int32_t step);
    int32_t GetStepSize() const { return m_step; }
    // Keeps the value inside.
    void SetRange(int32_t minimum, int32_t maximum);
    // Clamped to the range and snapped to the step grid.
    void SetValue(int32_t value);
    int32_t GetValue() const { return m_value; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    // 0: the minimum at the start of the track (left or top); 1: at its end. A change mirrors the
    // value (min + max - value).
    void SetBase(int32_t base);
    int32_t GetBase() const { return m_base; }
    int32_t GetOrientation() const { return m_orientation; }

    // Knob size (16.16) and the shortest knob length along the track.
    void SetKnobWidth(int32_t width);
    void SetKnobHeight(int32_t height);
    int32_t GetKnobWidth() const { return m_knobWidth; }
    int32_t GetKnobHeight() const { return m_knobHeight; }
    void SetMinKnobLength(int32_t length);
    void SetTrackDistance(int32_t distance);
    int32_t GetTrackDistance() const { return m_trackDistance; }
    int32_t GetKnobLength() const;
    int32_t GetMinPos() const;
    int32_t GetMaxPos() const;
    // Relative to the slider, 16.16.
    CGUIRect GetKnobRect() const;

    // Tells the callback and redraws.
    void PublishChange();
    void SetChangedCallback(Changed callback) { m_changed = std::move(callback); }

    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    bool DoDraw() override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;
    bool OnButtonUp(int32_t x, int32_t y) override;

    // Sets the value from a pointer position (absolute 16.16) by the rule above.
    void SetValueFromPosition(int32_t absX, int32_t absY);

    uint32_t TrackColor = 0xFFC0C0C0u;
    uint32_t KnobColor = 0xFF404040u;

private:
    int32_t Length() const { return m_orientation == VERTICAL ? Height : Width; }
    int32_t Snap(int32_t value) const;

    int32_t m_value;
    int32_t m_minimum;
    int32_t m_maximum;
    int32_t m_step;
    int32_t m_base;
    int32_t m_orientation;
    int32_t m_knobWidth;
    int32_t m_knobHeight;
    int32_t m_minKnobLength = 0x80000;
    int32_t m_trackDistance = 0;
    // The kit's default slider pictures until SetImages replaces them.
    std::array<ImageResource_t, 4> m_images{-24, -23, -22, -21};
    Changed m_changed;
};
