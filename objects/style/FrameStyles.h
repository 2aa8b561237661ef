#pragma once
// The frame style painters: a 3D frame (style 0), a line border (1), a flat 3D frame (3), a plain
// frame without fill (5) and a plain frame that fills while pressed (every other style). Made by
// FrameStyleFactory::Create from the style type and the project's control style.

#include "objects/style/ObjectPainter.h"
#include "project/ControlDefaults.h"

#include <cstdint>
#include <memory>

class FrameStylePainter : public ObjectPainter {
public:
    FrameStylePainter(ScreenObjectCommon* owner, const ControlDefaults& style, bool noPressedLook)
        : ObjectPainter(owner, noPressedLook), m_style(style) {}

    virtual void DrawVerticalSeparator(ObjectCanvas& canvas, int32_t x, int32_t top, int32_t bottom) = 0;
    virtual void DrawDoubleVerticalSeparator(ObjectCanvas& canvas, int32_t x, int32_t top, int32_t bottom) = 0;
    virtual void DrawHorizontalSeparator(ObjectCanvas& canvas, int32_t left, int32_t right, int32_t y) = 0;
    // 16.16.
    virtual int32_t GetBorderWidth() const = 0;
    // The style type the factory made this painter for.
    virtual int StyleType() const = 0;

protected:
    uint32_t StyleWord(std::size_t index) const { return m_style.fields[index]; }
    // The owner's rectangle on the screen (16.16); empty without owner.
    void OwnerRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;

private:
    ControlDefaults m_style;
};

namespace FrameStyleFactory {
std::unique_ptr<FrameStylePainter> Create(ScreenObjectCommon* owner, const ControlDefaults& style, uint8_t styleType,
                                          bool noPressedLook);
}
