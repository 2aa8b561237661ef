/*
 * Keeps a position in time and the age of the sample that belongs to it, and moves both together.
 * Keys go through Step, ToOldest, ToNewest and MoveBy, which end on a sample and pull the shared
 * window along; touch runs Press, Drag, Release and snaps only at the end. KeepInWindow works the
 * other way round: the window has moved or the samples have changed, and the ruler must follow
 * before it is drawn. The stored index can outlast the samples it was found in, so it is checked
 * against the count before it is used to read one.
 */
#include "trends/GraphRuler.h"

#include "rendering/DrawRenderer.h"
#include "tags/StringTagValue.h"
#include "trends/GraphColumn.h"

#include <cmath>
#include <cstdlib>

namespace {

// One pixel in the 16.16 coordinates of the plot.
constexpr int32_t kRulerPx = 0x10000;
// How close to the line a press must be to grab it, in whole pixels.
constexpr int32_t kGrabPx = 20;

} // namespace

GraphRuler::GraphRuler(const Settings& settings, double periodMs, TimeWindow& window, const GraphColumn* times,
                       StringTagValue* saveTag, GraphTimeFormat format)
    : m_settings(settings), m_window(window), m_times(times), m_saveTag(saveTag), m_format(std::move(format)),
      m_halfPeriod(periodMs * 0.5), m_enabled(settings.mode == 0)
{
    m_position = m_window.start + m_window.Span() / 3.0;
}

uint32_t GraphRuler::Count() const { return m_times != nullptr ? m_times->GetCount() : 0; }

// Call only with an age below Count(), which also rules out missing times.
double GraphRuler::TimeOf(uint32_t age) const { return m_times->GetValue(age); }

int32_t GraphRuler::FindSampleIndex(double time) const
{
    const uint32_t n = Count();
    if (n == 0) {
        return -1;
    }
    // The search below needs times that fall with age. With a clock step in the recording they do
    // not, so the runs answer instead.
    if (m_runs) {
        const SampleTimeRuns& runs = m_runs();
        if (runs.HasSteps()) {
            return runs.Nearest(*m_times, time, m_halfPeriod, m_index);
        }
    }
    uint32_t lo = 0;
    uint32_t hi = n - 1;
    // Starts at the last found sample, since the ruler mostly moves a little at a time; without a
    // usable index it starts in the middle.
    uint32_t probe = m_index < 0 || static_cast<uint32_t>(m_index) >= n ? n / 2 : static_cast<uint32_t>(m_index);
    while (hi - lo > 1) {
        const double t = TimeOf(probe);
        if (std::fabs(t - time) <= m_halfPeriod) {
            return static_cast<int32_t>(probe);
        }
        if (t < time) {
            hi = probe; // the target is newer
        } else if (t > time) {
            lo = probe;
        }
        probe = (lo + hi) / 2;
    }
    const double newer = TimeOf(lo);
    const double older = TimeOf(hi);
    // Outside the samples the limits differ. With a period of 1000 ms and samples at 10000, 9000
    // and 8000, a time of 10500 or later gives -1, but 7300 still gives the oldest, as only 7000
    // or earlier is too old.
    if (time >= newer + m_halfPeriod || time <= older - 2 * m_halfPeriod) {
        return -1;
    }
    // The nearer neighbour wins, even inside a gap: between samples at 10000 and 4000, a time of
    // 6000 lies below the middle, 7000, and gives the older one.
    return static_cast<int32_t>((newer + older) * 0.5 > time ? hi : lo);
}

void GraphRuler::Publish()
{
    // The label goes before the time format, because on a data array the position is no time. Tag
    // and publisher are each optional.
    if (m_saveTag != nullptr) {
        m_saveTag->SetText(m_label ? m_label(m_position) : m_format.Format(static_cast<int64_t>(m_position)));
    }
    if (m_publish) {
        m_publish(m_position);
    }
}

void GraphRuler::MoveTo(double time)
{
    m_position = time;
    m_index = FindSampleIndex(m_position);
    Publish();
}

