// Faults the running runtime meets on its own files, through the module factory's wiring: each
// reaches the operator as a system message, and a damaged language file leaves no text blank.

#include "tests/app/ActingRuntime.h"
#include "gui/RunnerGUIImpl.h"
#include "project/ProjectRoot.h"
#include "rendering/LanguageSwitch.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUITableView.h"
#include "services/SystemMessageList.h"
#include "services/SystemMessageListWindow.h"
#include "services/SystemMessagePopup.h"
#include "services/ScreenManagerAbs.h"
#include "shell/ConfigAbs.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/PlantProject.h"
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

// A project whose "AppState" and start language file are damaged, in the folder `folder` of the
// test's directory.
fs::path WriteDamagedProject(const fs::path& folder)
{
    ProjectWriter::ProjectFolder project("Line1");
    project.SetLanguageTexts(0, {{100, "Pump"}});
    project.Write(folder);
    fs::create_directories(folder / "data");
    std::ofstream(folder / "data" / "AppState") << "[General\nnot an ini file";
    const fs::path language = folder / "appl" / "lang" / "Line1_00.xml";
    EXPECT_TRUE(fs::exists(language));
    std::ofstream(language, std::ios::app) << "<unclosed";
    return folder;
}

long Containing(const std::vector<std::string>& texts, const std::string& part)
{
    return std::count_if(texts.begin(), texts.end(),
                         [&part](const std::string& text) { return text.find(part) != std::string::npos; });
}

// Faults of the start-up (damaged "AppState", a start language whose file does not parse) are kept
// in the message list once the GUI runs, each once however often its file is read (the language
// file is read for the system messages, the fonts and three text tables), and written to the
// debug log once; the screens' texts are not blank.
TEST_F(FaultMessagesStartupTest, StartupFaultsAreKeptOnceInTheMessageListAndTextsFallBackToTheirIds)
{
    const fs::path project = WriteDamagedProject(dir / "p");
    const fs::path log = dir / "vrn.log";
    std::vector<std::string> kept;
    std::string text;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", project.string(), "-debug", "-dbglogpath",
                                                log.string()},
                                               [&](RunnerGUIImpl& runner) {
            kept = TestSupport::KeptMessages();
            text = runner.GetLanguageSwitch().GetText(100);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(Containing(kept, "AppState is damaged"), 1) << ::testing::PrintToString(kept);
    EXPECT_EQ(Containing(kept, "Line1_00.xml"), 1) << ::testing::PrintToString(kept);
    std::vector<std::string> logged;
    std::istringstream lines(TestSupport::ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        logged.push_back(line);
    }
    EXPECT_EQ(Containing(logged, "Line1_00.xml"), 1) << ::testing::PrintToString(logged);
    EXPECT_EQ(text, "100");
}

// After the first screen one band says that start-up faults wait: the oldest one's text and how
// many there are. It shows once, and the list keeps the faults as before and nothing more.
TEST_F(FaultMessagesStartupTest, AfterTheFirstScreenOneBandShowsTheOldestStartupFaultWithTheirCount)
{
    const fs::path project = WriteDamagedProject(dir / "p");
    std::vector<std::string> kept;
    std::vector<std::string> keptAfterBands;
    struct Band {
        std::string text;
        int32_t level;
    };
    std::vector<Band> bands;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl&) {
            SystemMessageList& list = SystemMessageList::Instance();
            kept = TestSupport::KeptMessages();
            // The next frame steps, each band touched away, until no band is left.
            CGUICommandHandler::GetInstance().Process();
            for (int step = 0; step < 20 && list.GetPopup() != nullptr && !list.GetPopup()->IsClosing(); ++step) {
                SystemMessagePopup* popup = list.GetPopup();
                bands.push_back({popup->GetShownText(), popup->GetRecord().level});
                popup->Advance();
                CGUICommandHandler::GetInstance().Process();
            }
            keptAfterBands = TestSupport::KeptMessages();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    ASSERT_GE(kept.size(), 2u) << ::testing::PrintToString(kept);
    const auto announcing = std::find_if(bands.begin(), bands.end(), [](const Band& band) {
        return band.text.find("start-up faults") != std::string::npos;
    });
    ASSERT_NE(announcing, bands.end());
    EXPECT_EQ(std::count_if(bands.begin(), bands.end(),
                            [](const Band& band) { return band.text.find("start-up") != std::string::npos; }),
              1)
        << "one band for all of them";
    // The list is newest first: its last entry is the oldest fault.
    EXPECT_EQ(announcing->text.rfind(kept.back(), 0), 0u) << announcing->text;
    EXPECT_NE(announcing->text.find("1 of " + std::to_string(kept.size()) + " start-up faults"), std::string::npos)
        << announcing->text;
    EXPECT_EQ(announcing->level, 2) << "an error among them: the band is red";
    EXPECT_EQ(keptAfterBands, kept) << "the band's own text does not enter the list";
}

