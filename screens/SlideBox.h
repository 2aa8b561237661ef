#pragma once
// The container two screens move in while one slides over or pushes the other (screen
// transitions and the message screen), filled with the colour of the screen that comes.

#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUICompositeObject.h"

#include <cstdint>

class SlideBox final : public CGUICompositeObject {
public:
    SlideBox(CGUICompositeObject* parent, std::int32_t width, std::int32_t height, std::uint32_t colour)
        : CGUICompositeObject(parent, 0, 0, width, height), m_colour(colour)
    {
    }
    bool DoDraw() override
    {
        const CGUIRect area = GetAbsRect();
        KitCanvas().FillRect(area.GetX1(), area.GetY1(), area.GetX2(), area.GetY2(), m_colour);
        return true;
    }

private:
    std::uint32_t m_colour;
};
