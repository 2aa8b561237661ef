// The screen manager as the runtime makes it: the module factory builds it for the GUI runner over
// the project root, hands the runner its image resources, and the start screen of the project's
// screen folder is shown.

#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/RunnerProjectAbs.h"
#include "project/ProjectRoot.h"
#include "shell/WindowWin.h"
#include "platform/kit/CGUICommand.h"
#include "project/PrinterAbs.h"
#include "platform/kit/gfx/CGfxWrapeGMLwin.h"
#include "tests/communication/FakeConfig.h"
#include "tests/fixtures/CommandOutput.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "objects/scroll/SubscribedScrollComposite.h"
#include "objects/scroll/TouchScrollView.h"
#include "objects/text/TextObject.h"
#include "services/SystemMessageList.h"
#include "services/SystemMessagePopup.h"
#include "tests/screens/ScreensTestSupport.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessagePosters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Runs the real GUI runner over small projects written to a temporary folder. Each test writes its
// screen files, builds a project root over them and starts a runner; most then take the screen
// manager from it, show the start screen and look at the result. No GUI loop runs here, so tests
// work off the queued commands and calls by hand where a result depends on them. The runner is
// always reset while its root and folder still exist. This project class answers a language switch
// with success, so the projects need no language files.
class RuntimeScreensProject : public RunnerProjectFromRoot {
public:
    explicit RuntimeScreensProject(ProjectRoot& root) : RunnerProjectFromRoot(root) {}
    bool SwitchLanguage(uint8_t, bool) override { return true; }
};

// The project root the runtime builds over the screens in `dir`: the factory's modules, a
// 320 x 240 display and screen 4 to start with; `names` gives the screens' file names.
std::unique_ptr<ProjectRoot> MakeRoot(const std::filesystem::path& dir,
                                      const std::vector<std::pair<uint16_t, std::string>>& names)
{
    auto root = std::make_unique<ProjectRoot>(false, true, false, false, Factory::VRN::Create(0), nullptr, nullptr,
                                              nullptr, nullptr);
    root->SetProjectDirectory(dir.string() + "/");
    root->SetVisualizationName("Local");
    root->SetCompanionFilePath((dir / "appl" / "Local.spf").string());
    for (const auto& [id, name] : names) {
        root->GetScreenNameTable().Insert(id, {name, 0, 0});
    }
    root->SetDisplayWidth(320);
    root->SetDisplayHeight(240);
    // Set before a runner is made, because the tests expect the start screen to be pending as soon
    // as the runner exists.
    root->SetStartScreenId(4);
    return root;
}

// The runner and its project both work on the root passed by reference, so the caller has to keep
// the root alive until the runner is gone.
std::unique_ptr<RunnerGUIImpl> MakeRunner(ProjectRoot& root)
{
    auto window = std::make_shared<Wnd::WindowWin>(320, 240, "class", "title", 0, nullptr, false, true);
    return std::make_unique<RunnerGUIImpl>(root, window, std::make_unique<RuntimeScreensProject>(root));
}

} // namespace

TEST(RuntimeScreensTest, TheFactoryMadeManagerShowsTheProjectsStartScreen)
{
    ScreensTest::LinuxPaths paths;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ScreensTest::TestProject screens(dir.Path());
    // The second number is how many objects the screen gets; it returns below as the number of
    // children.
    screens.AddScreen(4, 2);
    // The factory's printer reads the project's printer files when the runner starts: without
    // one it would report that none was found.
    std::ofstream(dir.Path() / "appl" / "panel.pcl") << "#T1# <LPT1:>\r\n";

    auto rootOwner = MakeRoot(dir.Path(), {{4, "Screen_4.mgf"}});
    ProjectRoot& root = *rootOwner;
    auto runner = MakeRunner(root);

    // The runner hands out its screen manager under a more general type. The cast gives access to
    // the concrete one and proves at the same time that the factory made it.
    auto* manager = dynamic_cast<ScreenManager*>(&runner->GetScreenManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetParent(), runner.get()) << "under the kit root";
    EXPECT_EQ(runner->GetImageResources(), &manager->GetLoads().GetImageAccess())
        << "the runner's pictures go through the screen loading's image resources";
    // Starting the runner only notes the start screen; it is read and shown by the explicit call
    // that follows.
    ASSERT_TRUE(manager->HasPendingStartScreen());
    manager->ShowStartScreen();
    EXPECT_EQ(manager->GetCurrentScreenId(), 4);
    EXPECT_EQ(manager->CurrentScreenId(), 4);
    ASSERT_NE(manager->GetCurrentScreen(), nullptr);
    EXPECT_EQ(manager->GetCurrentScreen()->GetNumberOfChildren(), 2u);
    EXPECT_TRUE(runner->GetGuiScreens().HasCurrentMainScreen()) << "the runner asks the same manager";
    // The streamed text is evaluated only when the expectation fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    runner.reset(); // the manager goes with the runner, before the kit root's other children
}

