#pragma once
// The areas of the screen that wait to be redrawn: whole-pixel rectangles inside the screen, at
// most kMaxAreas of them. A new rectangle is joined with a listed one whenever the rectangle
// holding both is smaller than the two together (so one inside another adds nothing, and
// overlapping neighbours become one), again until nothing more joins; rectangles apart from each
// other stay apart, because redrawing the space between them costs more than a second rectangle.
// Past kMaxAreas the list becomes the one full-screen rectangle: by then a full redraw is cheaper
// than the walk over many small ones.

#include "platform/kit/CGUIRect.h"

#include <cstddef>
#include <vector>

class KitDirtyAreas {
public:
    static constexpr size_t kMaxAreas = 50;

    // Adds rect rounded outward and cut to screen; nothing for an empty rectangle.
    void Add(const CGUIRect& rect, const CGUIRect& screen);
    void Clear() { m_areas.clear(); }
    bool IsEmpty() const { return m_areas.empty(); }
    size_t Count() const { return m_areas.size(); }
    const std::vector<CGUIRect>& Rects() const { return m_areas; }

private:
    std::vector<CGUIRect> m_areas;
};
