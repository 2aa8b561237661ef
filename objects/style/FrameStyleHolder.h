#pragma once
// The background item of a screen object: fills the object inside its frame with its colour; a
// blinking background alternates with its second colour on the blink phase, from the moment its
// page is shown. A state of kind 1 gives the background the state's colour.

#include "objects/style/ObjectPainter.h"

#include <cstdint>

class FrameStylePainter;

class FrameStyleHolder final : public BoundItem {
public:
    FrameStyleHolder(ScreenObjectCommon* owner, FrameStylePainter* frame, uint32_t colour, uint32_t blinkColour,
                     bool blink);

    bool Draw(ObjectCanvas& canvas) override;
    bool IsPressedLook() const override { return ObjectPainter::IsPressedLook(); }
    void OnPageShown() override;
    bool IsTransparent() const override { return (m_colour >> 24) == 0; }
    void SetColour(uint32_t colour, bool invalidate);
    // c's alpha is 0; for c = 0 the own colour's.
    bool IsTransparentColour(uint32_t c) const { return ((c == 0 ? m_colour : c) >> 24) == 0; }

private:
    FrameStylePainter* m_frame;
    uint32_t m_colour;
    uint32_t m_blinkColour;
    bool m_blink;
};