// Whether texts keep their natural size where it exceeds their area is read from the
// configuration once, when the runner starts: every text object made after (hundreds a screen
// change) takes it from the runner.
TEST(RuntimeScreensTest, TheTextFitSettingIsAskedOnceHoweverManyTextsAreMade)
{
    ScreensTest::LinuxPaths paths;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ScreensTest::TestProject screens(dir.Path());
    screens.AddScreen(4);
    std::ofstream(dir.Path() / "appl" / "panel.pcl") << "#T1# <LPT1:>\r\n";
    // Each setting gets a root, a configuration and a runner of its own, because the value is read
    // only while a runner starts.
    for (const std::uint8_t setting : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(setting);
        auto rootOwner = MakeRoot(dir.Path(), {{4, "Screen_4.mgf"}});
        auto configuration = std::make_shared<CommTest::FakeConfig>();
        configuration->useQ8StringHandling = setting;
        // Must come before MakeRunner; a configuration set later would miss the single reading.
        rootOwner->SetConfiguration(configuration);
        auto runner = MakeRunner(*rootOwner);
        EXPECT_EQ(runner->TextsKeepNaturalSize(), setting != 0);
        // Remembered so that the check after the loop catches any further reading, one per text
        // being the likely mistake.
        const int asked = configuration->useQ8StringHandlingAsked;
        EXPECT_EQ(asked, 1);

        // Lengths are in units of 0x10000 per pixel, so this is a square of 20 pixels. It has no
        // parent and so lies outside the runner's tree; the texts below must get along without
        // searching upwards for the runner.
        CGUIObject parent(nullptr, CGUIRect::FromSize(0, 0, 20 * 0x10000, 20 * 0x10000));
        for (int i = 0; i < 3; ++i) {
            TextObject text(&parent, "a text", nullptr, 0, 0, 0);
            text.SetSingleLine(true);
        }
        EXPECT_EQ(configuration->useQ8StringHandlingAsked, asked);
        runner.reset();
    }
}

TEST(RuntimeScreensTest, ThePlcsScreenChangeGoesIntoTheHistoryAndReportsItsEnd)
{
    ScreensTest::LinuxPaths paths;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ScreensTest::TestProject screens(dir.Path());
    screens.AddScreen(4);
    screens.AddScreen(5);
    std::ofstream(dir.Path() / "appl" / "panel.pcl") << "#T1# <LPT1:>\r\n";

    auto rootOwner = MakeRoot(dir.Path(), {{4, "Screen_4.mgf"}, {5, "Screen_5.mgf"}});
    ProjectRoot& root = *rootOwner;
    auto runner = MakeRunner(root);
    auto* manager = dynamic_cast<ScreenManager*>(&runner->GetScreenManager());
    ASSERT_NE(manager, nullptr);
    manager->ShowStartScreen();

    std::vector<bool> ends;
    // The callback writes to ends by reference, so the vector has to live until the queued change
    // has been processed.
    root.GetPanelActions().ChangeScreen(5, [&](bool changed) { ends.push_back(changed); });
    EXPECT_TRUE(ends.empty()) << "the change is made on the GUI thread";
    // Works off the queued command in this thread, which plays the part of the GUI thread. Only
    // now is the screen changed and the callback told.
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(manager->GetCurrentScreenId(), 5);
    // Exactly one report, with true; a second call or a false would change the vector.
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(manager->GetHistory().Previous(), 4) << "a back step returns to the screen the PLC left";
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    runner.reset();
}

