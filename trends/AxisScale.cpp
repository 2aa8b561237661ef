/*
 * Turns values into 16.16 pixels and picks tick steps, for a value scale and for a time window.
 * SetRange is the centre of the scale: it derives pixels per unit, tick step, first tick and
 * secondary lines from the bounds, so after Configure, Zoom or ResetZoom these stay as they were
 * until it runs again. With auto-scaling on, PixelOf hands drawn values to Track, and
 * ApplyAutoScale later fits the range to their extremes and calls SetRange itself. The time window
 * holds only its start and end, which its methods move or compute ticks from.
 */
#include "trends/AxisScale.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels as 16.16, through float as the kit keeps them; far beyond the screen saturates.
int32_t ToFixedPixels(double pixels)
{
    const double fixed = static_cast<double>(static_cast<float>(pixels)) * 65536.0;
    // Only NaN differs from itself. It has to be caught before the clamp, which would let it
    // through to an undefined integer conversion.
    if (!(fixed == fixed)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(fixed, -2147483648.0, 2147483647.0));
}

} // namespace

double AxisScale::NiceStep(double span, double a, double b)
{
    if (!(span > 0.0) || !std::isfinite(span)) {
        return 1.0;
    }
    double u = std::pow(10.0, std::floor(std::log10(span)));
    if (span < a * u) {
        u *= 0.1;
    }
    const double z = span * 0.999;
    const double t = b * u;
    if (z <= t) {
        return u;
    }
    if (z <= 2 * t) {
        return 2 * u;
    }
    if (z <= 5 * t) {
        return 5 * u;
    }
    return 10 * u;
}

AxisScale::AxisScale(double minimum, double maximum, double fixedStep)
    : m_configuredMin(minimum), m_configuredMax(maximum), m_fixedStep(fixedStep), m_min(minimum), m_max(maximum)
{
}

void AxisScale::Configure(double minimum, double maximum)
{
    m_configuredMin = minimum;
    m_configuredMax = maximum;
    m_min = minimum;
    m_max = maximum;
    // Makes the next ApplyAutoScale fit the range again even if the data's extremes have not
    // moved.
    m_force = m_autoScale;
}

double AxisScale::ShownMin() const
{
    if (!m_percent || m_configuredMax == m_configuredMin) {
        return m_min;
    }
    return (m_min - m_configuredMin) * 100.0 / (m_configuredMax - m_configuredMin);
}

double AxisScale::ShownMax() const
{
    if (!m_percent || m_configuredMax == m_configuredMin) {
        return m_max;
    }
    return (m_max - m_configuredMin) * 100.0 / (m_configuredMax - m_configuredMin);
}

void AxisScale::SetRange(double minimum, double maximum, double extent, double labelSize)
{
    m_min = minimum;
    m_max = maximum;
    m_extent = extent;
    m_labelSize = labelSize < 1.0 ? 8.0 : labelSize;
    const double span = ShownMax() - ShownMin();
    m_pixelsPerUnit = span != 0.0 ? extent / span : 1.0;
    const double n = std::max(1.0, std::floor(extent / m_labelSize));
    if (span <= 0.0) {
        m_step = 1.0;
    } else if (m_fixedStep <= 0.0) {
        m_step = NiceStep(span, std::min(n, 10.0) / 2, std::min(n, 10.0));
    } else {
        m_step = m_fixedStep;
        // A step too fine for the room doubles until the labels fit.
        while (span / m_step > n) {
            m_step *= 2;
        }
    }
    const double shownMin = ShownMin();
    // Rounds up to a multiple of the step: minimum 12 and step 5 give 15, an offset of 3. Adding
    // slightly less than 1 keeps a minimum of 10 on its own tick instead of moving to 15.
    m_firstOffset = std::floor(shownMin / m_step + 0.9999999999) * m_step - shownMin;
    m_tickSpacing = ToFixedPixels(m_pixelsPerUnit * m_step);
    m_firstTick = ToFixedPixels(m_pixelsPerUnit * m_firstOffset);
    ComputeSecondaryStep(extent);
}

