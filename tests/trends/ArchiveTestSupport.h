#pragma once
// The archive suites' fixture: settings whose folders lie in a fresh temporary folder, removed with
// the fixture, with the free space, the boot-medium answer and "General.GraphsArchiveNo" kept in
// memory.

#include "TrendsTestSupport.h"

#include "platform/os/DeviceConfig.h"
#include "trends/TdbFile.h"

#include "tests/fixtures/TempDir.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace TrendsTest {

class ArchiveSettings : public FakeSettings {
public:
    std::uint16_t GetGraphsArchiveNo(std::uint16_t index) const override
    {
        const auto at = archiveNo.find(index);
        return at == archiveNo.end() ? 0 : at->second;
    }
    void SetGraphsArchiveNo(std::uint16_t index, std::uint16_t value) override { archiveNo[index] = value; }
    std::string GetProjectDirectory() const override { return project; }
    std::string GetDataFolder() const override { return project + "data/"; }
    bool IsStorageForbidden(const std::string& folder) const override { return folder.rfind(forbidden, 0) == 0 && !forbidden.empty(); }
    std::uint64_t GetFreeBytes(const std::string&) const override { return freeBytes; }

    std::string project;
    std::string forbidden;
    std::uint64_t freeBytes = 1ull << 40;
    std::map<std::uint16_t, std::uint16_t> archiveNo;
};

// Archiving, continuous saving; the file-name pattern is text 900.
inline constexpr std::uint8_t kArchive = 0x01;
inline constexpr std::uint8_t kContinuous = 0x20;
inline constexpr std::uint8_t kImport = 0x40;
inline constexpr std::uint32_t kPatternText = 900;

class ArchiveFixture : public TrendsFixture {
protected:
    void SetUp() override
    {
        TrendsFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        archive->project = root.string() + "/";
        // The project lies on the device, as in the running program: a full path from outside
        // is placed below this root.
        Os::DeviceConfig::Instance().SetDeviceRoot(root);
        archive->names = {{0xC0000 + Level, "Line1.Level"},
                          {0xC0000 + Temperature, "Line1.Temp"},
                          {0xC0000 + Pressure, "Line1.Press"},
                          {0xC0000 + Speed, "Line2.Speed"},
                          {kPatternText, "Trend"}};
        manager->SetSettings(archive);
    }

    void TearDown() override
    {
        TrendsFixture::TearDown();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    static ProjectWriter::GraphBlockSpec Archived(std::uint16_t id, std::vector<std::uint32_t> tags, std::uint8_t options,
                                                  std::uint32_t samples = 10, std::uint16_t count = 0)
    {
        ProjectWriter::GraphBlockSpec spec = Block(id, std::move(tags), samples);
        spec.optionsB = options;
        spec.archiveCount = count;
        spec.operands[1] = kPatternText;
        return spec;
    }

    // A block from its description, set up as at start-up.
    GraphBlock& MakeSetUp(const ProjectWriter::GraphBlockSpec& spec)
    {
        GraphBlock& block = Make(spec);
        block.SetupContinuousSaving();
        return block;
    }

    // Starts the block and takes `count` samples, one a second, with the level counting 1, 2, ...
    void Record(GraphBlock& block, GraphBlockThread& thread, int count)
    {
        if (!block.IsRunning()) {
            block.StartStop(true);
        }
        for (int i = 0; i < count; ++i) {
            level->SetFromInt16(static_cast<std::int16_t>(++levelValue));
            thread.Cycle();
            NextSecond();
        }
    }

    // A new manager over the same folders: the next start of the runtime.
    void Restart()
    {
        manager = std::make_unique<GraphBlockManager>();
        manager->SetSettings(archive);
    }

    std::string Data() const { return archive->project + "data/"; }
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::vector<std::string> Lines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(path));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> ArchivesIn(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".gdb") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TestSupport::TempDir temporaryRoot;
    const std::filesystem::path root = temporaryRoot.Path();
    std::shared_ptr<ArchiveSettings> archive = std::make_shared<ArchiveSettings>();
    int levelValue = 0;
};

} // namespace TrendsTest
