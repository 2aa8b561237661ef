#pragma once
// The three axes of a trend graph as the graph record configures them: the left and right value
// axes and the horizontal axis below the plot (time, X values or sample positions). They measure
// their labels, lay the plot out from the room each asks for, and draw their line, ticks, grid
// lines and labels from the same scale data, so that every label stands on its tick. GUI thread.

#include "tags/ValueLabelFormatter.h"
#include "trends/AxisBand.h"
#include "trends/AxisConfig.h"
#include "trends/AxisScale.h"
#include "trends/GraphLayout.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Rnd {
class DrawRenderer;
}

class GraphAxes {
public:
    enum class Horizontal : uint8_t { Time, Values, Positions };

    // One axis: what it shows, its band and label size, its label font and colours.
    struct Axis {
        AxisConfig config;
        AxisBand band;
        bool present = false;
        uint32_t fontId = 0;
        uint32_t textColour = 0;
        // The axis line and ticks (header bytes 200, 204, 208; 0: the label colour).
        uint32_t tickColour = 0;
        // 0: the labels have no background.
        uint32_t backgroundColour = 0;
    };

    // What the horizontal axis shows: its window, the sample interval and the newest sample's time
    // (time axis), and the label of a position.
    struct HorizontalView {
        TimeWindow window;
        double interval = 1000.0;
        double newest = 0.0;
        std::function<std::string(double)> label;
    };

    // From the graph record: the value axes of byte 8, the flag words at 84-89, the fixed steps at
    // 92-103, the label text styles at 104-199, the tick colours at 200-211 and the secondary lines
    // at 220-239 (bits 0, 2 and 4 of byte 220, the width at 221, the step at 224 and the colour at
    // 232 for the horizontal axis; bits 1, 3 and 5, 222, 228 and 236 for both value axes). Bars shift the horizontal ticks by half
    // a slot. Lines without a colour of their own take `gridColour`.
    void Configure(const std::array<uint8_t, 256>& header, Horizontal kind, bool bars, uint32_t defaultFont,
                   uint32_t defaultColour, uint32_t gridColour = 0xFFD8D8D8);
    // The scales take the axes' own steps.
    void ApplySteps(AxisScale& left, AxisScale& right) const;
    const Axis& Left() const { return m_axes[1]; }
    const Axis& Right() const { return m_axes[2]; }
    const Axis& Below() const { return m_axes[0]; }

    // A value axis's label: the number, or the number, a blank and "%" in percent mode.
    std::string ValueLabel(AxisSide side, double value);

    // Measures the labels and places the plot inside the content; the value scales receive the
    // plot's height and their origin.
    GraphLayout::Rect Layout(Rnd::DrawRenderer& draw, const GraphLayout::Rect& content, AxisScale& left,
                             AxisScale& right, const HorizontalView& view);
    // The label height the value scales choose their steps with (pixels).
    double LabelHeightPx(AxisSide side) const;

    // Secondary lines across the plot, line, ticks and labels of a value axis.
    void DrawValueAxis(Rnd::DrawRenderer& draw, AxisSide side, const AxisScale& scale, const GraphLayout::Rect& outer,
                       const GraphLayout::Rect& plot);
    // Line, ticks and labels of the horizontal axis: three time labels (start, middle, end) on a
    // time axis, a label at every tick otherwise.
    void DrawHorizontalAxis(Rnd::DrawRenderer& draw, const GraphLayout::Rect& outer, const GraphLayout::Rect& plot,
                            const HorizontalView& view);

    // The tick step and first tick of the X or position axis (16.16 pixels); for tests.
    const AxisScale& HorizontalScale() const { return m_horizontal; }

private:
    Axis& Of(AxisSide side) { return m_axes[static_cast<std::size_t>(side)]; }
    void MeasureValueLabels(Rnd::DrawRenderer& draw, AxisSide side, const AxisScale& scale);
    void MeasureHorizontalLabels(Rnd::DrawRenderer& draw, const HorizontalView& view);
    // Pixels from the plot's left to the first tick, between ticks, and the bars' shift (16.16).
    struct HorizontalTicks {
        int32_t first = 0;
        int32_t spacing = 0;
        int32_t shift = 0;
    };
    HorizontalTicks TicksBelow(const GraphLayout::Rect& plot, const HorizontalView& view) const;
    // Where the horizontal axis's secondary lines stand: first and spacing (16.16).
    HorizontalTicks SecondaryBelow(const GraphLayout::Rect& plot, const HorizontalView& view,
                                   const HorizontalTicks& ticks) const;
    void DrawSecondary(Rnd::DrawRenderer& draw, const Axis& axis, const GraphLayout::Rect& plot, int32_t first,
                       int32_t spacing);
    void DrawLabel(Rnd::DrawRenderer& draw, const Axis& axis, const std::string& text, int32_t x, int32_t y);
    void DrawLine(Rnd::DrawRenderer& draw, const Axis& axis, const GraphLayout::Rect& plot, int32_t startExtra,
                  int32_t endExtra, int32_t first, int32_t spacing, int32_t shift);

    std::array<Axis, 3> m_axes;
    Horizontal m_kind = Horizontal::Time;
    bool m_bars = false;
    // Lengthening of the horizontal line where a value axis's line meets it.
    int32_t m_startExtra = 0;
    int32_t m_endExtra = 0;
    AxisScale m_horizontal{0.0, 1.0};
    NumericLabelFormatter m_plain{0, ""};
    NumericLabelFormatter m_percent{1, "%%"};
    std::vector<int32_t> m_segments;
};
