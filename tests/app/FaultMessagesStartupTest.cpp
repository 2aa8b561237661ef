// Faults the running runtime meets on its own files, through the module factory's wiring: each
// reaches the operator as a system message, and a damaged language file leaves no text blank.

#include "tests/app/ActingRuntime.h"
#include "gui/RunnerGUIImpl.h"
#include "project/ProjectRoot.h"
#include "rendering/LanguageSwitch.h"
#include "shell/ConfigAbs.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "utility/SystemMessageTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// A named namespace: the suite's files are compiled together.
namespace FaultMessagesStartup {

namespace fs = std::filesystem;

class FaultMessagesStartupTest : public TestSupport::ActingRuntimeTest {
};

// "AppState" that cannot be written: one message when the writes start failing, however many
// changes fail, and one more when a write succeeds again.
TEST_F(FaultMessagesStartupTest, AppStateThatCannotBeWrittenIsReportedOnceAndAgainWhenWritten)
{
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    const fs::path state = dir / "p" / "data" / "AppState";
    std::vector<TestSupport::MessageRecorder::Message> messages;
    std::string written;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            ConfigAbs* configuration = runner.GetProject().GetConfiguration();
            ASSERT_NE(configuration, nullptr);
            TestSupport::MessageRecorder recorder;
            // A folder in the file's place: no write can replace it.
            fs::remove(state);
            fs::create_directory(state);
            for (const int language : {5, 6, 7}) {
                configuration->SetLanguage(language);
                configuration->SaveAppStateIfChanged();
            }
            fs::remove(state);
            configuration->SetLanguage(8);
            configuration->SaveAppStateIfChanged();
            messages = recorder.Messages();
            written = TestSupport::ReadFile(state);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, SystemMessage::Id::FileNotWritable);
    EXPECT_NE(messages[0].text.find("/p/data/AppState"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[1].id, SystemMessage::Id::Info);
    EXPECT_NE(messages[1].text.find("/p/data/AppState\" is written again"), std::string::npos) << messages[1].text;
    EXPECT_NE(written.find("Language=8"), std::string::npos) << written;
}

// Faults of the start-up (damaged "AppState", a start language whose file does not parse) are kept
// in the message list once the GUI runs, and the screens' texts are not blank.
TEST_F(FaultMessagesStartupTest, StartupFaultsAreKeptInTheMessageListAndTextsFallBackToTheirIds)
{
    ProjectWriter::ProjectFolder project("Line1");
    project.SetLanguageTexts(0, {{100, "Pump"}});
    project.Write(dir / "p");
    fs::create_directories(dir / "p" / "data");
    std::ofstream(dir / "p" / "data" / "AppState") << "[General\nnot an ini file";
    const fs::path language = dir / "p" / "appl" / "lang" / "Line1_00.xml";
    ASSERT_TRUE(fs::exists(language));
    std::ofstream(language, std::ios::app) << "<unclosed";

    std::vector<std::string> kept;
    std::string text;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            kept = TestSupport::KeptMessages();
            text = runner.GetLanguageSwitch().GetText(100);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    const auto keeps = [&kept](const std::string& part) {
        return std::count_if(kept.begin(), kept.end(),
                             [&part](const std::string& entry) { return entry.find(part) != std::string::npos; });
    };
    EXPECT_EQ(keeps("AppState is damaged"), 1) << ::testing::PrintToString(kept);
    // The system messages, the fonts and the three text tables each say the file is damaged.
    EXPECT_EQ(keeps("Line1_00.xml"), 5) << ::testing::PrintToString(kept);
    EXPECT_EQ(text, "100");
}

} // namespace FaultMessagesStartup
