// "vrn.ini" validation and the "AppState" file across starts, run on the built runtime.

#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using TestSupport::VrnProcess;

namespace {

int ReadOnlyRun(const std::filesystem::path& folder, std::string* errors = nullptr)
{
    VrnProcess vrn({"-project", folder.string(), "-readonly", "1"});
    const auto code = vrn.Run();
    if (errors != nullptr) {
        *errors = vrn.Stderr();
    }
    return code.value_or(-1);
}

// What an operator's change leaves in the file: an audio volume in the General section.
void AddAudioVolume(const std::filesystem::path& appState)
{
    std::string text = TestSupport::ReadFile(appState);
    text.insert(text.find("[General]\n") + 10, "AudioVolume=40\n");
    std::ofstream(appState, std::ios::trunc) << text;
}

std::string SdoZeros()
{
    std::string text;
    for (int i = 0; i < 127; ++i) {
        text += "0 ";
    }
    return text;
}

} // namespace

TEST(SettingsProcessTest, UnknownCategoryOrPropertyOfVrnIniIsRefused)
{
    struct Case {
        std::string ini;
        std::string box;
    };
    const Case cases[] = {
        {"[general]\nWebcamTimeout=3\n", "Error: Error in vrn.ini: Category 'general' is unknown!\n"},
        {"[General]\nLanguage=2\n", "Error: Error in vrn.ini: Property 'Language' is unknown!\n"},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        ProjectWriter::ProjectFolder project("Line1");
        project.SetVrnIniText(c.ini);
        project.Write(dir.Path());
        std::string errors;
        EXPECT_EQ(ReadOnlyRun(dir.Path(), &errors), 2) << c.ini;
        EXPECT_NE(errors.find(c.box), std::string::npos) << errors;
    }
}

TEST(SettingsProcessTest, AppStateIsCreatedKeptAndRebuilt)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.SetBuildCount(3);
    project.File().Header().PutU8(341, 2);     // start language
    project.File().Header().PutU16(188, 1);    // recipes
    project.Write(dir.Path());
    const auto appState = dir / "data" / "AppState";

    ASSERT_EQ(ReadOnlyRun(dir.Path()), 0);
    EXPECT_EQ(TestSupport::ReadFile(appState),
              "[Project]\nName=line1\nSignature=2009879978\nBuildCount=3\n"
              "[General]\nLanguage=2\nAlarmPriority=0\nRecipes=0 \nCurrentConversions=\nGraphsRunning=\n"
              "GraphsArchiveNo=\n"
              "[Communication]\nSdoNodeOff=" + SdoZeros() + "\nPdoOff=0\n");

    // A value the runtime stored is kept by a second start of the same build.
    AddAudioVolume(appState);
    ASSERT_EQ(ReadOnlyRun(dir.Path()), 0);
    EXPECT_NE(TestSupport::ReadFile(appState).find("AudioVolume=40"), std::string::npos);

    // A new build of the project rebuilds it.
    project.SetBuildCount(4);
    project.Write(dir.Path());
    ASSERT_EQ(ReadOnlyRun(dir.Path()), 0);
    EXPECT_EQ(TestSupport::ReadFile(appState).find("AudioVolume"), std::string::npos);
    EXPECT_NE(TestSupport::ReadFile(appState).find("BuildCount=4"), std::string::npos);

    // So does another project name.
    AddAudioVolume(appState);
    project.SetStoredName("Line2.vpj");
    project.Write(dir.Path());
    ASSERT_EQ(ReadOnlyRun(dir.Path()), 0);
    const std::string rebuilt = TestSupport::ReadFile(appState);
    EXPECT_NE(rebuilt.find("Name=line2"), std::string::npos);
    EXPECT_EQ(rebuilt.find("AudioVolume"), std::string::npos);
}

TEST(SettingsProcessTest, ADamagedAppStateIsKeptAsBadAndTheRuntimeStartsOnDefaults)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Line1");
    project.File().Header().PutU8(341, 1); // start language
    project.Write(dir.Path());
    const auto data = dir / "data";
    ASSERT_EQ(ReadOnlyRun(dir.Path()), 0);
    const std::string good = TestSupport::ReadFile(data / "AppState");

    const std::string damaged[] = {
        good.substr(0, good.find("Signature") + 4),         // cut short
        good + "[General]\nLanguage=1\n",                     // duplicated
        "[Project]\nName=line1\nSignature 2009879978\n",      // without "="
    };
    for (const std::string& bytes : damaged) {
        std::filesystem::remove(data / "AppState.bad");
        std::ofstream(data / "AppState", std::ios::binary | std::ios::trunc) << bytes;
        // What a write killed before its rename leaves beside the file.
        std::ofstream(data / ".AppState.tmp-k9Xq2Z") << "[Proj";
        std::string errors;
        EXPECT_EQ(ReadOnlyRun(dir.Path(), &errors), 0) << bytes;
        EXPECT_EQ(TestSupport::ReadFile(data / "AppState.bad"), bytes) << "the old bytes, kept";
        EXPECT_FALSE(std::filesystem::exists(data / ".AppState.tmp-k9Xq2Z"));
        EXPECT_NE(TestSupport::ReadFile(data / "AppState").find("Language=1"), std::string::npos)
            << "the project's start language";
    }

    // A language the project has no texts for: the run ends normally on the start language.
    std::string text = TestSupport::ReadFile(data / "AppState");
    text.replace(text.find("Language=1"), 10, "Language=255");
    std::ofstream(data / "AppState", std::ios::trunc) << text;
    EXPECT_EQ(ReadOnlyRun(dir.Path()), 0);
}
