// The screen files a running runtime reads on a change, through the module factory's wiring: a
// file reached through a link that leads out of the project's screen folder is refused with a
// message and the screen shown stays; a link that stays inside the folder and a file whose name
// differs only in letter case are read.

#include "gui/RunnerGUIImpl.h"
#include "screens/ScreenManager.h"
#include "tests/app/ActingRuntime.h"
#include "tests/services/RecordingObserver.h"
#include "tools/projectwriter/PlantProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace ScreenFileLinksStartup {

namespace fs = std::filesystem;

class ScreenFileLinksStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(ScreenFileLinksStartupTest, AScreenFileReachedThroughALinkOutOfTheFolderIsRefused)
{
    ProjectWriter::PlantSize size;
    size.tags = 20;
    size.screens = 4;
    size.objects = 10;
    ProjectWriter::ProjectFolder project = ProjectWriter::MakePlantProject(size);
    // Every change reads its file.
    project.VrnIni().Set("Performance", "ScreenCacheMaxCount", "0");
    project.Write(dir / "p");
    const fs::path screens = project.ScreenFolder(dir / "p");
    fs::create_directories(dir / "elsewhere");
    fs::rename(screens / "Plant2.scr", dir / "elsewhere" / "Plant2.scr");
    fs::create_symlink(dir / "elsewhere" / "Plant2.scr", screens / "Plant2.scr");
    fs::create_directories(screens / "kept");
    fs::rename(screens / "Plant3.scr", screens / "kept" / "Plant3.scr");
    fs::create_symlink("kept/Plant3.scr", screens / "Plant3.scr");
    fs::rename(screens / "Plant4.scr", screens / "PLANT4.SCR");

    struct ChangeCase {
        std::uint16_t screen;
        bool read;
    } const cases[] = {{2, false}, {3, true}, {4, true}};
    std::vector<std::uint16_t> shown;
    std::vector<std::string> reported;
    TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
        auto& manager = dynamic_cast<ScreenManager&>(runner.GetScreenManager());
        GuiLoop loop(runner);
        const auto messages = std::make_shared<TestSupport::RecordingObserver>();
        SystemMessage::Dispatcher::AddObserver(messages);
        for (const ChangeCase& c : cases) {
            EXPECT_EQ(manager.ChangeScreen(c.screen, 0, false, false), c.read ? 1 : 0) << c.screen;
            loop.Pass();
            shown.push_back(manager.GetCurrentScreenId());
        }
        SystemMessage::Dispatcher::RemoveObserver(messages.get());
        for (const TestSupport::RecordedMessage& message : messages->Messages()) {
            reported.push_back(message.text);
        }
    });
    EXPECT_EQ(application.Run(), 0);
    ASSERT_TRUE(application.acted);
    EXPECT_EQ(shown, (std::vector<std::uint16_t>{1, 3, 4})) << "the start screen stays when 2 is refused";
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(),
                            [](const std::string& text) { return text.find("Plant2.scr") != std::string::npos; }))
        << ::testing::PrintToString(reported);
}

} // namespace ScreenFileLinksStartup
