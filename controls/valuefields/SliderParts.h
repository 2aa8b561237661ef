#pragma once
// The two children of a slider: the track (the kit slider, which holds the position as an
// integer and does the geometry of track and knob, recognisable as a screen item) and the knob
// (the visible knob that moves along the track, with its own frame and item pages).

#include "objects/core/ScreenObjectBases.h"
#include "objects/pictures/PictureObject.h"
#include "platform/kit/CGUISlider.h"

#include <cstdint>

struct ControlDefaults;

class SliderTrack final : public ScreenItemInterface, public CGUISlider {
public:
    static constexpr uint16_t kTypeId = 1016;

    SliderTrack(CGUICompositeObject* parent, const CGUIRect& rect, int32_t base, int32_t orientation);

    bool GetHeaderFlag() const override { return true; }
    uint16_t GetTypeId() const override { return kTypeId; }
    int32_t GetObjectId() const override { return -1; }
};

// A picture whose pages are the slider record's item pages.
class SliderKnob final : public PictureObject {
public:
    // The slider's header with the knob's rectangle (relative to the slider, 16.16) and frame
    // style; the knob never takes a touch itself.
    SliderKnob(CGUICompositeObject* slider, TagBinderAbs* tagBinder, const ObjectHeader& sliderHeader,
               const CGUIRect& rect, const ControlDefaults& style, uint8_t frameStyle);

    // A point (absolute 16.16) on the knob: left and top edges included, right and bottom not.
    bool Contains(int32_t x, int32_t y) const;
};