TEST(RuntimeScreensTest, AScreenNameThatLeavesTheScreenFolderIsNeverRead)
{
    ScreensTest::LinuxPaths paths;
    TestSupport::TempDir dir;
    ScreensTest::TestProject screens(dir.Path());
    // Screen 5 only supplies a file that is known to be readable. Its id is not entered in the
    // root's name table.
    screens.AddScreen(5, 2);
    // A readable screen outside the screen folder, which would be shown if it were read.
    std::filesystem::copy_file(dir.Path() / "appl" / "mgf" / "Local" / "Screen_5.mgf",
                               dir.Path() / "appl" / "mgf" / "outside.scr");
    std::ofstream(dir.Path() / "appl" / "panel.pcl") << "#T1# <LPT1:>\r\n";

    // Taken from the folder appl/mgf/Local, this name leads to appl/mgf/outside.scr, the very copy
    // made above. If the name were followed, the screen would appear, so an empty result cannot
    // come from a file that does not exist.
    auto rootOwner = MakeRoot(dir.Path(), {{4, "../outside.scr"}});
    ProjectRoot& root = *rootOwner;
    auto runner = MakeRunner(root);
    auto* manager = dynamic_cast<ScreenManager*>(&runner->GetScreenManager());
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->HasPendingStartScreen());
    // Made after the runner, whose message list takes the messages otherwise.
    TestSupport::MessageRecorder messages;
    manager->ShowStartScreen();
    // Messages may be waiting in the call queue, so it is emptied before the recorder is read.
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(manager->GetCurrentScreen(), nullptr) << "the file outside stays unused";
    const std::vector<std::string> texts = messages.Texts();
    // Other messages may be posted as well; one of them has to name the rejected file just as the
    // project wrote it.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& text) { return text.find("../outside.scr") != std::string::npos; }))
        << ::testing::PrintToString(texts);
    runner.reset();
}

TEST(RuntimeScreensTest, ASystemMessageShowsOverTheScreenAndTheScreensTouchLockTimeArmsTheIdleTimer)
{
    ScreensTest::LinuxPaths paths;
    TestSupport::TempDir dir;
    ScreensTest::TestProject screens(dir.Path());
    ProjectWriter::ScreenFile file;
    file.Settings().rect = {0, 0, 320, 240};
    // Two minutes in the file become 2 * 60 * 1000 = 120000 milliseconds in the idle timer below.
    file.Settings().touchLockMinutes = 2;
    screens.AddScreenFile(4, std::move(file));

    auto rootOwner = MakeRoot(dir.Path(), {{4, "Screen_4.mgf"}});
    ProjectRoot& root = *rootOwner;
    auto runner = MakeRunner(root);
    auto* manager = dynamic_cast<ScreenManager*>(&runner->GetScreenManager());
    ASSERT_NE(manager, nullptr);
    manager->ShowStartScreen();
    // The command is given after the start screen is shown, because the time comes from that
    // screen's settings.
    runner->GetIdleTimers().HandleCommand(static_cast<std::uint32_t>(QueueCodes::IdleTimer::Arm));
    EXPECT_EQ(runner->GetIdleTimers().Configured(IdleTimerWorker::TouchLock), 120000);

    // There is no message recorder in this test: it would take the message away from the runner's
    // own list, which is what opens the band.
    SystemMessage::PostError("pump pressure low", SystemMessage::Action::None);
    // Posting only queues the work; the band is created when the command is processed.
    CGUICommandHandler::GetInstance().Process();
    SystemMessageList* list = SystemMessageListSlot::Installed();
    ASSERT_NE(list, nullptr);
    SystemMessagePopup* popup = list->GetPopup();
    ASSERT_NE(popup, nullptr) << "the band opens on the GUI thread";
    EXPECT_EQ(popup->GetParent(), manager) << "over the screens";
    EXPECT_EQ(popup->GetShownText(), "pump pressure low");
    EXPECT_GT(popup->GetHeight(), 0);
    // The last child is drawn in front, so the band covers the screen and not the other way round.
    EXPECT_EQ(manager->GetChildren().back(), popup) << "in front of the screen";
    runner.reset();
    // The list installed by the runner has to take itself out of the slot, or a message posted
    // later would reach a list that is gone.
    EXPECT_EQ(SystemMessageListSlot::Installed(), nullptr);
}

