#pragma once
// What an axis of a trend graph shows, from its 16-bit flag word in the graph record: the axis
// line, the major ticks, the labels and where they go, a fixed tick step, auto-scaling, and for a
// value axis whether it shows its range as a share (0-100 %) of its configured minimum to maximum.

#include <cstdint>

enum class AxisSide : uint8_t { Horizontal, Left, Right };

struct AxisConfig {
    static constexpr uint16_t kLine = 0x0001;
    static constexpr uint16_t kTicks = 0x0002;
    static constexpr uint16_t kFixedStep = 0x0004;
    // The fixed step's 4 bytes hold a float, else a signed 32-bit integer.
    static constexpr uint16_t kFloatStep = 0x0008;
    // The line stands on the outer side of the tick band, the ticks reach a pixel further out.
    static constexpr uint16_t kLineOutside = 0x0010;
    static constexpr uint16_t kLabels = 0x0020;
    // The labels stand inside the plot and take no room beside it.
    static constexpr uint16_t kLabelsInside = 0x0040;
    static constexpr uint16_t kAutoScale = 0x0080;
    // A value axis shows its values as they are; without it, as a share of its range in percent.
    static constexpr uint16_t kAbsolute = 0x0100;

    AxisSide side = AxisSide::Left;
    bool lineShown = false;
    bool ticksShown = false;
    bool labelsShown = false;
    bool lineOutside = false;
    bool labelsInside = false;
    bool autoScale = false;
    bool percent = false;
    // 0: the step is chosen from the room for labels.
    double fixedStep = 0.0;
    // Lines across the plot: at the ticks, or `secondaryStep` apart when that is given (not 0).
    bool secondaryShown = false;
    double secondaryStep = 0.0;
    uint32_t secondaryColour = 0;
    int32_t secondaryWidth = 0x10000;

    // `step` points at the axis's 4 step bytes (null: none). A time axis counts its step in
    // seconds and keeps it in milliseconds.
    static AxisConfig FromFlags(AxisSide side, uint16_t flags, const uint8_t* step, bool timeBased = false);
    bool IsHorizontal() const { return side == AxisSide::Horizontal; }
};
