#pragma once
// The overlay of a state of kind 3 (cross-hatching in the state's colour) or kind 4 (a fill at
// alpha 192), drawn over the object inside its frame.

#include "objects/style/ObjectPainter.h"

#include <cstdint>

class FrameStylePainter;

class StatePainter final : public ObjectPainter {
public:
    StatePainter(ScreenObjectCommon* owner, FrameStylePainter* frame, uint8_t kind, int32_t colour);
    bool Draw(ObjectCanvas& canvas) override;
    uint8_t GetKind() const { return m_kind; }

private:
    FrameStylePainter* m_frame;
    uint8_t m_kind;
    uint32_t m_colour;
};
