#pragma once
// The time stamps of a recording, read by age, fall from the newest sample back, except where the
// panel's clock was set back while recording: there an older sample carries a later time than the
// next newer one. The recording then is several runs of falling times, and the graph needs the
// earliest and latest time of all of them and where each run begins, so that the window can reach
// every sample and the curve breaks at the step instead of running back across the plot. A scan
// of the column finds them; it is kept until the column took another sample.

#include <cstdint>
#include <vector>

class GraphColumn;

class SampleTimeRuns {
public:
    // Scans the column again when it changed since the last scan (or after Forget).
    void Update(const GraphColumn& times);
    // The next Update scans even an unchanged-looking column (a loaded archive replaced it).
    void Forget() { m_scanned = false; }

    double Earliest() const { return m_earliest; }
    double Latest() const { return m_latest; }
    bool HasSteps() const { return m_runs.size() > 1; }
    // Whether the sample of this age begins a run: stamped at or after the next newer sample.
    bool StartsRun(std::uint32_t age) const;
    // The age of the first run that begins after `age`; `count` when none does.
    std::uint32_t NextRun(std::uint32_t age, std::uint32_t count) const;
    // Whether the curve joins the sample of this age to the next newer one (their times given): not
    // where a run begins, nor across times that newer runs hold (the clock set on, then back: the
    // line would run over the samples recorded after).
    bool Joined(std::uint32_t age, double newerTime, double olderTime) const;

private:
    // What tells a changed column without reading it all: the ring moves its newest slot with
    // every sample.
    struct Key {
        std::uint32_t count = 0;
        std::uint32_t newestSlot = 0;
        double newest = 0.0;
        double oldest = 0.0;
        bool operator==(const Key&) const = default;
    };
    // A run from its first age on, and the span of times that the runs before it hold together.
    struct Run {
        std::uint32_t start = 0;
        double newerLow = 0.0;
        double newerHigh = 0.0;
    };
    // The run the sample of this age belongs to.
    const Run& RunOf(std::uint32_t age) const;

    bool m_scanned = false;
    Key m_key;
    double m_earliest = 0.0;
    double m_latest = 0.0;
    // Ascending starts; the first run starts at age 0 with no runs before it.
    std::vector<Run> m_runs;
};