TEST(RuntimeScreensTest, AScreenTallerThanTheDisplayScrollsAndItsObjectsAreToldBeforeTheyGo)
{
    ScreensTest::LinuxPaths paths;
    TestSupport::TempDir dir;
    ScreensTest::TestProject screens(dir.Path());
    ProjectWriter::ScreenFile file;
    file.Settings().rect = {0, 0, 320, 480};
    // The line lies at y = 400, below the 240 visible rows, so it can be seen only after
    // scrolling.
    file.Add(ProjectWriter::ScreenRecords::Line({0, 400, 100, 401}, {}));
    screens.AddScreenFile(4, std::move(file));

    auto rootOwner = MakeRoot(dir.Path(), {{4, "Screen_4.mgf"}});
    ProjectRoot& root = *rootOwner;
    auto runner = MakeRunner(root);
    auto* manager = dynamic_cast<ScreenManager*>(&runner->GetScreenManager());
    ASSERT_NE(manager, nullptr);
    manager->ShowStartScreen();
    auto* screen = dynamic_cast<SubscribedScrollComposite*>(manager->GetCurrentScreen());
    ASSERT_NE(screen, nullptr) << "read as a scrolling screen";
    // The screen itself is cut to the height of the display; the 480 rows of the file belong to
    // its content.
    EXPECT_EQ(screen->GetHeight(), 240 * 0x10000);
    // What does not fit can be scrolled: 480 - 240 = 240 pixels, again in units of 0x10000.
    EXPECT_EQ(screen->GetScrollView()->GetMaxScrollY(), 240 * 0x10000);
    // The objects hang on the content, which moves, not on the screen object itself.
    EXPECT_EQ(screen->GetContent()->GetNumberOfChildren(), 1u);
    runner.reset(); // the shown screen closes with its objects still there
}