void AxisScale::ComputeSecondaryStep(double extent)
{
    // Without a step of their own, or with the ticks' own fixed step, the lines stand at the ticks.
    if (!(m_secondaryStep > 0.0) || m_secondaryStep == m_fixedStep) {
        m_secondarySpacing = m_tickSpacing;
        m_firstSecondary = m_firstTick;
        return;
    }
    const TimeWindow shown{ShownMin(), ShownMax()};
    // These ticks come back in pixels already, unlike those of TickStep, so they are not scaled
    // again.
    const TimeWindow::Ticks lines = shown.SecondaryStep(extent, m_secondaryStep);
    m_secondarySpacing = ToFixedPixels(lines.step);
    m_firstSecondary = ToFixedPixels(lines.firstOffset);
}

int32_t AxisScale::PixelOf(double shownValue, bool track)
{
    if (track) {
        // The extremes are kept in the axis's own values, which auto-scaling sets.
        const double span = m_configuredMax - m_configuredMin;
        Track(m_percent && span != 0.0 ? m_configuredMin + shownValue * span / 100.0 : shownValue);
    }
    const int32_t offset = ToFixedPixels(OffsetOf(shownValue));
    return m_horizontal ? m_origin + offset : m_origin - offset;
}

double AxisScale::OffsetOfChecked(double value, double lower, double upper) const
{
    if (m_percent) {
        if (upper - lower == 0.0) {
            return 0.0;
        }
        value = (value - lower) / (upper - lower) * 100.0;
    }
    return OffsetOf(value);
}

int32_t AxisScale::PixelOfChecked(double value, double lower, double upper, bool track)
{
    if (m_percent) {
        if (upper - lower == 0.0) {
            return 0;
        }
        value = (value - lower) / (upper - lower) * 100.0;
    }
    return PixelOf(value, track);
}

bool AxisScale::Zoom(double factor, double fraction)
{
    const double range = m_max - m_min;
    const double zoomed = range * factor;
    // The negated test also refuses a NaN factor. Each limit binds only in the direction of the
    // zoom, so a range already too small can still be widened.
    if (!(factor > 0.0) || !std::isfinite(zoomed) || (factor < 1.0 && zoomed < 0.0001) ||
        (factor > 1.0 && zoomed > 1000000.0)) {
        return false;
    }
    // Range 0 to 100, factor 0.5 and fraction 0.25 give 12.5 to 62.5: the value 25 stays a quarter
    // of the way up.
    m_min += (range - zoomed) * fraction;
    m_max = m_min + zoomed;
    m_zoom = MultiplyZoom(m_zoom, factor);
    return true;
}

int32_t AxisScale::MultiplyZoom(int32_t zoom, double factor)
{
    const double fixed = std::clamp(factor * 65536.0, -2147483648.0, 2147483647.0);
    return static_cast<int32_t>((static_cast<int64_t>(zoom) * static_cast<int64_t>(fixed)) >> 16);
}

void AxisScale::ResetZoom(double fraction)
{
    const double configured = m_configuredMax - m_configuredMin;
    m_min += (m_max - m_min - configured) * fraction;
    m_max = m_min + configured;
    m_zoom = 0x10000;
}

TimeWindow::Ticks TimeWindow::SecondaryStep(double extent, double step) const
{
    Ticks lines;
    const double span = Span();
    if (!(span > 0.0) || !(step > 0.0)) {
        return lines;
    }
    const double pixelsPerUnit = extent / span;
    lines.step = step * pixelsPerUnit;
    // A step of 0 pixels would double forever in the loop below.
    if (!(lines.step > 0.0)) {
        lines.step = 8.0;
    }
    while (lines.step < 8.0) {
        lines.step *= 2;
    }
    lines.firstOffset = (std::floor(start / step + 0.9999999999) * step - start) * pixelsPerUnit;
    return lines;
}

bool TimeWindow::ClampToOldest(double oldest)
{
    if (oldest <= start) {
        return false;
    }
    const double span = Span();
    start = oldest;
    end = oldest + span;
    return true;
}

