#pragma once
// The scales of a trend graph's axes: a value scale maps the values of a value axis to pixel rows
// and chooses its tick step, and follows the data it has seen when auto-scaling is on; the time
// window of the horizontal axis keeps itself on the recorded samples while auto-scroll is on.
// Plain arithmetic on doubles, so the rules can be checked without a screen.

#include <cstdint>
#include <limits>

class AxisScale {
public:
    static constexpr double kNoData = 3.4028234663852886e38;

    // A readable tick step for a span with between a and b ticks: 1, 2, 5 or 10 times a power of ten.
    static double NiceStep(double span, double a, double b);

    AxisScale(double minimum, double maximum, double fixedStep = 0.0);

    // A new configured range (a bound range tag changed); the shown range follows.
    void Configure(double minimum, double maximum);
    // Moves the shown range; the pixels follow at the next SetRange.
    void SetBounds(double minimum, double maximum)
    {
        m_min = minimum;
        m_max = maximum;
    }
    // The current range over an extent of pixels, with labels of labelSize pixels between ticks.
    void SetRange(double minimum, double maximum, double extent, double labelSize);
    double Min() const { return m_min; }
    double ConfiguredMin() const { return m_configuredMin; }
    double ConfiguredMax() const { return m_configuredMax; }
    double Max() const { return m_max; }
    double Step() const { return m_step; }
    // The distance from the minimum to the first tick at or above it.
    double FirstOffset() const { return m_firstOffset; }
    // Pixels per shown unit (a percent in percent mode).
    double PixelsPerUnit() const { return m_pixelsPerUnit; }
    // The tick step and the first tick's distance from the shown minimum in pixels (16.16).
    int32_t TickSpacing() const { return m_tickSpacing; }
    int32_t FirstTick() const { return m_firstTick; }
    // The lines across the plot: at the ticks without a step of their own (0), else `step` apart,
    // at least 8 px (16.16 after the next SetRange).
    void SetSecondaryStep(double step) { m_secondaryStep = step; }
    // A tick step of the axis's own (0: chosen from the room for labels).
    void SetFixedStep(double step) { m_fixedStep = step; }
    int32_t SecondarySpacing() const { return m_secondarySpacing; }
    int32_t FirstSecondary() const { return m_firstSecondary; }
    // Pixels from the shown minimum (grows upwards on a value axis).
    double OffsetOf(double shownValue) const { return (shownValue - ShownMin()) * m_pixelsPerUnit; }
    // Where the scale starts on the screen (16.16): the plot's left on a horizontal axis, its
    // bottom on a value axis.
    void SetOrigin(int32_t origin, bool horizontal)
    {
        m_origin = origin;
        m_horizontal = horizontal;
    }
    // The screen position of a shown value (16.16); with auto-scaling on and `track` set, the
    // value counts as drawn.
    int32_t PixelOf(double shownValue, bool track);
    // In percent mode the value is first taken as a share of the caller's bounds (its source's
    // range), whatever the axis's own range; equal bounds give 0.
    double OffsetOfChecked(double value, double lower, double upper) const;
    int32_t PixelOfChecked(double value, double lower, double upper, bool track);

    // Auto-scaling: the painters report what they drew; the next ApplyAutoScale fits the range.
    bool IsAutoScale() const { return m_autoScale; }
    void SetAutoScale(bool on);
    void Track(double value);
    void ResetExtremes();
    // True when the range changed.
    bool ApplyAutoScale(double extent, double labelSize);

    // Multiplies the range by the factor (below 1 zooms in), keeping the value at the fraction of
    // the range (from the minimum) in place. A range below 0.0001 or above 1000000 is refused:
    // false, and the range stays.
    bool Zoom(double factor, double fraction);
    // The product of the zooms since the last reset (16.16; 1.0 unzoomed). A double tap zooms an
    // unzoomed axis and gives a zoomed one its configured range back.
    int32_t ZoomFactor() const { return m_zoom; }
    // The configured range's length again, keeping the value at the fraction where it is.
    void ResetZoom(double fraction);
    // The product of two zoom factors as the kit multiplies 16.16 values (the factor truncated).
    static int32_t MultiplyZoom(int32_t zoom, double factor);

    // The range shown as 0-100 % of the configured minimum to maximum.
    void SetPercent(bool on) { m_percent = on; }
    bool IsPercent() const { return m_percent; }
    double ShownMin() const;
    double ShownMax() const;

private:
    void ComputeSecondaryStep(double extent);

    double m_configuredMin;
    double m_configuredMax;
    double m_fixedStep;
    double m_min;
    double m_max;
    double m_step = 0.0;
    double m_firstOffset = 0.0;
    double m_pixelsPerUnit = 0.0;
    int32_t m_tickSpacing = 0;
    int32_t m_firstTick = 0;
    double m_secondaryStep = 0.0;
    int32_t m_secondarySpacing = 0;
    int32_t m_firstSecondary = 0;
    int32_t m_origin = 0;
    bool m_horizontal = false;
    double m_extent = 0.0;
    double m_labelSize = 0.0;
    double m_dataMin = kNoData;
    double m_dataMax = -kNoData;
    double m_appliedMin = kNoData;
    double m_appliedMax = -kNoData;
    bool m_autoScale = false;
    bool m_force = false;
    bool m_percent = false;
    int32_t m_zoom = 0x10000;
};

// The visible time window of a time trend (milliseconds since 1601).
struct TimeWindow {
    double start = 0.0;
    double end = 0.0;

    // What the window is kept on: the time of the sample recorded last, the earliest and latest
    // time any sample carries (the oldest and the newest sample's, unless the clock was set back
    // while recording), the sample count and the interval (ms).
    struct Samples {
        double newest = 0.0;
        double earliest = 0.0;
        double latest = 0.0;
        std::uint32_t count = 0;
        double interval = 0.0;
    };

    double Span() const { return end - start; }
    // Keeps the window on the samples; with auto-scroll on it holds the sample recorded last and
    // the free fraction of its length (endMargin) after it. True when moved.
    bool Clamp(const Samples& samples, bool autoScroll, double endMargin);
    // Multiplies the window's length by the factor (below 1 zooms in) around a fraction of the
    // window, within the limits of the window length.
    void Zoom(double factor, double fraction, double minimumSpan, double maximumSpan);
    void Pan(double fraction) { const double d = Span() * fraction; start += d; end += d; }
    // The positions of a data array do not move on: the window only keeps from starting before
    // the oldest position. True when moved.
    bool ClampToOldest(double oldest);

    // The time axis's ticks over an extent of pixels: a fixed step or one sample interval,
    // doubled until each tick has 8 pixels; a step not longer than the interval puts the ticks
    // on the sample times (those of the newest sample, or the window start when it is 0).
    struct Ticks {
        double step = 0.0;
        double firstOffset = 0.0;
    };
    Ticks TickStep(double extent, double interval, double fixedStep, double newest) const;
    // Lines of their own step over the window: the step, doubled until 8 px apart, from the first
    // multiple of it in the window (pixels).
    Ticks SecondaryStep(double extent, double step) const;
};
