// The system values the device answers, through the module factory's wiring: the device texts
// (system values 3, 7, 12 and 13) and the power-fail word (23 and 24) show what the panel's
// hardware services give, a desktop's own answers included, and the backlight level (25) starts
// at the device's level and carries a new level to the device.

#include "gui/RunnerGUIImpl.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectRoot.h"
#include "tags/TagRegistry.h"
#include "tests/app/ActingRuntime.h"
#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/TagDefinitionWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/utsname.h>

// A named namespace: the suite's files are compiled together.
namespace DeviceSystemValuesStartup {

namespace fs = std::filesystem;

// These ids drive both the project's definitions and the first test's reads. An id added here also
// needs an entry in the `texts` of each device case, because the two maps are compared whole.
constexpr uint8_t TextValues[] = {3, 7, 12, 13};
// Only the project writer loops over these. The tests read 23, 24 and 25 by their own numbers, so
// a change here has to be matched there.
constexpr uint8_t NumberValues[] = {23, 24, 25};
constexpr uint32_t BacklightValue = 25;

void WriteDeviceValuesProject(const fs::path& folder)
{
    ProjectWriter::ProjectFolder project("Line1");
    ProjectWriter::TagDefinitionWriter definitions;
    for (const uint8_t id : TextValues) {
        definitions.AddSystemValue(0x22, id);
    }
    for (const uint8_t id : NumberValues) {
        definitions.AddSystemValue(0x21, id);
    }
    // The section is built from the writer's bytes and count as they stand at this call, so a
    // value added further down would be missing from the project.
    project.File().SetSection(ProjectWriter::CommunicationSlot::TagDefinitions,
                              std::make_shared<ProjectWriter::RawSection>(definitions.GetBytes(), definitions.GetCount()));
    project.Write(folder);
}

// Each test gives its device configuration; the build's own comes back afterwards.
class DeviceSystemValuesStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    // Runs after each test, also when a failed ASSERT ended it early. The configuration is one
    // instance for the whole process, so a test's panel settings would otherwise reach the suites
    // that run later.
    ~DeviceSystemValuesStartupTest() override
    {
        Os::DeviceConfig::Instance().LoadFromFile(Os::DeviceConfig::DefaultFilePath());
        HwApi::FakeDevice::Reset();
    }
    // Replaces the process-wide configuration and resets the fake device with it. Faults and a
    // starting backlight level therefore have to be set after this call, and the runtime started
    // after both.
    static void Configure(const std::string& text)
    {
        Os::DeviceConfig::Instance().LoadFromText(text);
        HwApi::FakeDevice::Reset();
    }
};

struct DeviceCase {
    const char* name;
    std::string configuration;
    bool failingTexts; // the device fails every text read
    // The expected text by system value id. It is compared as a whole map, so a missing id fails
    // the test just as a wrong text does.
    std::map<uint8_t, std::string> texts;
    // Expected system value 23, the highest byte of the power-fail word: 0x5A0000C1 >> 24 is 0x5A.
    uint32_t powerFailByte3;
    // Expected system value 24, the lowest bit of the same word: 0xC1 is 1100 0001 in binary,
    // which gives 1.
    uint32_t powerFailBit0;
};

std::vector<DeviceCase> DeviceCases()
{
    utsname machine{};
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. If
    // the call fails, the zeroed structure leaves empty names and the cases are still built.
    EXPECT_EQ(::uname(&machine), 0);
    return {
        {"a panel with a power-fail word",
         "[Panel]\nNoRemoteAccess=1\nInfo2=KR-57 rev C\nInfo1000=Image 7.2 (build 4410)\nOsVersion=4.7.0\n"
         "DeviceText=Resistive 5-wire\n[Registry]\nHKLM\\init\\PowerFail\\Values=dword:0x5A0000C1\n",
         false,
         {{3, "Image 7.2 (build 4410)"}, {7, "4.7.0"}, {12, "KR-57 rev C"}, {13, "Resistive 5-wire"}},
         0x5A,
         1},
        // The build's own configuration, a desktop: the machine and its kernel, and no
        // power-fail word, which reads as none.
        {"a desktop",
         "[Panel]\nNoRemoteAccess=1\n",
         false,
         {{3, std::string(machine.sysname) + " " + machine.release},
          {7, "2.28.0"},
          {12, machine.machine},
          {13, "Desktop pointer"}},
         0,
         0},
        {"a device whose text service fails",
         "[Panel]\nNoRemoteAccess=1\nOsVersion=4.7.0\n",
         true,
         {{3, "???"}, {7, "???"}, {12, "???"}, {13, "-.--"}},
         0,
         0},
    };
}

