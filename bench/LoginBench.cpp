// The longest stretch that one login (and one password change) holds the GUI thread, the
// password's hash included: the user's password is in the key file (Argon2id at libsodium's
// interactive limits), as after its first login. The hash runs on the password worker; the bench
// plays the GUI thread, times the call that starts the login and every pass of the GUI call queue
// that runs a part of it, and reports the longest of them as the iteration's time. The "frames"
// counter is the longest stall of all iterations in frames of 60 Hz; the goal is at most 3 on two
// cores (taskset -c 2,3). "total_ms" is the mean time from the call to the login's end.

#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tools/projectwriter/UserDataFileWriter.h"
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
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

struct Played {
    bool result = false;
    double longestStall = 0;
    double total = 0;
};

// Plays the GUI thread for one step with a password: the call, then the GUI call queue's passes
// (a loop that looks every 0.1 ms) until the step answered.
Played Play(const std::function<void(UserManagementAbs::Done)>& start)
{
    Played played;
    std::optional<bool> answer;
    const Clock::time_point begin = Clock::now();
    start([&answer](bool result) { answer = result; });
    played.longestStall = Seconds(Clock::now() - begin);
    while (!answer) {
        if (GuiCallQueue::Instance().Pending() == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        const Clock::time_point pass = Clock::now();
        GuiCallQueue::Instance().RunAll();
        played.longestStall = std::max(played.longestStall, Seconds(Clock::now() - pass));
    }
    played.total = Seconds(Clock::now() - begin);
    played.result = *answer;
    return played;
}

struct LoginProject {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "login-bench";
    UserSettingsRecord settings;
    UserGroupRecords groups;
    DynamicPasswordList dynamic;
    std::unique_ptr<Users::UserManagement> users;

    LoginProject()
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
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
        std::ofstream(dir / "bench.pwm", std::ios::binary) << ProjectWriter::MakeUserDataFile(spec);
        Users::UserProject project;
        project.settings = &settings;
        project.groups = &groups;
        project.dynamicPasswords = &dynamic;
        project.dataPath = (dir / "bench.pwm").string();
        project.keyPath = (dir / "bench.pwk").string();
        Users::UserEnvironment env;
        env.verifierTexts.texts = {spec.fixedTexts[0], spec.fixedTexts[1]};
        env.today = [] { return 10000u; };
        users = std::make_unique<Users::UserManagement>(project, env);
        // The first login replaces the old verifier by the hash.
        if (!Play([this](UserManagementAbs::Done done) {
                std::string password = "bench-password";
                users->Login("operator", password, std::move(done));
            }).result) {
            throw std::runtime_error("the bench user cannot log in");
        }
        users->Logout(true, false);
    }
    ~LoginProject()
    {
        users.reset();
        std::filesystem::remove_all(dir);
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
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        const Played played = Play([&project](UserManagementAbs::Done done) {
            std::string password = "bench-password";
            project.users->Login("operator", password, std::move(done));
        });
        if (!played.result) {
            state.SkipWithError("the login was refused");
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
    double longest = 0;
    double total = 0;
    int round = 0;
    for (auto _ : state) {
        const Played played = Play([&project, &round](UserManagementAbs::Done done) {
            std::string password = "bench-new-" + std::to_string(++round);
            project.users->ChangePassword("operator", password, true, std::move(done));
        });
        if (!played.result) {
            state.SkipWithError("the change was refused");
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

BENCHMARK_MAIN();
