#include "trends/SampleRunWalker.h"

#include "trends/GraphColumn.h"

#include <algorithm>
#include <cmath>
#include <limits>

SampleRunWalker::SampleRunWalker(const SampleTimeRuns& runs, const GraphColumn& times, double start, double end,
                                 std::uint32_t count, double period)
    : m_runs(runs), m_times(times), m_start(start), m_end(end), m_count(std::min(count, times.GetCount())),
      m_period(period)
{
}

bool SampleRunWalker::NextStretch()
{
    const auto& runs = m_runs.Runs();
    for (; m_run < runs.size(); ++m_run) {
        SampleTimeRuns::Run run = runs[m_run];
        if (run.first >= m_count) {
            return false;
        }
        run.end = std::min(run.end, m_count);
        if (run.high < m_start || run.low > m_end) {
            continue;
        }
        // The newest sample not after the window's end, and the one after the end before it.
        const std::uint32_t inside = SampleTimeRuns::FirstAtOrBefore(m_times, run, run.first, m_end);
        if (inside == run.end) {
            continue; // the run's remaining samples (the limit cut it) all lie after the window
        }
        // The first sample left of the window: the first not later than the time just before it.
        const double beforeStart = std::nextafter(m_start, -std::numeric_limits<double>::infinity());
        const std::uint32_t left = SampleTimeRuns::FirstAtOrBefore(m_times, run, inside, beforeStart);
        // Only a neighbour the line reaches from inside is walked.
        const auto joined = [&](std::uint32_t age) {
            return SampleTimeRuns::JoinInRun(m_times, age, m_period) != SampleTimeRuns::Join::None;
        };
        if (left == inside && (inside == run.first || !joined(inside))) {
            continue; // no sample inside and no line across the window
        }
        m_age = inside > run.first && joined(inside) ? inside - 1 : inside;
        m_last = left == run.end ? run.end - 1 : left > inside && !joined(left) ? left - 1 : left;
        ++m_run;
        return true;
    }
    return false;
}

bool SampleRunWalker::Next(Sample& sample)
{
    if (!m_inStretch || m_age > m_last) {
        if (!NextStretch()) {
            return false;
        }
        m_inStretch = true;
        m_first = true;
    }
    sample.age = m_age;
    sample.time = m_times.GetValue(m_age);
    // A stretch lies within one run.
    sample.join = m_first ? SampleTimeRuns::Join::None
                          : SampleTimeRuns::JoinInRun(m_times, m_age, m_previousTime, sample.time, m_period);
    m_previousTime = sample.time;
    m_first = false;
    ++m_age;
    return true;
}
