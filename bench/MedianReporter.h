#pragma once
// The console's report, keeping each benchmark's times for the ratios a program prints at its
// end: per benchmark (its name and arguments), the median of its repetitions, as the library
// reports it or, without that aggregate, of the runs kept, on the processor or the real clock;
// and the last value of each counter. And the library's start with those repetitions interleaved.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Initialises the library with each benchmark's repetitions run at random places among the
// others', so that a load that comes and goes on the machine meets the benchmarks a ratio compares
// alike (all repetitions of one and then all of the other moved a ratio by a fifth). The command
// line can still switch it off.
inline void InitializeInterleaved(int argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + std::min(argc, 1), interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Cpu, Real };

    explicit MedianReporter(Clock clock = Clock::Cpu) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            for (const Clock clock : {Clock::Cpu, Clock::Real}) {
                const double time = clock == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
                if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                    m_times[{clock, name}].push_back(time);
                } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                    m_medians[{clock, name}] = time;
                }
            }
            if (run.error_occurred) {
                m_failed.insert(name);
            }
            // A counter of the runs, or of their median where only the aggregates are reported.
            if (run.run_type == Run::RT_Iteration ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
                for (const auto& [counter, value] : run.counters) {
                    m_counters[name + ":" + counter] = value.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // 0 when the benchmark did not run; on the clock the reporter was made with.
    double Median(const std::string& name) const { return Median(name, m_clock); }
    double Median(const std::string& name, Clock clock) const
    {
        if (const auto median = m_medians.find({clock, name}); median != m_medians.end()) {
            return median->second;
        }
        const auto found = m_times.find({clock, name});
        if (found == m_times.end() || found->second.empty()) {
            return 0.0;
        }
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    // Whether a run of the benchmark stopped with an error (one that failed its check among
    // repetitions that passed theirs included).
    bool Failed(const std::string& name) const { return m_failed.count(name) != 0; }

    // A counter's value in the benchmark's last run (or median); `fallback` when it has none.
    double Counter(const std::string& name, const std::string& counter, double fallback = 0.0) const
    {
        const auto found = m_counters.find(name + ":" + counter);
        return found != m_counters.end() ? found->second : fallback;
    }

private:
    Clock m_clock;
    std::map<std::pair<Clock, std::string>, std::vector<double>> m_times;
    std::map<std::pair<Clock, std::string>, double> m_medians;
    std::map<std::string, double> m_counters;
    std::set<std::string> m_failed;
};
