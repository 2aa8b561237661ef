#pragma once
// Where a trend graph's plot lies inside its content rectangle, from the room its axes ask for:
// the time axis its band below the plot and half a label beside each end, each value axis its
// label width beside the plot and half a label height above and below it. Every extent that is
// asked for is at least the minimum extent. All values 16.16 pixels, absolute.

#include "trends/GraphConstants.h"

#include <cstdint>

namespace GraphLayout {

inline constexpr int32_t kMinimumExtent = GraphConstants::kMinimumExtent;

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Requests {
    bool leftAxis = false;
    bool rightAxis = false;
    // The band the time axis needs below the plot, and half its widest label.
    int32_t timeBand = 0;
    int32_t timeHalfLabel = 0;
    // Half the label height of each value axis.
    int32_t leftHalfLabel = 0;
    int32_t rightHalfLabel = 0;
};

// The plot's top and bottom (left and right stay those of the content).
Rect Vertical(const Rect& content, const Requests& requests);
// The plot's left and right, with the widths the value axes' labels need (0 without the axis).
Rect Horizontal(const Rect& vertical, const Rect& content, const Requests& requests, int32_t leftWidth,
                int32_t rightWidth);

} // namespace GraphLayout
