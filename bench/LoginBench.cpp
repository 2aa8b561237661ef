// How long one login holds the GUI thread, the password hash included: the user's password is
// in the key file (Argon2id at libsodium's interactive limits), as after its first login. The
// "frames" counter is the login's time in frames of 60 Hz; the goal is at most 3 on two cores.

#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tools/projectwriter/UserDataFileWriter.h"
#include "users/UserManagement.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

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
        std::string password = "bench-password";
        users->Login("operator", password); // replaces the old verifier by the hash
        users->Logout(true, false);
    }
    ~LoginProject()
    {
        users.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_LoginWithHash(benchmark::State& state)
{
    LoginProject project;
    for (auto _ : state) {
        std::string password = "bench-password";
        benchmark::DoNotOptimize(project.users->Login("operator", password));
        state.PauseTiming();
        project.users->Logout(true, false);
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoginWithHash)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
