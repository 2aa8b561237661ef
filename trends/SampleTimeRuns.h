#pragma once
// The time stamps of a recording, read by age, fall from the newest sample back, except where the
// panel's clock was set back while recording: there an older sample carries a later time than the
// next newer one. The recording is then several runs: a run is a stretch of samples, by age, whose
// times do not rise (equal times stay in the run: a loaded archive may hold two samples of one
// second). Inside a run the times are ordered, so a time is found by bisection; runs may lie
// anywhere against each other, also over the same times.
//
// The curve joins two neighbouring samples of a run with a line unless nothing was recorded
// between them: a gap of more than kBreakPeriods sample periods (the clock set on, or the thread
// held up that long) breaks the line; a recording stopped and started again (the ring's segment
// mark) gets a dotted joint, however long it stopped. Samples of different runs are never joined.
//
// A scan of the time column finds the runs; it is kept until the column took another sample (or
// Forget says an archive replaced it).

#include <cstdint>
#include <vector>

class GraphColumn;

class SampleTimeRuns {
public:
    // A line joins neighbours of a run at most this many sample periods apart.
    static constexpr double kBreakPeriods = 5.0;

    // How the curve goes from the next newer sample to a sample.
    enum class Join : std::uint8_t { None, Line, Dotted };

    // Ages [first, end) whose times lie between low and high.
    struct Run {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
        double low = 0.0;
        double high = 0.0;
    };

    // Scans the column again when it changed since the last scan (or after Forget).
    void Update(const GraphColumn& times);
    // The next Update scans even an unchanged-looking column (a loaded archive replaced it).
    void Forget() { m_scanned = false; }

    double Earliest() const { return m_earliest; }
    double Latest() const { return m_latest; }
    // The clock was set back while recording: the ages' times are not in order.
    bool HasSteps() const { return m_runs.size() > 1; }
    // Newest first; empty before the first scan and for an empty column.
    const std::vector<Run>& Runs() const { return m_runs; }
    // The run that holds the sample of this age (the last run for an age beyond them).
    const Run& RunOf(std::uint32_t age) const;

    // How the sample of this age (at least 1) joins the next newer one at the given sample period.
    Join JoinOf(const GraphColumn& times, std::uint32_t age, double period) const;
    // The same for a sample known not to begin its run; with its and the newer sample's times
    // when the caller has read them.
    static Join JoinInRun(const GraphColumn& times, std::uint32_t age, double period);
    static Join JoinInRun(const GraphColumn& times, std::uint32_t age, double newerTime, double time, double period);

    // The sample nearest the time: in each run the sample within half a period after it or a full
    // period before it, or the nearer of the two around it; of the runs' answers the nearest, on a
    // tie the one in the run of `keep` (the sample already chosen), else the newest. -1: none.
    std::int32_t Nearest(const GraphColumn& times, double time, double halfPeriod, std::int32_t keep) const;
    // The first age of the run at or after `from` whose time is not later than the time; the
    // run's end when all are later. The run's times must fall (they do).
    static std::uint32_t FirstAtOrBefore(const GraphColumn& times, const Run& run, std::uint32_t from, double time);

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

    bool m_scanned = false;
    Key m_key;
    double m_earliest = 0.0;
    double m_latest = 0.0;
    std::vector<Run> m_runs;
};
