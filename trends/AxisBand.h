#pragma once
// The room an axis takes beside the plot and where its line, ticks and labels go: the band of line
// and ticks, the label size, the requests the graph's layout asks each axis for, and the segments
// the axis draws. All lengths 16.16 pixels, rectangles absolute.

#include "trends/AxisConfig.h"
#include "trends/GraphLayout.h"

#include <array>
#include <cstdint>
#include <vector>

struct AxisBand {
    // The space of line and ticks beside the plot, and the tick band's distances from the plot edge.
    int32_t bandWidth = 0;
    int32_t tickNear = 0;
    int32_t tickFar = 0;
    // Label size across a horizontal axis; along it and across a value axis; added to label widths.
    int32_t labelHeight = 13 << 16;
    int32_t labelWidth = 8 << 16;
    int32_t labelMargin = 0;

    static AxisBand Defaults(const AxisConfig& config);

    // The room across the plot's edge: a value axis its band and labels beside the plot, a
    // horizontal axis half a label beside each end of the plot.
    int32_t WidthRequest(const AxisConfig& config) const;
    // A value axis half a label above and below the plot; a horizontal axis its band and labels.
    int32_t HeightRequest(const AxisConfig& config) const;

    // The rectangle of line and ticks beside the plot, on whole pixels.
    GraphLayout::Rect LineRect(const AxisConfig& config, const GraphLayout::Rect& plot) const;
    // The axis line (x1, y1, x2, y2) along the plot edge, or beyond the ticks with the line outside;
    // a horizontal line lengthened at its start and end.
    static std::array<int32_t, 4> AxisLine(const AxisConfig& config, const GraphLayout::Rect& lineRect,
                                           int32_t startExtra, int32_t endExtra);
    // Where a value axis's labels stand: beside the plot from the outer edge, or inside the plot.
    GraphLayout::Rect ValueLabelBand(const AxisConfig& config, const GraphLayout::Rect& outer,
                                     const GraphLayout::Rect& plot) const;
    // The strip at the bottom of the outer rectangle under the plot's width.
    GraphLayout::Rect HorizontalLabelBand(const GraphLayout::Rect& outer, const GraphLayout::Rect& plot) const;
};

// Line segments (x1, y1, x2, y2 each) of ticks `spacing` apart across the rectangle: upwards from
// the bottom less `first` on a value axis, rightwards from the left plus `first` and `shift` on a
// horizontal one. Nothing when the spacing is below a pixel.
void TickSegments(const AxisConfig& config, const GraphLayout::Rect& rect, int32_t spacing, int32_t first,
                  int32_t shift, std::vector<int32_t>& segments);
