#pragma once
// How one curve of a trend graph is drawn, by the graph's chart type: lines (with an optional
// colouring by two thresholds and dotted joints over recording gaps), areas down to the zero
// line, areas stacked on the curves before them, or bars side by side in each sample's slot.
// The graph maps the samples to points; these are the geometry and the drawing of the points.

#include "rendering/DrawRenderer.h"
#include "trends/PlotClip.h"

#include <array>
#include <cstdint>
#include <vector>

// The style of a curve from its 40-byte record.
struct CurveStyle {
    static constexpr std::uint8_t kLineVisible = 0x01;
    static constexpr std::uint8_t kMarkers = 0x02;
    static constexpr std::uint8_t kThresholds = 0x04;
    static constexpr std::uint8_t kLimitUsed = 0x10;
    static constexpr std::uint8_t kLimitFromTag = 0x20;
    static constexpr std::uint32_t kNoLimit = 0xFFFFFFFF;

    // Band 0 (below the low threshold), 1 (between, the curve colour), 2 (above the high one).
    std::array<std::uint32_t, 3> colours{0xFF000000u, 0xFF000000u, 0xFF000000u};
    // 16.16 pixels.
    std::int32_t width = 0x10000;
    bool lineVisible = true;
    bool thresholds = false;
    // At most this many samples, counted from the newest, are drawn.
    std::uint32_t sampleLimit = kNoLimit;
    // The tag that holds the limit (bit 5), else 0.
    std::uint32_t limitTagId = 0;
    // The tag that takes the curve's value where the ruler stands; 0xFFFFFFFF: none.
    std::uint32_t rulerTagId = 0xFFFFFFFF;
    // Flag bit 1: a marker of the kind (byte 11; 0 to 5) and size (byte 12, pixels) at every sample.
    bool markers = false;
    std::uint8_t markerKind = 0;
    std::uint8_t markerSize = 0;

    static CurveStyle FromRecord(const std::vector<std::uint8_t>& bytes);
    // The 32-byte record of an X/Y curve: one colour (16-19), the width (10), the line, marker and
    // limit flags (8), the marker (11, 12) and a 16-bit limit (14-15); no thresholds, no ruler value.
    static CurveStyle FromXYRecord(const std::vector<std::uint8_t>& bytes);
};

namespace CurvePainter {

enum class Chart : std::uint8_t { Line = 0, Area = 1, StackedArea = 2, Bars = 3 };
Chart ChartOf(std::uint8_t chartType);

// The band of a point's row against the two threshold rows (16.16; row 1 is the low threshold,
// lower on the screen, so its row is the larger).
int Band(std::int32_t y, std::int32_t row1, std::int32_t row2);

// The segments of each band (x1, y1, x2, y2 in 16.16); a segment that crosses threshold rows is
// broken exactly on them.
using BandSegments = std::array<std::vector<std::int32_t>, 3>;
void AddSegment(BandSegments& out, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t row1, std::int32_t row2);

// The bars of one sample slot (whole pixels): each curve's bar is `width` wide and drawn
// `drawn` wide, the k-th starts `offset + k * width` after the slot's start.
struct BarGeometry {
    std::int32_t width = 1;
    std::int32_t drawn = 1;
    std::int32_t offset = 0;
};
BarGeometry Bars(std::int32_t slotPx, std::int32_t curves);

// Working room of FillArea, kept between paints.
struct AreaScratch {
    std::vector<double> outline;
    std::vector<double> cut;
    std::vector<std::int32_t> pixels;
};
// Fills the area under a run of points (x, y pairs, 16.16 as doubles) down to the zero row, or,
// for a stacked area, down to the points of the stack below (same order as the run), cut to the
// box before it becomes pixels.
void FillArea(Rnd::DrawRenderer& draw, const std::vector<double>& run, const std::vector<double>& below,
              double zeroRow, std::uint32_t colour, const PlotBox& box, AreaScratch& scratch);

} // namespace CurvePainter