void GraphRuler::MoveToSample(uint32_t age)
{
    m_position = TimeOf(age);
    m_index = static_cast<int32_t>(age);
    Publish();
}

void GraphRuler::FollowWindow()
{
    // A ruler on no sample does not drag the window with it; KeepInWindow brings it back instead.
    if (m_index == -1) {
        return;
    }
    const double span = m_window.Span();
    // The window keeps its width and moves just far enough: 0 to 60 with the ruler at 70 becomes
    // 10 to 70.
    if (m_position > m_window.end) {
        m_window.end = m_position;
        m_window.start = m_position - span;
    } else if (m_position < m_window.start) {
        m_window.start = m_position;
        m_window.end = m_position + span;
    }
}

void GraphRuler::Step(bool toNewer)
{
    const uint32_t n = Count();
    if (n == 0 || (toNewer && m_index == 0) || (!toNewer && m_index >= 0 && static_cast<uint32_t>(m_index) == n - 1)) {
        return;
    }
    // A ruler without a valid sample goes to the newest one, whichever way it was stepped.
    uint32_t target = 0;
    if (m_index >= 0 && static_cast<uint32_t>(m_index) < n) {
        target = toNewer ? static_cast<uint32_t>(m_index) - 1 : static_cast<uint32_t>(m_index) + 1;
    }
    MoveToSample(target);
    FollowWindow();
}

void GraphRuler::ToOldest()
{
    if (Count() > 0) {
        MoveToSample(Count() - 1);
        FollowWindow();
    }
}

void GraphRuler::ToNewest()
{
    if (Count() > 0) {
        MoveToSample(0);
        FollowWindow();
    }
}

void GraphRuler::MoveBy(double fraction)
{
    MoveTo(m_position + fraction * m_window.Span());
    // MoveTo leaves the position between samples and has already published it; this snaps it and
    // publishes again. With no sample near, the free position stays.
    if (m_index != -1) {
        MoveToSample(static_cast<uint32_t>(m_index));
    }
    FollowWindow();
}

void GraphRuler::KeepInWindow()
{
    if (!m_enabled) {
        return;
    }
    const uint32_t n = Count();
    if (m_index >= 0 && static_cast<uint32_t>(m_index) >= n) {
        m_index = -1; // kept from before the samples were cleared
    }
    // Searched again before each paint, because a new sample shifts the ages of the others while
    // the position stays.
    m_index = FindSampleIndex(m_position);
    const double start = m_window.start;
    const double end = m_window.end;
    if (m_position > end || m_position < start) {
        const bool beyondEnd = m_position > end;
        const double edge = beyondEnd ? end : start;
        const int32_t j = FindSampleIndex(edge);
        if (j < 0 || static_cast<uint32_t>(j) >= n) {
            MoveTo(edge);
        } else {
            const auto at = static_cast<uint32_t>(j);
            const double t = TimeOf(at);
            // The sample nearest the edge may lie just outside, so its neighbour on the inner side
            // is tried next. With a window of 8700 to 9600 and samples at 10000 and 9000, the edge
            // 9600 finds 10000, which is too new, and the ruler goes to 9000.
            if (t <= end && t >= start) {
                MoveToSample(at);
            } else if (beyondEnd && t > end && at + 1 < n && TimeOf(at + 1) >= start) {
                MoveToSample(at + 1);
            } else if (!beyondEnd && t < start && at > 0 && TimeOf(at - 1) <= end) {
                MoveToSample(at - 1);
            } else {
                // No sample lies in the window (it shows a gap in the recording, or is narrower
                // than a period): the ruler waits at the edge it left by, never outside.
                MoveTo(edge);
            }
        }
    }
    // Runs once, at the first call with the ruler enabled: the constructor placed the ruler by
    // window width alone, so it has not yet stood on a sample or been published.
    if (m_snapPending) {
        // Over a gap in the recording the nearest sample may lie far outside the window.
        if (m_index != -1 && TimeOf(static_cast<uint32_t>(m_index)) >= m_window.start &&
            TimeOf(static_cast<uint32_t>(m_index)) <= m_window.end) {
            m_position = TimeOf(static_cast<uint32_t>(m_index));
        }
        Publish();
        m_snapPending = false;
    }
}