// The project is written once and each case starts a runtime of its own on it, so the device
// configuration and the faults are all that differ between the turns.
TEST_F(DeviceSystemValuesStartupTest, DeviceTextsAndThePowerFailWordShowWhatTheDeviceGives)
{
    WriteDeviceValuesProject(dir / "p");
    for (const DeviceCase& device : DeviceCases()) {
        SCOPED_TRACE(device.name);
        Configure(device.configuration);
        if (device.failingTexts) {
            HwApi::FakeDevice::SetFault(HwApi::Operation::GetInfoString, HwApi::Fault::Failed);
            HwApi::FakeDevice::SetFault(HwApi::Operation::GetDeviceText, HwApi::Fault::Failed);
        }
        std::map<uint8_t, std::string> texts;
        // Two of the cases expect 0, so the start value must be something else: a callback that
        // stops before the reads then fails the comparison.
        uint32_t byte3 = 0xFFFFFFFF;
        uint32_t bit0 = 0xFFFFFFFF;
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            ProjectRoot& root = runner.GetProject();
            for (const uint8_t id : TextValues) {
                // A failed ASSERT leaves only this callback. The test goes on to the checks after
                // Run, which then see the map only partly filled.
                ASSERT_NE(root.GetSystemValue(id), nullptr) << int(id);
                texts[id] = root.GetSystemValue(id)->ToString();
            }
            byte3 = root.GetSystemValue(23)->AsUInt32();
            bit0 = root.GetSystemValue(24)->AsUInt32();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
        EXPECT_EQ(texts, device.texts);
        EXPECT_EQ(byte3, device.powerFailByte3) << "system value 23";
        EXPECT_EQ(bit0, device.powerFailBit0) << "system value 24";
    }
}

TEST_F(DeviceSystemValuesStartupTest, TheBacklightLevelStartsAtTheDevicesLevelAndANewLevelReachesTheDevice)
{
    WriteDeviceValuesProject(dir / "p");
    Configure("[Panel]\nNoRemoteAccess=1\n");
    // Set after Configure, which resets the fake device, and before Run, so that the runtime finds
    // 70 when it starts.
    ASSERT_EQ(HwApi::SetBacklightLevel(70), HwApi::HWAPI_Success);
    uint32_t atStart = 0;
    uint32_t afterWrite = 0;
    uint8_t deviceAfterWrite = 0;
    bool bandOfNewLevel = false;
    TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
        TagValue* level = runner.GetProject().GetSystemValue(BacklightValue);
        ASSERT_NE(level, nullptr);
        atStart = level->AsUInt32();
        level->SetFromUInt32(35);
        afterWrite = level->AsUInt32();
        // Nothing is run or waited for between the write and these reads, so the level has to
        // reach the device and the band within SetFromUInt32 itself.
        deviceAfterWrite = HwApi::FakeDevice::GetBacklight().level;
        const TagValue* band = TagRegistry::Instance().Find(0x10000D3); // levels 10-49
        // The old level 70 lies outside 10-49 and the new level 35 inside, so the band is true
        // only if it followed the write. A band that is not registered counts as false and fails
        // the check below.
        bandOfNewLevel = band != nullptr && band->AsBool();
    });
    EXPECT_EQ(application.Run(), 0);
    EXPECT_TRUE(application.acted);
    EXPECT_EQ(atStart, 70u) << "system value 25 reads the device's level";
    EXPECT_EQ(deviceAfterWrite, 35) << "the new level reaches the device";
    EXPECT_EQ(afterWrite, 35u);
    EXPECT_TRUE(bandOfNewLevel) << "the backlight's level band follows";
}

// A project without the backlight value still starts, and the device keeps its level.
TEST_F(DeviceSystemValuesStartupTest, AProjectWithoutTheBacklightValueStarts)
{
    // No tag definitions are set for this project, so it defines none of the system values the
    // other tests use.
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    Configure("[Panel]\nNoRemoteAccess=1\n");
    ASSERT_EQ(HwApi::SetBacklightLevel(70), HwApi::HWAPI_Success);
    TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [](RunnerGUIImpl&) {});
    EXPECT_EQ(application.Run(), 0);
    EXPECT_TRUE(application.acted);
    // Read after Run has returned, so neither the start nor the end of the runtime may leave
    // another level on the device.
    EXPECT_EQ(HwApi::FakeDevice::GetBacklight().level, 70);
}

} // namespace DeviceSystemValuesStartup