// A message longer than the list's row can be read whole: the pane under the rows shows the
// selected row's text wrapped, the newest row's first and a tapped row's after the tap.
TEST_F(FaultMessagesStartupTest, TheMessageListShowsALongMessageWhole)
{
    const fs::path project =
        WriteDamagedProject(dir / "a project folder whose name is long enough to fill a line of the message list");
    std::vector<std::string> kept;
    size_t longest = 0;
    std::string firstShown;
    std::string tappedShown;
    bool cutInTheRow = false;
    bool fitsThePane = false;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl&) {
            SystemMessageList& list = SystemMessageList::Instance();
            kept = TestSupport::KeptMessages();
            ASSERT_GE(kept.size(), 2u) << ::testing::PrintToString(kept);
            for (size_t i = 1; i < kept.size(); ++i) {
                longest = kept[i].size() > kept[longest].size() ? i : longest;
            }
            ASSERT_TRUE(list.OpenWindow());
            SystemMessageListWindow* window = list.GetListWindow();
            ASSERT_NE(window, nullptr);
            SystemMessageTextObject* pane = window->GetTextPane();
            ASSERT_NE(pane, nullptr);
            firstShown = pane->GetText();
            // A tap on the text of the longest message's row.
            CGUITableView* table = window->GetTable();
            const int32_t x = table->GetAbsXPos() + (20 << 16);
            const int32_t y = table->GetAbsYPos() + table->RowHeight * static_cast<int32_t>(longest + 1) +
                              table->RowHeight / 2;
            ASSERT_EQ(table->GetRowAt(x, y), static_cast<int32_t>(longest));
            EXPECT_TRUE(window->OnButtonDown(x, y));
            EXPECT_TRUE(window->DoClick(x, y));
            tappedShown = pane->GetText();
            int32_t width = 0;
            int32_t height = 0;
            pane->Text().GetSingleLineExtent(width, height);
            cutInTheRow = width > table->GetWidth() - (56 << 16);
            fitsThePane = pane->Text().GetHeightOfWrappedText(pane->GetWidth()) <= pane->GetHeight();
            window->Close();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(firstShown, kept[0]);
    EXPECT_EQ(tappedShown, kept[longest]);
    EXPECT_TRUE(cutInTheRow) << "the test's message must be longer than a row: " << tappedShown;
    EXPECT_TRUE(fitsThePane) << tappedShown;
}

// A fresh project of the plant-size generator finds every file the runtime looks for at start-up:
// no fault is kept and no band opens over its first screen.
TEST_F(FaultMessagesStartupTest, AFreshPlantProjectStartsWithoutAStartupFault)
{
    ProjectWriter::PlantSize size;
    size.tags = 40;
    size.screens = 3;
    size.objects = 30;
    ProjectWriter::WritePlantProject(size, dir / "plant");
    std::vector<std::string> kept;
    std::string band;
    uint16_t screen = 0;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "plant").string()},
                                               [&](RunnerGUIImpl& runner) {
            kept = TestSupport::KeptMessages();
            // The first frame: start-up faults would open their band now.
            CGUICommandHandler::GetInstance().Process();
            if (SystemMessagePopup* popup = SystemMessageList::Instance().GetPopup()) {
                band = popup->GetShownText();
            }
            screen = runner.GetScreenManager().GetCurrentScreenId();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_TRUE(kept.empty()) << ::testing::PrintToString(kept);
    EXPECT_EQ(band, "");
    EXPECT_EQ(screen, 1) << "the plant's start screen is shown";
}

} // namespace FaultMessagesStartup
