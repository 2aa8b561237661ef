// The longest stretch that one login (and one password change) holds the GUI thread, the
// password's hash included: the user's password is in the key file (Argon2id at libsodium's
// interactive limits), as after its first login. The hash runs on the password worker; the bench
// plays the GUI thread, times the call that starts the login and every pass of the GUI call queue
// that runs a part of it, and reports the longest of them as the iteration's time. The "frames"
// counter is the longest stall of all iterations in frames of 60 Hz; the goal is at most 3 on two
// cores (taskset -c 2,3). "total_ms" is the mean time from the call to the login's end.
// The project's user files lie where the runtime keeps them (the data folder's user data file,
// key file and change marker), and after every password change, untimed, the bench reads them
// back: the data file holds the day of the change, the key file a hash of the new password, and
// the marker was written anew. A login or change refused or unanswered within 30 s (all of a
// benchmark's waits within 300 s), or files without the change, end the benchmark with that cause:
// it shows no figures and the program ends with 1.

#include "bench/MedianReporter.h"
#include "bench/WaitBudget.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tools/projectwriter/UserDataFileWriter.h"
#include "users/PasswordVerifier.h"
#include "users/UserDataFile.h"
#include "users/UserManagement.h"
#include "utility/GuiCallQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// How long a step may take to answer (the hash takes well under a second on two loaded CPUs), and
// all the waits of one of the two benchmarks together (both below report.sh's 900 s).
constexpr auto kAnswerLimit = std::chrono::seconds(30);
constexpr auto kAllWaits = std::chrono::seconds(300);

struct Played {
    // Why the step gave no answer ("" when it did).
    std::string late;
    bool result = false;
    double longestStall = 0;
    double total = 0;
};

// Plays the GUI thread for one step with a password: the call, then the GUI call queue's passes
// (a loop that looks every 0.1 ms) until the step answered, for at most kAnswerLimit and within
// the budget. The answer is shared with the step, which may still give it after the wait ran out.
Played Play(const WaitBudget& waits, const std::function<void(UserManagementAbs::Done)>& start)
{
    Played played;
    const auto answer = std::make_shared<std::optional<bool>>();
    const Clock::time_point begin = Clock::now();
    start([answer](bool result) { *answer = result; });
    played.longestStall = Seconds(Clock::now() - begin);
    const Clock::time_point end = waits.EndOf(kAnswerLimit);
    while (!*answer) {
        if (Clock::now() >= end) {
            played.total = Seconds(Clock::now() - begin);
            played.late = waits.Spent() ? "before " + waits.SpentFault()
                                        : "within " + std::to_string(kAnswerLimit.count()) + " s";
            return played;
        }
        if (GuiCallQueue::Instance().Pending() == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        const Clock::time_point pass = Clock::now();
        GuiCallQueue::Instance().RunAll();
        played.longestStall = std::max(played.longestStall, Seconds(Clock::now() - pass));
    }
    played.total = Seconds(Clock::now() - begin);
    played.result = **answer;
    return played;
}

// What is wrong with a step's answer, if anything.
std::string Unanswered(const Played& played, const std::string& step)
{
    if (!played.late.empty()) {
        return step + " gave no answer " + played.late;
    }
    return played.result ? std::string() : step + " was refused";
}

struct LoginProject {
    // A folder of this run's own: two runs at once would otherwise read each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("login-bench-" + std::to_string(::getpid()));
    std::filesystem::path data = dir / "data";
    UserSettingsRecord settings;
    UserGroupRecords groups;
    DynamicPasswordList dynamic;
    // The day the runtime's clock gives (days since 1 January 1997).
    std::uint32_t today = 10000;
    std::unique_ptr<Users::UserManagement> users;
    WaitBudget waits{kAllWaits};
    // What kept the set-up from its first login, if anything.
    std::string fault;

    LoginProject()
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(data);
        UserGroupRecords::Group group;
        group.name = "Operators";
        group.administration = {0};
        group.stateBits = {0};
        group.settings[UserGroupRecords::LogoutTime] = {1, 120, nullptr};
        groups.groups.push_back(group);
        ProjectWriter::UserDataFileSpec spec;
        spec.fixedTexts[0] = "bench-text-0-abc";
        spec.fixedTexts[1] = "bench-text-1-abc";
        spec.users = {{"operator", 0, "bench-password", 1}};
        std::ofstream(data / "bench.pwm", std::ios::binary) << ProjectWriter::MakeUserDataFile(spec);
        Users::UserProject project;
        project.settings = &settings;
        project.groups = &groups;
        project.dynamicPasswords = &dynamic;
        project.dataPath = DataPath();
        project.keyPath = KeyPath();
        project.markerPath = MarkerPath();
        Users::UserEnvironment env;
        env.verifierTexts.texts = {spec.fixedTexts[0], spec.fixedTexts[1]};
        env.today = [this] { return today; };
        users = std::make_unique<Users::UserManagement>(project, env);
        // The first login replaces the old verifier by the hash.
        fault = Unanswered(Play(waits, [this](UserManagementAbs::Done done) {
                               std::string password = "bench-password";
                               users->Login("operator", password, std::move(done));
                           }),
                           "the bench user's first login");
        if (fault.empty()) {
            users->Logout(true, false);
        }
    }
    ~LoginProject()
    {
        users.reset();
        std::filesystem::remove_all(dir);
    }

    std::string DataPath() const { return (data / "bench.pwm").string(); }
    std::string KeyPath() const { return (data / "bench.pwk").string(); }
    std::string MarkerPath() const { return (data / "bench.umod").string(); }

    // What is wrong with the user files after a change to `password` on `today`, as a fresh load
    // of them reads them; empty when they hold the change.
    std::string FilesWithout(const std::string& password) const
    {
        Users::DataFileContents contents;
        std::string problem;
        if (!Users::UserDataFile(DataPath(), KeyPath(), {}).Load(contents, problem)) {
            return "the user data file does not load: " + problem;
        }
        const auto user = std::find_if(contents.users.begin(), contents.users.end(),
                                       [](const Users::UserRecord& record) { return record.name == "operator"; });
        if (user == contents.users.end()) {
            return "the user data file lost the user";
        }
        if (user->passwordAgeStart != today || !user->passwordChanged) {
            return "the user data file does not hold the change's day";
        }
        if (!Users::CheckPasswordHash(user->hash, password)) {
            return "the key file does not hold the new password";
        }
        if (!std::filesystem::is_regular_file(MarkerPath())) {
            return "the change marker was not written";
        }
        return {};
    }
};

