#include "trends/SampleTimeRuns.h"

#include "trends/GraphColumn.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

} // namespace

void SampleTimeRuns::Update(const GraphColumn& times)
{
    const std::uint32_t count = times.GetCount();
    const Key key{count, count > 0 ? times.AgeToSlot(0) : 0, count > 0 ? times.GetValue(0) : 0.0,
                  count > 0 ? times.GetValue(count - 1) : 0.0};
    if (m_scanned && key == m_key) {
        return;
    }
    m_scanned = true;
    m_key = key;
    m_runs.assign(1, Run{0, kNone, -kNone});
    m_earliest = key.newest;
    m_latest = key.newest;
    // The span of the run being read and of the runs before it.
    double runLow = key.newest;
    double runHigh = key.newest;
    double newerLow = kNone;
    double newerHigh = -kNone;
    for (std::uint32_t age = 1; age < count; ++age) {
        const double t = times.GetValue(age);
        if (t >= runLow) {
            newerLow = std::min(newerLow, runLow);
            newerHigh = std::max(newerHigh, runHigh);
            m_runs.push_back(Run{age, newerLow, newerHigh});
            runHigh = t;
        }
        runLow = t;
        m_earliest = std::min(m_earliest, t);
        m_latest = std::max(m_latest, t);
    }
}

const SampleTimeRuns::Run& SampleTimeRuns::RunOf(std::uint32_t age) const
{
    const auto after = std::upper_bound(m_runs.begin() + 1, m_runs.end(), age,
                                        [](std::uint32_t a, const Run& run) { return a < run.start; });
    return *(after - 1);
}

bool SampleTimeRuns::StartsRun(std::uint32_t age) const
{
    return HasSteps() && age > 0 && RunOf(age).start == age;
}

std::uint32_t SampleTimeRuns::NextRun(std::uint32_t age, std::uint32_t count) const
{
    if (!HasSteps()) {
        return count;
    }
    const auto next = std::upper_bound(m_runs.begin() + 1, m_runs.end(), age,
                                       [](std::uint32_t a, const Run& run) { return a < run.start; });
    return next != m_runs.end() ? std::min(next->start, count) : count;
}

bool SampleTimeRuns::Joined(std::uint32_t age, double newerTime, double olderTime) const
{
    if (!HasSteps()) {
        return true;
    }
    const Run& run = RunOf(age);
    return run.start != age && !(olderTime < run.newerHigh && newerTime > run.newerLow);
}