void GraphRuler::SetEnabled(bool on)
{
    m_enabled = on;
    // Coming back on, the ruler returns to its sample and publishes again; the index is checked
    // because the samples may have been cleared meanwhile.
    if (on && m_index >= 0 && static_cast<uint32_t>(m_index) < Count()) {
        m_position = TimeOf(static_cast<uint32_t>(m_index));
        Publish();
    }
}

int32_t GraphRuler::PixelOf(const Plot& plot) const
{
    const double span = m_window.Span();
    // An empty window puts the line at the left edge instead of dividing by zero. A position
    // outside the window gives a pixel outside the plot, which Draw clips.
    const double fraction = span > 0.0 ? (m_position - m_window.start) / span : 0.0;
    return plot.left + static_cast<int32_t>(fraction * static_cast<double>(plot.right - plot.left));
}

bool GraphRuler::Press(int32_t x, const Plot& plot)
{
    // Before the first paint there is no plot to find the line in.
    if (!m_enabled || plot.right <= plot.left) {
        return false;
    }
    // For a band this is its left edge. For a line the distance is cut to whole pixels, so 19.9 px
    // still grabs and 20 px does not.
    const int32_t rx = PixelOf(plot);
    // A band wider than 10 px is grabbed anywhere over it.
    const bool hit = m_band && m_bandWidth > 10 * kRulerPx ? x >= rx && x <= rx + m_bandWidth
                                                           : std::abs((x - rx) / kRulerPx) < kGrabPx;
    if (!hit) {
        return false;
    }
    m_dragging = true;
    return true;
}

bool GraphRuler::Drag(double fraction)
{
    if (!m_dragging) {
        return false;
    }
    // Taken before the window can pan, so the ruler and the window move by the same share of the
    // width.
    const double move = fraction * m_window.Span();
    m_position += move;
    if (m_position > m_window.end || m_position < m_window.start) {
        m_window.Pan(fraction);
    }
    // Only the index follows the samples during a drag; the position stays under the finger until
    // Release snaps it.
    m_index = FindSampleIndex(m_position);
    Publish();
    return true;
}

bool GraphRuler::Release()
{
    if (!m_dragging) {
        return false;
    }
    m_dragging = false;
    if (m_index != -1) {
        m_position = TimeOf(static_cast<uint32_t>(m_index));
    }
    Publish();
    return true;
}

void GraphRuler::SetBand(int32_t width)
{
    m_band = true;
    m_bandWidth = width;
}

void GraphRuler::Draw(Rnd::DrawRenderer& draw, const Plot& plot) const
{
    if (!m_enabled || m_window.Span() <= 0.0) {
        return;
    }
    // The clip reaches one pixel past the plot, so the ends of the line and a line on the border
    // still show. Both ways out must put the old clip back.
    CGUIRect saved;
    draw.IntersectClipRect(CGUIRect(plot.left - kRulerPx, plot.top, plot.right + kRulerPx, plot.bottom + kRulerPx),
                           saved);
    const int32_t x = PixelOf(plot);
    const uint32_t colour = m_dragging ? kDragColour : m_settings.colour;
    if (m_band) {
        // A quarter opaque, so that the bars under it show.
        const uint32_t band = (colour & 0x00FFFFFFu) | 0x40000000u;
        draw.FillRect(x, plot.top - kRulerPx, x + m_bandWidth, plot.bottom + kRulerPx, band);
        draw.SetClipRect(saved);
        return;
    }
    const int32_t width = (m_dragging ? m_settings.widthPx + 2 : m_settings.widthPx) * kRulerPx;
    draw.DrawLine(x, plot.top - kRulerPx, x, plot.bottom + kRulerPx, colour, width);
    draw.SetClipRect(saved);
}