TimeWindow::Ticks TimeWindow::TickStep(double extent, double interval, double fixedStep, double newest) const
{
    Ticks ticks;
    const double span = Span();
    ticks.step = fixedStep > 0.0 ? fixedStep : interval;
    if (!(span > 0.0) || !(ticks.step > 0.0) || !(extent > 0.0)) {
        return ticks;
    }
    const double room = std::floor(extent / 8.0);
    // With 100 pixels there is room for 12 ticks; a span of 100 at step 1 counts 100, 50, 25, 12
    // and ends at step 8.
    for (double count = std::floor(span / ticks.step); room < count; count = std::floor(count / 2)) {
        ticks.step *= 2;
    }
    if (ticks.step <= interval) {
        // On the samples: the first multiple of the step, counted from a sample time, in the window.
        const double tolerance = extent * 0.00001;
        const double from = newest != 0.0 ? newest : start;
        // fmod keeps the sign of its first operand, so a newest sample before the window gives a
        // negative remainder, lifted by one step below. Start 250, newest 1000 and step 100 leave
        // 50: the first tick is at 300.
        double remainder = std::fmod(from - start, ticks.step);
        if (remainder < 0.0) {
            remainder += ticks.step;
        }
        if (remainder <= tolerance || ticks.step - remainder <= tolerance) {
            remainder = 0.0;
        }
        ticks.firstOffset = remainder;
    } else {
        ticks.firstOffset = std::floor(start / ticks.step + 0.9999999999) * ticks.step - start;
    }
    return ticks;
}

void AxisScale::SetAutoScale(bool on)
{
    m_autoScale = on;
    if (on) {
        m_appliedMin = 0.0;
        m_appliedMax = 0.0;
        m_force = true;
    }
}

void AxisScale::Track(double value)
{
    if (!m_autoScale || !std::isfinite(value)) {
        return;
    }
    m_dataMin = std::min(m_dataMin, value);
    m_dataMax = std::max(m_dataMax, value);
}

void AxisScale::ResetExtremes()
{
    if (m_autoScale) {
        m_dataMin = kNoData;
        m_dataMax = -kNoData;
    }
}

bool AxisScale::ApplyAutoScale(double extent, double labelSize)
{
    if (!m_autoScale || m_dataMin == kNoData || m_dataMax == -kNoData || (m_dataMin == 0.0 && m_dataMax == 0.0)) {
        return false;
    }
    // Unchanged extremes leave the range alone, so one set by Zoom or SetBounds stands until the
    // data moves them or a refit is forced.
    if (m_dataMin == m_appliedMin && m_dataMax == m_appliedMax && !m_force) {
        return false;
    }
    m_force = false;
    m_appliedMin = m_dataMin;
    m_appliedMax = m_dataMax;
    const double span = std::fabs(m_dataMax - m_dataMin);
    double margin = m_dataMax * 0.01;
    if (m_fixedStep > 0.0) {
        margin = std::max(margin, m_fixedStep / 2);
    }
    // Data from 10 to 30 gets a tenth of its span, 2, on each side: 8 to 32. A flat 50 has no span
    // and keeps 1 % of its value: 49.5 to 50.5.
    if (!(span < margin)) {
        margin = span * 0.1;
    }
    double low = m_configuredMin;
    double high = m_configuredMax;
    if (margin != 0.0) {
        low = m_dataMin - margin;
        high = m_dataMax + margin;
        if (low < 0.0 && m_dataMin >= 0.0) {
            low = 0.0;
        }
    }
    SetRange(low, high, extent, labelSize);
    return true;
}

bool TimeWindow::Clamp(const Samples& samples, bool autoScroll, double endMargin)
{
    if (samples.count == 0) {
        return false;
    }
    const double span = Span();
    const double before = start;
    // A sample recorded after the clock was set back lies before the window: following it lays
    // the window there too, or the recent samples would stay out of sight until time caught up.
    if (autoScroll && (samples.newest >= end || samples.newest < start)) {
        end = samples.newest + endMargin * span;
        start = end - span;
    }
    if (samples.earliest > start) {
        start = samples.earliest;
        end = samples.earliest + span;
    }
    // Keeps the last interval of samples in view, with 50 ms of slack so that small timing
    // differences do not move the window.
    if (samples.count >= 2 && (samples.latest - samples.interval) + 50.0 < start) {
        start = samples.latest - samples.interval;
        end = start + span;
    }
    return start != before;
}

void TimeWindow::Zoom(double factor, double fraction, double minimumSpan, double maximumSpan)
{
    if (factor <= 0.0 || !std::isfinite(factor)) {
        return;
    }
    const double span = std::clamp(Span() * factor, minimumSpan, maximumSpan);
    // The pivot must be taken before `start` changes, as Span() reads it.
    const double pivot = start + Span() * fraction;
    start = pivot - span * fraction;
    end = start + span;
}
