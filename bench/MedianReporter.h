#pragma once
// The console's report, keeping each benchmark's times for the ratios a program prints at its
// end: per benchmark (its name and arguments), the median of its repetitions, as the library
// reports it or, without that aggregate, of the runs kept, on the processor or the real clock;
// and the last value of each counter. A run that did not do the work it names (it stopped with
// the library's error, or `FailCheck` marked it) fails its benchmark: the benchmark then has no
// median, its failed runs show as errors with what was wrong, and `ReportFailures` lists it and
// gives the program's exit code. And the library's start with the repetitions interleaved.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The counter that marks a run whose check failed.
inline constexpr const char* kCheckFailed = "check failed";

// Marks the run as not having done the work it names, with what was wrong (the first thing, when
// it is marked more than once). The run goes on to its end: a repetition stopped by the library's
// error has no statistics, and the library reads the first repetition's when it aggregates them
// (a first repetition stopped that way ends the program with a crash). Nor may a run leave its
// loop early without that error.
inline void FailCheck(benchmark::State& state, const std::string& what)
{
    if (state.counters.count(kCheckFailed) == 0) {
        state.counters[kCheckFailed] = 1;
        state.SetLabel(what);
    }
}

// Ends the run at a failed check, with what was wrong, where going on would only wait again (each
// round waits, within a bound, for a server, a writer or a child process): the run stops with the
// library's error, so the benchmark shows no figure and the program ends with 1 after one wait
// that ran out, not one a round. The caller leaves its loop (break) right after. Only for a
// benchmark run once, without repetitions (see FailCheck).
inline void EndRun(benchmark::State& state, const std::string& what)
{
    state.SkipWithError(what.c_str());
}

// Runs `check`, a benchmark's check of the work its last round did, with the clock stopped: every
// round is checked and none of the checking is timed.
template <class Check>
void Untimed(benchmark::State& state, Check&& check)
{
    state.PauseTiming();
    std::forward<Check>(check)();
    state.ResumeTiming();
}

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

// The console shows a repeated benchmark's aggregates and not its passing runs; benchmarks are
// registered without the library's "aggregates only", which would keep a failed repetition from
// the reporter. Should the command line ask for it anyway, a failed repetition still shows in the
// aggregates' counter and fails its benchmark, without saying what was wrong.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Cpu, Real };

    explicit MedianReporter(Clock clock = Clock::Cpu) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const std::string name = NameOf(run);
            if (const std::optional<std::string> fault = FaultOf(run)) {
                // The aggregates of a benchmark whose failed runs were shown say nothing more.
                if (run.run_type == Run::RT_Iteration || m_failed.count(name) == 0) {
                    shown.push_back(AsError(run, *fault));
                }
                m_failed.emplace(name, *fault);
                continue;
            }
            if (m_failed.count(name) != 0) {
                continue;
            }
            Keep(run, name);
            if (run.run_type != Run::RT_Iteration || run.repetitions <= 1) {
                shown.push_back(run);
            }
        }
        if (!shown.empty()) {
            ConsoleReporter::ReportRuns(shown);
        }
    }

    // 0 when the benchmark did not run or failed its check; on the clock the reporter was made with.
    double Median(const std::string& name) const { return Median(name, m_clock); }
    double Median(const std::string& name, Clock clock) const
    {
        if (Failed(name)) {
            return 0.0;
        }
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

    // Whether a run of the benchmark failed its check (one among repetitions that passed theirs
    // included).
    bool Failed(const std::string& name) const { return m_failed.count(name) != 0; }

    // A counter's value in the benchmark's last run (or median); `fallback` when it has none.
    double Counter(const std::string& name, const std::string& counter, double fallback = 0.0) const
    {
        const auto found = m_counters.find(name + ":" + counter);
        return found != m_counters.end() ? found->second : fallback;
    }

    // Prints the benchmarks that failed their checks, each with what was wrong first, and gives
    // the program's exit code: 1 when any failed or `checked` (the program's own checks outside
    // the benchmarks' runs) is false, 0 otherwise.
    int ReportFailures(bool checked = true) const
    {
        if (m_failed.empty()) {
            return checked ? 0 : 1;
        }
        std::printf("\nFAILED, no figures from:\n");
        for (const auto& [name, fault] : m_failed) {
            std::printf("  %s: %s\n", name.c_str(), fault.c_str());
        }
        return 1;
    }

private:
    static std::string NameOf(const Run& run)
    {
        return run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
    }

    // What was wrong with the run, if anything: the library's error, or the check's mark (in an
    // aggregate, of any of the runs it aggregates).
    static std::optional<std::string> FaultOf(const Run& run)
    {
        if (run.error_occurred) {
            return run.error_message;
        }
        const auto mark = run.counters.find(kCheckFailed);
        if (mark == run.counters.end() || mark->second.value == 0) {
            return std::nullopt;
        }
        if (run.run_type == Run::RT_Aggregate) {
            return std::string("a repetition failed its check");
        }
        return run.report_label.empty() ? std::string("its check failed") : run.report_label;
    }

    // The run as the console shows an error: its name and what was wrong, no figures.
    static Run AsError(const Run& run, const std::string& fault)
    {
        Run shown = run;
        shown.error_occurred = true;
        shown.error_message = fault;
        shown.counters.erase(kCheckFailed);
        return shown;
    }

    void Keep(const Run& run, const std::string& name)
    {
        for (const Clock clock : {Clock::Cpu, Clock::Real}) {
            const double time = clock == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                m_times[{clock, name}].push_back(time);
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_medians[{clock, name}] = time;
            }
        }
        // A counter of the runs, or of their median where only the aggregates are reported.
        if (run.run_type == Run::RT_Iteration ||
            (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
            for (const auto& [counter, value] : run.counters) {
                m_counters[name + ":" + counter] = value.value;
            }
        }
    }

    Clock m_clock;
    std::map<std::pair<Clock, std::string>, std::vector<double>> m_times;
    std::map<std::pair<Clock, std::string>, double> m_medians;
    std::map<std::string, double> m_counters;
    // By benchmark, what was wrong with its first failed run.
    std::map<std::string, std::string> m_failed;
};

// The main of a program whose benchmarks print their figures themselves: runs them and ends with
// the failed ones and a non-zero code when any failed.
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.ReportFailures();
}
