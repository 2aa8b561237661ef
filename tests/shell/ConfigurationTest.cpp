// "vrn.ini" validation and values, and the paths a configuration is made for.

#include "shell/Configuration.h"

#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "utility/MessageBox.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Gives each test its own project tree and a source pointing into it. A test writes vrn.ini first,
// then constructs a Configuration and calls Read, which leaves the message boxes shown in boxes.
class ConfigurationTest : public testing::Test {
protected:
    ConfigurationTest()
    {
        std::filesystem::create_directories(dir / "appl");
        std::filesystem::create_directories(dir / "data");
        // The folders end in a slash because file names are appended to them directly, as in
        // dataFolder + "AppState".
        source.projectDirectory = dir.Path().string() + "/";
        source.dataFolder = (dir / "data").string() + "/";
        source.projectNameWithoutExtension = "Line1";
        // Only the name of this folder matters to the path checks; it is not created on disk.
        source.simulatorDataFolder = (dir / "sim").string() + "/";
    }

    void WriteVrnIni(const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Read. It also replaces the previous content, which lets the table tests write one file
        // after another.
        std::ofstream(dir / "appl" / "vrn.ini") << text;
    }

    // Reads the settings file with a recorder for its boxes.
    bool Read(Configuration& config)
    {
        MessageBoxRecorder recorder;
        const bool result = config.ReadSettingsFile();
        // Replaces the boxes of an earlier call, so within a loop a test sees only those of the
        // current case.
        boxes = recorder.Boxes();
        return result;
    }

    TestSupport::TempDir dir;
    ConfigurationSource source;
    std::vector<MessageBoxRecorder::Box> boxes;
};

} // namespace

TEST_F(ConfigurationTest, PathsFollowTheProjectAndSimulationFolders)
{
    // Windows separators have to come out as forward slashes. The state file follows the data
    // folder, not the project directory.
    ConfigurationSource backslashes = source;
    backslashes.projectDirectory = "C:\\Projects\\Line1\\";
    Configuration config(backslashes);
    EXPECT_EQ(config.GetCommIniPath(), "C:/Projects/Line1/appl/comm.ini");
    EXPECT_EQ(config.GetVrnIniPath(), "C:/Projects/Line1/appl/vrn.ini");
    EXPECT_EQ(config.GetAppStatePath(), source.dataFolder + "AppState");

    ConfigurationSource simulation = source;
    simulation.simulation = true;
    Configuration simulated(simulation);
    // In a simulation the state file moves to the simulator folder and gets the project name as a
    // prefix, here Line1AppState.
    EXPECT_EQ(simulated.GetAppStatePath(), source.simulatorDataFolder + "Line1AppState");
    EXPECT_EQ(simulated.GetSimulatorDataFolder(), source.simulatorDataFolder);
}

TEST_F(ConfigurationTest, WithoutSettingsFileEveryValueIsItsDefault)
{
    Configuration config(source);
    ASSERT_TRUE(Read(config));
    EXPECT_TRUE(boxes.empty());
    // This is 3 * 1048576: the getter returns bytes, while the file gives the value in units of
    // 1048576.
    EXPECT_EQ(config.GetMinimumFreeMemory(), 3145728);
    EXPECT_EQ(config.GetScreenCacheMaxCount(), -1);
    EXPECT_EQ(config.GetOverlapCheck(), 1);
    EXPECT_EQ(config.GetSchedulerStrategy(), 2);
    EXPECT_EQ(config.GetSchedulerQuantumVisualization(), 100);
    EXPECT_EQ(config.GetSchedulerQuantumCommunication(), 5);
    EXPECT_EQ(config.GetSchedulerQuantumSuspend(), 5);
    EXPECT_EQ(config.GetQ2QRpcResponseTimeout(), 1000);
    EXPECT_EQ(config.GetQWSMemoryThreshold(), 20);
    EXPECT_EQ(config.GetWebcamTimeout(), 10);
    EXPECT_EQ(config.GetUseQ8StringHandling(), 0);
    EXPECT_FALSE(config.GetCreateGraphBufferOnDemand(0));
    EXPECT_EQ(config.GetSettingText("Performance", "ScreenCacheMaxCount"), "-1");
}

TEST_F(ConfigurationTest, UnknownCategoriesAndPropertiesAreRefusedWithTheirText)
{
    struct Case {
        std::string file;
        std::string message;   // empty: accepted without a box
    };
    // Names are compared with their case, so 'general' and 'strategy' are refused. The third case
    // shows that a valid category before the bad one does not help. An unknown category without
    // properties passes, and so does a property that stands before the first category.
    const Case cases[] = {
        {"[General]\nLanguage=1\n", "Error in vrn.ini: Property 'Language' is unknown!"},
        {"[general]\nWebcamTimeout=3\n", "Error in vrn.ini: Category 'general' is unknown!"},
        {"[Performance]\nOverlapCheck=0\n[Scheduler]\nstrategy=1\n", "Error in vrn.ini: Property 'strategy' is unknown!"},
        {"[Foo]\n", ""},
        {"Orphan=1\n[General]\nWebcamTimeout=3\n", ""},
    };
    for (const Case& c : cases) {
        WriteVrnIni(c.file);
        Configuration config(source);
        const bool accepted = Read(config);
        if (c.message.empty()) {
            EXPECT_TRUE(accepted) << c.file;
            EXPECT_TRUE(boxes.empty()) << c.file;
        } else {
            EXPECT_FALSE(accepted) << c.file;
            ASSERT_EQ(boxes.size(), 1u) << c.file;
            EXPECT_EQ(boxes[0].caption, "Error");
            EXPECT_EQ(boxes[0].style, 17u);
            EXPECT_EQ(boxes[0].text, c.message);
        }
    }
}