void Report(benchmark::State& state, double longest, double total)
{
    state.counters["frames"] = longest / kFrameSeconds;
    state.counters["total_ms"] = 1000.0 * total / static_cast<double>(state.iterations());
}

void BM_LoginLongestGuiStall(benchmark::State& state)
{
    LoginProject project;
    if (!project.fault.empty()) {
        EndRun(state, project.fault);
        return;
    }
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        const Played played = Play(project.waits, [&project](UserManagementAbs::Done done) {
            std::string password = "bench-password";
            project.users->Login("operator", password, std::move(done));
        });
        if (const std::string fault = Unanswered(played, "the login"); !fault.empty()) {
            EndRun(state, fault);
            break;
        }
        state.SetIterationTime(played.longestStall);
        longest = std::max(longest, played.longestStall);
        total += played.total;
        project.users->Logout(true, false);
    }
    Report(state, longest, total);
}
BENCHMARK(BM_LoginLongestGuiStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PasswordChangeLongestGuiStall(benchmark::State& state)
{
    LoginProject project;
    if (!project.fault.empty()) {
        EndRun(state, project.fault);
        return;
    }
    double longest = 0;
    double total = 0;
    int round = 0;
    for (auto _ : state) {
        // A new day for each change, and no marker before it, so that the files show this one.
        ++project.today;
        std::filesystem::remove(project.MarkerPath());
        const std::string password = "bench-new-" + std::to_string(++round);
        const Played played = Play(project.waits, [&project, password](UserManagementAbs::Done done) {
            std::string typed = password;
            project.users->ChangePassword("operator", typed, true, std::move(done));
        });
        if (const std::string fault = Unanswered(played, "change " + std::to_string(round)); !fault.empty()) {
            EndRun(state, fault);
            break;
        }
        if (const std::string missing = project.FilesWithout(password); !missing.empty()) {
            EndRun(state, "change " + std::to_string(round) + " did not reach the files: " + missing);
            break;
        }
        state.SetIterationTime(played.longestStall);
        longest = std::max(longest, played.longestStall);
        total += played.total;
    }
    Report(state, longest, total);
}
BENCHMARK(BM_PasswordChangeLongestGuiStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