TEST(RuntimeScreensTest, AReportScreenPrintsOnePagePerFileUpToTheFirstMissingOne)
{
    ScreensTest::LinuxPaths paths;
    TestSupport::TempDir dir;
    ScreensTest::TestProject screens(dir.Path());
    screens.AddScreen(4, 2);
    // The report: a green page; its further pages are the files with the page numbers.
    ProjectWriter::ScreenFile report;
    report.Settings().rect = {0, 0, 320, 240};
    report.Settings().colour = {0, 160, 0, 255};
    report.Add(ProjectWriter::ScreenRecords::Line({0, 10, 100, 11}, {}));
    // The bytes are taken before the report is moved into the project on the next line, so the
    // further pages are copies of the first one.
    const std::vector<uint8_t> page = report.Build();
    screens.AddScreenFile(7, std::move(report));
    const std::filesystem::path folder = dir.Path() / "appl" / "mgf" / "Local";
    // Page 1 is Screen_7.mgf itself; %1 and %2 hold the second and third page, which makes three
    // in all.
    ProjectWriter::WriteFileBytes(folder / "Screen_7%1.mgf", page);
    ProjectWriter::WriteFileBytes(folder / "Screen_7%2.mgf", page);
    std::ofstream(dir.Path() / "appl" / "panel.pcl") << "#T1# <LPT1:>\r\n";

    ProjectRoot root(false, true, false, false, Factory::VRN::Create(0), nullptr, nullptr, nullptr, nullptr);
    root.SetProjectDirectory(dir.Path().string() + "/");
    root.SetVisualizationName("Local");
    root.SetCompanionFilePath((dir.Path() / "appl" / "Local.spf").string());
    root.GetScreenNameTable().Insert(4, {"Screen_4.mgf", 0, 0});
    root.GetScreenNameTable().Insert(7, {"Screen_7.mgf", 0, 0});
    root.SetDisplayWidth(320);
    root.SetDisplayHeight(240);
    root.SetStartScreenId(4);
    // The print output is looked for in a folder below this one, so it has to exist before
    // anything is printed.
    ASSERT_TRUE(root.CreateDirectoryPath((dir.Path() / "data").string()));
    auto window = std::make_shared<Wnd::WindowWin>(320, 240, "class", "title", 0, nullptr, false, true);
    auto runner = std::make_unique<RunnerGUIImpl>(root, window, std::make_unique<RuntimeScreensProject>(root));
    auto* manager = dynamic_cast<ScreenManager*>(&runner->GetScreenManager());
    ASSERT_NE(manager, nullptr);
    manager->ShowStartScreen();
    // Made after the runner, so that the messages of the printing go to this recorder and not to
    // the runner's list.
    TestSupport::MessageRecorder messages;
    KTN::Print::PrinterAbs* printer = root.GetPrinter();
    ASSERT_NE(printer, nullptr);
    const std::filesystem::path printed = dir.Path() / "data" / "print";
    // The pages are drawn through the graphics wrapper that the display would have.
    KitTest::MemoryWindow display(320, 240);
    CGfxWrapeGMLwin gfx(&display);
    gfx.CreateScreen(320, 240);

    // The first round prints all three files. At its end %1 is deleted, so the second round stops
    // after one page even though %2 is still there: the numbers are tried in order up to the first
    // gap.
    for (const int expected : {3, 1}) {
        SCOPED_TRACE(expected);
        // Clears the output of the round before; otherwise the count of files below would include
        // it.
        std::filesystem::remove_all(printed);
        printer->PrintReport(7);
        ASSERT_TRUE(printer->IsBusy());
        // Printing moves on only while both queues are worked off, so the test does this itself.
        // The 20000 rounds of at least one millisecond set a limit of some 20 seconds, after which
        // the check below fails instead of the test hanging.
        for (int i = 0; i < 20000 && printer->IsBusy(); ++i) {
            CGUICommandHandler::GetInstance().Process();
            GuiCallQueue::Instance().RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(printer->IsBusy());
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(manager->GetCurrentScreenId(), 4) << "the report pages are not shown";
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(printed)) {
            for (const auto& entry : std::filesystem::directory_iterator(printed)) {
                files.push_back(entry.path());
            }
        }
        // One file whatever the number of pages, so the pages have to be counted inside it.
        ASSERT_EQ(files.size(), 1u);
        // The page count and the colour are checked only where the PDF tools are installed;
        // elsewhere the test ends with the checks above.
        if (TestSupport::HasProgram("pdfinfo")) {
            const std::string info = TestSupport::CommandOutput("pdfinfo '" + files[0].string() + "'");
            const auto pages = info.find("Pages:");
            ASSERT_NE(pages, std::string::npos) << info;
            // Six is the length of "Pages:", and stoi skips the blanks between it and the number.
            EXPECT_EQ(std::stoi(info.substr(pages + 6)), expected);
            // The middle of the first page shows the report's green background.
            const std::string ppm = (dir.Path() / "page").string();
            TestSupport::CommandOutput("pdftoppm -r 20 -f 1 -l 1 '" + files[0].string() + "' '" + ppm + "'");
            std::ifstream in(ppm + "-1.ppm", std::ios::binary);
            std::string magic;
            int width = 0, height = 0, max = 0;
            in >> magic >> width >> height >> max;
            // Takes the single whitespace that ends the header. Left in the stream, it would shift
            // every colour value by one byte.
            in.get();
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
            in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
            ASSERT_EQ(magic, "P6");
            // A 320 x 240 page fills the printable width: its middle lies a little above the
            // upper third of the paper.
            const uint8_t* p = &pixels[(static_cast<size_t>(height) / 4 * width + width / 2) * 3];
            // The page colour is (0, 160, 0). The wide limits allow for small shifts in rendering
            // but still rule out white paper, black and the other colours.
            EXPECT_LT(p[0], 60);
            EXPECT_GT(p[1], 120);
            EXPECT_LT(p[2], 60);
        }
        // Without page 2 the report ends after its first page.
        std::filesystem::remove(folder / "Screen_7%1.mgf");
    }
    runner.reset();
}
