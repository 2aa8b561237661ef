/*
 * Splits a time column into runs, by age, and answers questions about them. Update stores the runs
 * and the overall time range; RunOf, JoinOf and Nearest rely on what it stored but read times
 * afresh from the column passed in, so Update has to come first for that column. JoinInRun and
 * FirstAtOrBefore use no stored state.
 */
#include "trends/SampleTimeRuns.h"

#include "trends/GraphColumn.h"

#include <algorithm>
#include <cmath>

void SampleTimeRuns::Update(const GraphColumn& times)
{
    const std::uint32_t count = times.GetCount();
    const Key key{count, count > 0 ? times.AgeToSlot(0) : 0, count > 0 ? times.GetValue(0) : 0.0,
                  count > 0 ? times.GetValue(count - 1) : 0.0};
    // Only these four values are compared, so a change that leaves them all alike needs Forget
    // first.
    if (m_scanned && key == m_key) {
        return;
    }
    m_scanned = true;
    m_key = key;
    m_runs.clear();
    m_earliest = key.newest;
    m_latest = key.newest;
    if (count == 0) {
        return;
    }
    Run run{0, 1, key.newest, key.newest};
    for (std::uint32_t age = 1; age < count; ++age) {
        const double t = times.GetValue(age);
        // A later time at a higher age ends the run. Times 50, 40, 60, 55 by age give the runs [0,
        // 2) with 40 to 50 and [2, 4) with 55 to 60.
        if (t > run.low) {
            m_runs.push_back(run);
            run = Run{age, age, t, t};
        }
        run.low = t;
        run.end = age + 1;
        m_earliest = std::min(m_earliest, t);
        m_latest = std::max(m_latest, t);
    }
    m_runs.push_back(run);
}

const SampleTimeRuns::Run& SampleTimeRuns::RunOf(std::uint32_t age) const
{
    // The search starts at the second run, so there is always one to step back to; m_runs must not
    // be empty.
    const auto after = std::upper_bound(m_runs.begin() + 1, m_runs.end(), age,
                                        [](std::uint32_t a, const Run& run) { return a < run.first; });
    return *(after - 1);
}

SampleTimeRuns::Join SampleTimeRuns::JoinOf(const GraphColumn& times, std::uint32_t age, double period) const
{
    if (age == 0 || m_runs.empty() || RunOf(age).first == age) {
        return Join::None;
    }
    return JoinInRun(times, age, period);
}

SampleTimeRuns::Join SampleTimeRuns::JoinInRun(const GraphColumn& times, std::uint32_t age, double period)
{
    // The age must be at least 1, or age - 1 wraps.
    return JoinInRun(times, age, times.GetValue(age - 1), times.GetValue(age), period);
}

SampleTimeRuns::Join SampleTimeRuns::JoinInRun(const GraphColumn& times, std::uint32_t age, double newerTime,
                                               double time, double period)
{
    // The newer sample begins a recording segment: the block was stopped in between.
    if (times.IsSegmentStart(age - 1)) {
        return Join::Dotted;
    }
    // With a period of 2 a difference of 10 still gets a line, one of 10.5 none.
    return newerTime - time > kBreakPeriods * period ? Join::None : Join::Line;
}

std::uint32_t SampleTimeRuns::FirstAtOrBefore(const GraphColumn& times, const Run& run, std::uint32_t from,
                                              double time)
{
    std::uint32_t lo = std::max(from, run.first);
    std::uint32_t hi = run.end;
    // Ages before lo are later than the time, those from hi on are not. For 50, 40, 30 and time 45
    // the answer is age 1.
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (times.GetValue(mid) <= time) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

std::int32_t SampleTimeRuns::Nearest(const GraphColumn& times, double time, double halfPeriod,
                                     std::int32_t keep) const
{
    std::int32_t best = -1;
    double bestDistance = 0.0;
    bool bestKept = false;
    const std::uint32_t count = times.GetCount();
    for (const Run& run : m_runs) {
        // With half a period of 1, a run from 40 to 50 answers for times between 38 and 51, both
        // excluded.
        if (run.first >= count || time >= run.high + halfPeriod || time <= run.low - 2 * halfPeriod) {
            continue;
        }
        const Run shown{run.first, std::min(run.end, count), run.low, run.high};
        const std::uint32_t older = FirstAtOrBefore(times, shown, shown.first, time);
        std::uint32_t age = older;
        if (older == shown.first) {
            age = shown.first; // at or after the run's newest sample
        } else if (older == shown.end) {
            // Exactly halfway the newer sample wins: between 50 and 40, time 45 picks 50.
            age = shown.end - 1; // before its oldest
        } else if ((times.GetValue(older - 1) + times.GetValue(older)) * 0.5 <= time) {
            age = older - 1;
        }
        const double distance = std::fabs(times.GetValue(age) - time);
        const bool kept = keep >= static_cast<std::int32_t>(shown.first) && keep < static_cast<std::int32_t>(shown.end);
        // Runs come newest first, so the strict comparison leaves a tie with the newer run unless
        // only the later one holds `keep`.
        if (best < 0 || distance < bestDistance || (distance == bestDistance && kept && !bestKept)) {
            best = static_cast<std::int32_t>(age);
            bestDistance = distance;
            bestKept = kept;
        }
    }
    return best;
}
