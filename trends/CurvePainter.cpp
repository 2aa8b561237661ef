/*
 * Decodes curve records into styles and turns curve points into band segments, bar sizes or filled
 * areas. The styles come from FromRecord for trend curves and FromXYRecord for X/Y curves.
 * AddSegment sorts line pieces into three colour bands with Band and CrossingX, while FillArea
 * closes a run of points into an outline, cuts it to the plot box and hands it to the renderer.
 * Nothing is kept here between calls; FillArea's buffers belong to the caller's scratch.
 */
#include "trends/CurvePainter.h"

#include <algorithm>

namespace {

constexpr std::int32_t kPainterPx = 0x10000;

std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The lowest byte comes first. The caller must make sure that four bytes follow `at`.
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

std::uint32_t LimitAlpha(std::uint32_t colour, std::uint8_t maximum)
{
    // The cap can only lower the alpha: with a maximum of 0x80, 0xFF becomes 0x80 and 0x40 stays.
    const std::uint32_t alpha = std::min<std::uint32_t>(colour >> 24, maximum);
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

// The x where the segment meets the row.
std::int32_t CrossingX(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t row)
{
    // A level segment has no single crossing; returning its start avoids a division by zero.
    if (y2 == y1) {
        return x1;
    }
    const double t = static_cast<double>(row - y1) / static_cast<double>(y2 - y1);
    return x1 + static_cast<std::int32_t>(t * static_cast<double>(x2 - x1));
}

} // namespace

CurveStyle CurveStyle::FromRecord(const std::vector<std::uint8_t>& bytes)
{
    CurveStyle style;
    // A short record yields the default style, so the fixed offsets below stay inside the buffer.
    if (bytes.size() < 40) {
        return style;
    }
    const std::uint8_t flags = bytes[8];
    // A zero byte here means no cap, not an invisible curve.
    const std::uint8_t maxAlpha = bytes[13] != 0 ? bytes[13] : 255;
    for (std::size_t i = 0; i < 3; ++i) {
        style.colours[i] = LimitAlpha(ReadU32(bytes, 16 + 4 * i), maxAlpha);
    }
    style.width = std::max<std::int32_t>(1, bytes[10]) * kPainterPx;
    style.lineVisible = (flags & kLineVisible) != 0;
    style.thresholds = (flags & kThresholds) != 0;
    style.rulerTagId = ReadU32(bytes, 4);
    style.markers = (flags & kMarkers) != 0;
    style.markerKind = bytes[11];
    style.markerSize = bytes[12];
    if ((flags & kLimitUsed) != 0) {
        // The same four bytes hold either a tag id or the limit itself. With a tag, sampleLimit
        // stays at kNoLimit and only limitTagId is set.
        if ((flags & kLimitFromTag) != 0) {
            style.limitTagId = ReadU32(bytes, 32);
        } else {
            style.sampleLimit = ReadU32(bytes, 32);
        }
    }
    return style;
}

CurveStyle CurveStyle::FromXYRecord(const std::vector<std::uint8_t>& bytes)
{
    CurveStyle style;
    if (bytes.size() < 32) {
        return style;
    }
    const std::uint8_t flags = bytes[8];
    // One colour fills the three bands, and its alpha is taken as it stands, without the cap of
    // FromRecord.
    style.colours.fill(ReadU32(bytes, 16));
    style.width = std::max<std::int32_t>(1, bytes[10]) * kPainterPx;
    style.lineVisible = (flags & kLineVisible) != 0;
    style.markers = (flags & kMarkers) != 0;
    style.markerKind = bytes[11];
    style.markerSize = bytes[12];
    if ((flags & kLimitUsed) != 0) {
        style.sampleLimit = static_cast<std::uint32_t>(bytes[14] | bytes[15] << 8);
    }
    return style;
}

namespace CurvePainter {

Chart ChartOf(std::uint8_t chartType)
{
    switch (chartType) {
    case 1: return Chart::Area;
    case 2: return Chart::StackedArea;
    case 3: return Chart::Bars;
    default: return Chart::Line;
    }
}

int Band(std::int32_t y, std::int32_t row1, std::int32_t row2)
{
    // Points exactly on a threshold row belong to the middle band. With rows 300 and 100, y = 301
    // is band 0, 300 and 100 are band 1, and 99 is band 2.
    if (y > row1) {
        return 0;
    }
    return y < row2 ? 2 : 1;
}

void AddSegment(BandSegments& out, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t row1, std::int32_t row2)
{
    const int from = Band(y1, row1, row2);
    const int to = Band(y2, row1, row2);
    if (from == to) {
        out[from].insert(out[from].end(), {x1, y1, x2, y2});
        return;
    }
    // The rows crossed, in the order the segment meets them.
    std::array<std::int32_t, 2> rows{};
    std::size_t count = 0;
    // With rows 300 and 100, a segment from y = 400 to y = 50 goes from band 0 to 2 and collects
    // 300, then 100. It becomes three pieces: 400 to 300, 300 to 100 and 100 to 50.
    if (from < to) {
        if (from == 0) {
            rows[count++] = row1;
        }
        if (to == 2) {
            rows[count++] = row2;
        }
    } else {
        if (from == 2) {
            rows[count++] = row2;
        }
        if (to == 0) {
            rows[count++] = row1;
        }
    }
    std::int32_t px = x1;
    std::int32_t py = y1;
    int band = from;
    for (std::size_t i = 0; i < count; ++i) {
        // Crossings are computed from the original ends, not from the last cut, so rounding does
        // not add up. Each piece starts on the exact point where the one before ended, which
        // leaves no gap.
        const std::int32_t cx = CrossingX(x1, y1, x2, y2, rows[i]);
        out[band].insert(out[band].end(), {px, py, cx, rows[i]});
        px = cx;
        py = rows[i];
        band += from < to ? 1 : -1;
    }
    out[to].insert(out[to].end(), {px, py, x2, y2});
}

BarGeometry Bars(std::int32_t slotPx, std::int32_t curves)
{
    BarGeometry bars;
    const std::int32_t o = std::max<std::int32_t>(1, slotPx);
    const std::int32_t m = std::max<std::int32_t>(1, curves);
    // The spare room counts as one more bar: a slot of 40 with 2 curves gives spacing 13, width 13
    // and offset (40 - 26) / 2 = 7, and the gap below leaves 12 drawn.
    const std::int32_t spacing = m + 1 < o ? o / (m + 1) : 1;
    bars.width = std::max<std::int32_t>(1, (o - spacing) / m);
    bars.drawn = bars.width;
    // With more curves than pixels the offset turns negative: 5 curves in a slot of 3 give width 1
    // and offset -1, so the bars spill over both sides.
    bars.offset = (o - m * bars.width) / 2;
    // Neighbouring bars of several curves keep a gap once they are wide enough to show one.
    if (m >= 2) {
        const std::int32_t gap = bars.width > 10 ? 1 : 0;
        if (gap < bars.drawn) {
            bars.drawn -= gap;
        }
    }
    return bars;
}

void FillArea(Rnd::DrawRenderer& draw, const std::vector<double>& run, const std::vector<double>& below,
              double zeroRow, std::uint32_t colour, const PlotBox& box, AreaScratch& scratch)
{
    if (run.size() < 4) {
        return;
    }
    std::vector<double>& outline = scratch.outline;
    outline.assign(run.begin(), run.end());
    // The lower edge is walked backwards so that the outline runs round the area without crossing
    // itself between the two ends. A stack with another number of points cannot be paired with the
    // run, and the zero row is used instead.
    if (below.size() == run.size()) {
        for (std::size_t i = below.size(); i >= 2; i -= 2) {
            outline.insert(outline.end(), {below[i - 2], below[i - 1]});
        }
    } else {
        outline.insert(outline.end(), {run[run.size() - 2], zeroRow, run[0], zeroRow});
    }
    PlotClip::Polygon(box, outline, scratch.cut, scratch.pixels);
    // Fewer than three points are left after the cut, so there is no area to fill.
    if (scratch.pixels.size() < 6) {
        return;
    }
    // The outline closed on its first point.
    scratch.pixels.insert(scratch.pixels.end(), {scratch.pixels[0], scratch.pixels[1]});
    draw.FillPolygon(scratch.pixels.data(), static_cast<std::uint32_t>(scratch.pixels.size() / 2), colour,
                     kPainterPx, 0);
}

} // namespace CurvePainter
