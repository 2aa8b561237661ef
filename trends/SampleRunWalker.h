#pragma once
// The samples a curve draws over a time window, in the order of their ages and with how each
// joins the one before it. Each run of the recording (SampleTimeRuns) that reaches into the window
// is walked from its newest sample after the window's end (so that the line enters the plot) to
// its first sample left of the window (so that it leaves it), both found by bisection and taken
// only when the line reaches them; a run with nothing to show in the window is skipped. The first
// sample of each run's stretch is joined to nothing; inside it the runs' rule decides (a line, a
// dotted joint over a recording gap, or none over a span where nothing was recorded).

#include "trends/SampleTimeRuns.h"

#include <cstdint>

class GraphColumn;

class SampleRunWalker {
public:
    struct Sample {
        std::uint32_t age = 0;
        double time = 0.0;
        SampleTimeRuns::Join join = SampleTimeRuns::Join::None;
    };

    // Ages from `count` on are not walked (the curve's sample limit). The runs must be those of
    // the times as they are now.
    SampleRunWalker(const SampleTimeRuns& runs, const GraphColumn& times, double start, double end,
                    std::uint32_t count, double period);

    // The next sample; false when the walk is over.
    bool Next(Sample& sample);

private:
    // Moves on to the stretch of the next run that reaches into the window; false when none.
    bool NextStretch();

    const SampleTimeRuns& m_runs;
    const GraphColumn& m_times;
    double m_start;
    double m_end;
    std::uint32_t m_count;
    double m_period;
    std::size_t m_run = 0;
    // The stretch being walked: ages [m_age, m_last].
    std::uint32_t m_age = 0;
    std::uint32_t m_last = 0;
    double m_previousTime = 0.0;
    bool m_inStretch = false;
    bool m_first = true;
};
