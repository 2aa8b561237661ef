/*
 * Shrinks the content rectangle to the plot in two steps: Vertical sets top and bottom, then
 * Horizontal takes that result and sets left and right.
 */
#include "trends/GraphLayout.h"

#include <algorithm>

namespace GraphLayout {

Rect Vertical(const Rect& content, const Requests& requests)
{
    const int32_t l = requests.leftAxis ? std::max(requests.leftHalfLabel, kMinimumExtent) : 0;
    const int32_t r = requests.rightAxis ? std::max(requests.rightHalfLabel, kMinimumExtent) : 0;
    // Both ends get the larger margin: half labels of 3 and 6 px become 4 and 6, so 6 px stay free
    // above, and below too unless the time band is taller.
    const int32_t m = std::max(l, r);
    Rect plot = content;
    plot.top = content.top + m;
    plot.bottom = content.bottom - std::max(requests.timeBand, m);
    return plot;
}

Rect Horizontal(const Rect& vertical, const Rect& content, const Requests& requests, int32_t leftWidth,
                int32_t rightWidth)
{
    const int32_t hw = std::max(requests.timeHalfLabel, kMinimumExtent);
    Rect plot = vertical;
    plot.left = content.left + std::max(requests.leftAxis ? leftWidth : 0, hw);
    plot.right = content.right - std::max(hw, requests.rightAxis ? rightWidth : 0);
    return plot;
}

} // namespace GraphLayout
