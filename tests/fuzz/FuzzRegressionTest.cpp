// Every input a fuzzer ever crashed on, kept in tests/fixtures/fuzz/<fuzzer>/, goes through the
// same fuzz target again in the ordinary builds (and under the sanitizers in build/sanitize).

#include "fuzz/FuzzTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kKept = fs::path(HMI_FIXTURES_DIR) / "fuzz";

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzRegression, EveryKeptFolderNamesAFuzzTarget)
{
    ASSERT_TRUE(fs::is_directory(kKept));
    for (const fs::directory_entry& entry : fs::directory_iterator(kKept)) {
        if (entry.is_directory()) {
            EXPECT_NE(nullptr, Fuzz::Registry::Find(entry.path().filename().string())) << entry.path();
        }
    }
}

TEST(FuzzRegression, KeptInputsRunThroughTheirTargets)
{
    size_t replayed = 0;
    for (const auto& [name, target] : Fuzz::Registry::Targets()) {
        const fs::path folder = kKept / name;
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            const std::vector<uint8_t> bytes = ReadBytes(entry.path());
            // A fault ends the binary (and the sanitizers report it); a return is a pass.
            target(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    RecordProperty("replayed", static_cast<int>(replayed));
}

} // namespace
