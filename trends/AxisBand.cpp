/*
 * Computes the geometry of a graph axis beside the plot: the space it asks for, the rectangle of
 * its tick marks, its line, the bands for its labels and the tick segments. Defaults derives the
 * band and tick distances from the configuration, and the other methods combine them with the
 * label size and the plot rectangle. The rectangle from LineRect is meant as input for AxisLine,
 * and TickSegments takes a rectangle of the same shape. Coordinates are integers with kOne to the
 * whole pixel.
 */
#include "trends/AxisBand.h"

#include "trends/GraphConstants.h"

namespace {

using GraphConstants::kOne;
using GraphConstants::kUnit;

// Rounds to the nearest multiple of kOne, halves upward: 2.5 * kOne becomes 3 * kOne. The mask
// works only while kOne is a power of two.
int32_t WholePixel(int32_t value) { return (value + kOne / 2) & ~(kOne - 1); }

} // namespace

AxisBand AxisBand::Defaults(const AxisConfig& config)
{
    AxisBand band;
    if (config.ticksShown) {
        band.bandWidth = 12 * kOne;
        band.tickNear = kOne;
        band.tickFar = (config.IsHorizontal() ? 6 : 5) * kOne;
    } else {
        band.bandWidth = 2 * kOne;
    }
    // The line pushes both tick ends outward by the same amount, so the ticks keep their length. A
    // horizontal axis with ticks and line gets a band of 12 + 3 = 15 pixels, with ticks from 2 to
    // 7.
    if (config.lineShown) {
        band.bandWidth += 3 * kOne;
        band.tickFar += kOne;
        band.tickNear += kOne;
    }
    return band;
}

// A vertical axis needs its band plus the labels, unless these are hidden or lie inside the plot.
// A horizontal one asks here only for a fraction of a label's width; its band counts in
// HeightRequest, which mirrors this method.
int32_t AxisBand::WidthRequest(const AxisConfig& config) const
{
    if (config.IsHorizontal()) {
        return GraphConstants::Divide(labelWidth, GraphConstants::kHalfDivisor);
    }
    return bandWidth + (config.labelsShown && !config.labelsInside ? labelWidth : 0);
}

int32_t AxisBand::HeightRequest(const AxisConfig& config) const
{
    if (!config.IsHorizontal()) {
        return GraphConstants::Divide(labelHeight, GraphConstants::kHalfDivisor);
    }
    return bandWidth + (config.labelsShown && !config.labelsInside ? labelHeight : 0);
}

// Only the two edges across the axis are moved; the other two stay those of the plot. tickNear
// gives the edge facing the plot and tickFar the one away from it.
GraphLayout::Rect AxisBand::LineRect(const AxisConfig& config, const GraphLayout::Rect& plot) const
{
    GraphLayout::Rect rect = plot;
    switch (config.side) {
    case AxisSide::Left:
        // On this side the far end is the left edge, and both edges move out by a further kUnit,
        // unlike on the other sides.
        rect.left = plot.left - tickFar - kUnit;
        rect.right = plot.left - tickNear - kUnit;
        break;
    case AxisSide::Right:
        rect.left = plot.right + tickNear;
        rect.right = plot.right + tickFar;
        break;
    case AxisSide::Horizontal:
        rect.top = plot.bottom + tickNear;
        rect.bottom = plot.bottom + tickFar;
        break;
    }
    return {WholePixel(rect.left), WholePixel(rect.top), WholePixel(rect.right), WholePixel(rect.bottom)};
}

// Returns the line as x1, y1, x2, y2. The two extras lengthen a horizontal line only and are
// ignored for vertical axes.
std::array<int32_t, 4> AxisBand::AxisLine(const AxisConfig& config, const GraphLayout::Rect& lineRect,
                                          int32_t startExtra, int32_t endExtra)
{
    switch (config.side) {
    case AxisSide::Left: {
        // An outside line lies one kUnit beyond the far end of the ticks, otherwise it runs along
        // their end at the plot.
        const int32_t x = config.lineOutside ? lineRect.left - kUnit : lineRect.right;
        return {x, lineRect.top, x, lineRect.bottom};
    }
    case AxisSide::Right: {
        const int32_t x = config.lineOutside ? lineRect.right + kUnit : lineRect.left;
        return {x, lineRect.top, x, lineRect.bottom};
    }
    case AxisSide::Horizontal:
        break;
    }
    const int32_t y = config.lineOutside ? lineRect.bottom + kUnit : lineRect.top;
    return {lineRect.left - startExtra, y, lineRect.right + endExtra, y};
}

GraphLayout::Rect AxisBand::ValueLabelBand(const AxisConfig& config, const GraphLayout::Rect& outer,
                                           const GraphLayout::Rect& plot) const
{
    GraphLayout::Rect band;
    band.top = plot.top;
    // The band reaches below the plot by a fraction of a label's height, but not above it.
    band.bottom = plot.bottom + GraphConstants::Divide(labelHeight, GraphConstants::kHalfDivisor);
    const bool right = config.side == AxisSide::Right;
    // Labels inside start at the plot's own edge, those outside at the edge of the outer
    // rectangle, so ticks and line lie between them and the plot.
    if (config.labelsInside) {
        band.left = right ? plot.right - labelWidth : plot.left;
    } else {
        band.left = right ? outer.right - labelWidth : outer.left;
    }
    band.right = band.left + labelWidth;
    return band;
}

GraphLayout::Rect AxisBand::HorizontalLabelBand(const GraphLayout::Rect& outer, const GraphLayout::Rect& plot) const
{
    return {plot.left, outer.bottom - labelHeight, plot.right, outer.bottom};
}

void TickSegments(const AxisConfig& config, const GraphLayout::Rect& rect, int32_t spacing, int32_t first,
                  int32_t shift, std::vector<int32_t>& segments)
{
    segments.clear();
    // Also keeps the loops below finite, as a spacing of zero would never move the position on.
    if (spacing < kUnit) {
        return;
    }
    // With the line outside, the ticks grow by the one kUnit that AxisLine puts between it and the
    // rectangle, so that they meet it.
    const int32_t outward = config.lineOutside ? kUnit : 0;
    if (config.IsHorizontal()) {
        // Counts in 64 bits, so a step past the largest 32-bit coordinate cannot overflow. With
        // left 0, first 10, shift 5 and spacing 30, all in kUnit, ticks stand at 15, 45, 75 and so
        // on, up to one kUnit past the right edge.
        for (int64_t x = int64_t{rect.left} + first + shift; x <= int64_t{rect.right} + kUnit; x += spacing) {
            const auto at = static_cast<int32_t>(x);
            segments.insert(segments.end(), {at, rect.top, at, rect.bottom + outward});
        }
        return;
    }
    const int32_t left = config.side == AxisSide::Left ? rect.left - outward : rect.left;
    const int32_t right = config.side == AxisSide::Right ? rect.right + outward : rect.right;
    // Runs upward from the bottom and ignores shift: with bottom 100, top 0, first 10 and spacing
    // 30 in kUnit, the ticks stand at 90, 60, 30 and 0.
    for (int64_t y = int64_t{rect.bottom} - first; y >= int64_t{rect.top} - kUnit; y -= spacing) {
        const auto at = static_cast<int32_t>(y);
        segments.insert(segments.end(), {left, at, right, at});
    }
}