TEST_F(ConfigurationTest, MalformedFileGivesDefaultsWithoutMessage)
{
    // One line that cannot be parsed discards the whole file: Strategy=7 stands before it and
    // still does not count, so the default 2 is returned.
    WriteVrnIni("[Scheduler]\nStrategy=7\nthis line has no equals sign\n");
    Configuration config(source);
    EXPECT_TRUE(Read(config));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(config.GetSchedulerStrategy(), 2);
}

TEST_F(ConfigurationTest, ValuesOutsideTheirRangeGetAMessageAndTheirDefault)
{
    struct Case {
        const char* file;
        const char* named;
    } const cases[] = {
        {"[General]\nUseQ8StringHandling=256\n", "General.UseQ8StringHandling=256"},
        {"[Performance]\nScreenCacheMaxCount=40000\n", "Performance.ScreenCacheMaxCount=40000"},
        {"[Scheduler]\nQuantumVisualization=4294967296\n", "Scheduler.QuantumVisualization=4294967296"},
        {"[Communication]\nTurnCommOffOnConnectFail=-1\n", "Communication.TurnCommOffOnConnectFail=-1"},
    };
    for (const Case& c : cases) {
        WriteVrnIni(c.file);
        // A new recorder for each case, set up before the read, so the count of one message
        // belongs to this file alone.
        TestSupport::MessageRecorder messages;
        Configuration config(source);
        ASSERT_TRUE(Read(config)) << c.file;
        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size(), 1u) << c.file;
        // The message has to name category, property and the rejected text, so that a user can
        // find the entry in the file.
        EXPECT_NE(texts[0].find(c.named), std::string::npos) << texts[0];
        // Each file sets a single value, but all four getters are checked: the bad entry falls
        // back and the other three keep their defaults.
        EXPECT_EQ(config.GetUseQ8StringHandling(), 0);
        EXPECT_EQ(config.GetScreenCacheMaxCount(), -1);
        EXPECT_EQ(config.GetSchedulerQuantumVisualization(), 100);
        EXPECT_EQ(config.GetTurnCommOffOnConnectFail(), 0);
    }
}

TEST_F(ConfigurationTest, ValuesConvertOrFallBackToTheirDefault)
{
    struct Case {
        std::string file;
        std::function<void(const Configuration&)> check;
    };
    // Blanks around a number are ignored, so " 2 " gives 2, while 300 falls back to 0. A
    // ScreenCacheMaxCount of 65535 reads back as -1. MinimumFreeMemory is multiplied by 1048576: 5
    // gives 5242880, and 4096 gives 4294967296, which no longer fits into 32 bits and so needs the
    // 64-bit result.
    const Case cases[] = {
        {"[General]\nUseQ8StringHandling=300\n", [](const Configuration& c) { EXPECT_EQ(c.GetUseQ8StringHandling(), 0); }},
        {"[General]\nUseQ8StringHandling= 2 \n", [](const Configuration& c) { EXPECT_EQ(c.GetUseQ8StringHandling(), 2); }},
        {"[Performance]\nScreenCacheMaxCount=65535\n", [](const Configuration& c) { EXPECT_EQ(c.GetScreenCacheMaxCount(), -1); }},
        {"[Performance]\nScreenCacheMaxCount=100\n", [](const Configuration& c) { EXPECT_EQ(c.GetScreenCacheMaxCount(), 100); }},
        {"[Performance]\nMinimumFreeMemory=5\n", [](const Configuration& c) { EXPECT_EQ(c.GetMinimumFreeMemory(), 5242880); }},
        {"[Performance]\nMinimumFreeMemory=4096\n",
         [](const Configuration& c) { EXPECT_EQ(c.GetMinimumFreeMemory(), std::int64_t{4096} * 1048576); }},
        {"[Performance]\nOverlapCheck=1x\n", [](const Configuration& c) { EXPECT_EQ(c.GetOverlapCheck(), 1); }},
        {"[Performance]\nCreateGraphBufferOnDemand=1 0 1\n",
         [](const Configuration& c) {
             EXPECT_TRUE(c.GetCreateGraphBufferOnDemand(0));
             EXPECT_FALSE(c.GetCreateGraphBufferOnDemand(1));
             EXPECT_TRUE(c.GetCreateGraphBufferOnDemand(2));
             // The position in the list is the index. Index 3 lies past the three entries and
             // reads as false.
             EXPECT_FALSE(c.GetCreateGraphBufferOnDemand(3));
         }},
        {"[Performance]\nCreateGraphBufferOnDemand=1 2 1\n",
         [](const Configuration& c) {
             EXPECT_TRUE(c.GetCreateGraphBufferOnDemand(0));
             EXPECT_FALSE(c.GetCreateGraphBufferOnDemand(1));
             // The 2 is not a valid flag and ends the list: the entry before it is kept, but the 1
             // after it is not taken over, so index 2 stays false.
             EXPECT_FALSE(c.GetCreateGraphBufferOnDemand(2));
         }},
        {"[Scheduler]\nStrategy=1\nQuantumVisualization=50\n",
         [](const Configuration& c) {
             EXPECT_EQ(c.GetSchedulerStrategy(), 1);
             EXPECT_EQ(c.GetSchedulerQuantumVisualization(), 50);
         }},
    };
    for (const Case& c : cases) {
        WriteVrnIni(c.file);
        // Constructed anew for each case, so no value from the previous file can satisfy a check.
        Configuration config(source);
        ASSERT_TRUE(Read(config)) << c.file;
        c.check(config);
    }
}
