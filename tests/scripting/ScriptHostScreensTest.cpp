// A script's pop-up commands on the runtime the module factory makes: the pop-up close step
// closes the one pop-up shown over the screen and leaves the dialogs; closing the top pop-up and
// closing all of them work on the dialog stack; each waits for the next frame step. A pop-up
// opened at a position lies there with the flags the script gave.

#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/RunnerProjectAbs.h"
#include "platform/kit/CGUICommand.h"
#include "project/ProjectRoot.h"
#include "scripting/ScriptHostOfProject.h"
#include "objects/popups/SubscribedControlB.h"
#include "shell/WindowWin.h"
#include "tests/screens/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// Drives a script host's pop-up calls against a real runner GUI on a small project in a temporary
// folder, with one main screen and two dialogs. The fixture writes the files, describes them in
// the project root, builds the runner on it and shows the start screen. Opening by id takes effect
// at once, while the closing calls only queue a command that FrameStep carries out. Dialogs lie on
// a stack that is counted, and the one pop-up shown over the screen is kept apart from it.
constexpr std::uint16_t kMain = 4;
constexpr std::uint16_t kDialog = 100;
constexpr std::uint16_t kOtherDialog = 101;

// Reports a language switch as done without switching anything.
class RunnerProject final : public RunnerProjectFromRoot {
public:
    explicit RunnerProject(ProjectRoot& root) : RunnerProjectFromRoot(root) {}
    bool SwitchLanguage(uint8_t, bool) override { return true; }
};

class ScriptHostScreensTest : public testing::Test {
protected:
    // The screen files and the name table have to be complete before the runner is built and the
    // start screen is read.
    ScriptHostScreensTest()
        : screens(dir.Path()),
          root(false, true, false, false, Factory::VRN::Create(0), nullptr, nullptr, nullptr, nullptr),
          host(root, nullptr)
    {
        screens.AddScreen(kMain);
        ScreensTest::AddDialogScreen(screens, kDialog);
        ScreensTest::AddDialogScreen(screens, kOtherDialog);
        // An ofstream creates no folders, so appl must exist by now. The temporary closes the file
        // at the end of the statement.
        std::ofstream(dir.Path() / "appl" / "panel.pcl") << "#T1# <LPT1:>\r\n";
        root.SetProjectDirectory(dir.Path().string() + "/");
        root.SetVisualizationName("Local");
        root.SetCompanionFilePath((dir.Path() / "appl" / "Local.spf").string());
        // Ties each id to its file name, for instance 100 to Screen_100.mgf; all three entries lie
        // in the project directory set above.
        for (std::uint16_t id : {kMain, kDialog, kOtherDialog}) {
            root.GetScreenNameTable().Insert(id, {"Screen_" + std::to_string(id) + ".mgf", 0, 0});
        }
        root.SetDisplayWidth(ScreensTest::kWidth);
        root.SetDisplayHeight(ScreensTest::kHeight);
        root.SetStartScreenId(kMain);
        auto window = std::make_shared<Wnd::WindowWin>(ScreensTest::kWidth, ScreensTest::kHeight, "class", "title", 0,
                                                       nullptr, false, true);
        runner = std::make_unique<RunnerGUIImpl>(root, window, std::make_unique<RunnerProject>(root));
        manager = dynamic_cast<ScreenManager*>(&runner->GetScreenManager());
        manager->ShowStartScreen();
    }
    // The runner works on root and goes first. After this, manager points to nothing valid.
    ~ScriptHostScreensTest() override { runner.reset(); }

    // A pop-up read with the current screen, as a screen object holds it.
    SubscribedControl* MakePopup()
    {
        // Needs the current screen as its parent, so the start screen must be shown already. The
        // id 501 differs from those of the dialogs.
        auto* popup = new SubscribedControl(manager->GetCurrentScreen(), nullptr,
                                            CGUIRect(10 * ScreensTest::kPx, 10 * ScreensTest::kPx,
                                                     60 * ScreensTest::kPx, 60 * ScreensTest::kPx),
                                            501, SubscribedControl::kModalPopup);
        // Starts hidden; the test shows it through the manager.
        popup->SetInvisible(true);
        return popup;
    }
    // Counts the dialog stack alone: a pop-up shown with ShowPopup does not raise the number.
    std::size_t Dialogs() const { return manager->GetPopupCount(); }
    static void FrameStep() { CGUICommandHandler::GetInstance().Process(); }

    // Members are built in this order whatever the initializer list says: screens needs dir, and
    // host and runner need root. Moving one above what it uses would hand it an unbuilt object.
    ScreensTest::LinuxPaths paths;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ScreensTest::TestProject screens;
    ProjectRoot root;
    ScriptHostOfProject host;
    std::unique_ptr<RunnerGUIImpl> runner;
    // Borrowed from the runner, which owns the screen manager.
    ScreenManager* manager = nullptr;
};

} // namespace

TEST_F(ScriptHostScreensTest, ThePopupCloseStepClosesTheShownPopupAndLeavesTheDialogs)
{
    ASSERT_NE(manager, nullptr);
    host.OpenPopupById(kDialog, 0, true, false);
    ASSERT_EQ(Dialogs(), 1u);
    manager->ShowPopup(MakePopup(), 0, false, false, nullptr);
    ASSERT_NE(manager->GetCurrentPopup(), nullptr);

    host.PostPopupCloseStep();
    EXPECT_NE(manager->GetCurrentPopup(), nullptr) << "only in the next frame step";
    FrameStep();
    EXPECT_EQ(manager->GetCurrentPopup(), nullptr);
    EXPECT_EQ(Dialogs(), 1u) << "the dialog is not the close step's";
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(ScriptHostScreensTest, ClosingTheTopPopupOrAllOfThemWorksOnTheDialogStack)
{
    ASSERT_NE(manager, nullptr);
    host.OpenPopupById(kDialog, 0, true, false);
    host.OpenPopupById(kOtherDialog, 0, true, false);
    ASSERT_EQ(Dialogs(), 2u);

    // false closes the top dialog, true closes all of them.
    host.PostClosePopups(false);
    EXPECT_EQ(Dialogs(), 2u) << "only in the next frame step";
    FrameStep();
    ASSERT_EQ(Dialogs(), 1u);
    // Position 0 is the bottom of the stack, where the dialog opened first remains.
    EXPECT_EQ(dynamic_cast<SubscribedControl*>(manager->GetPopupAt(0))->GetId(), kDialog) << "the top one went";

    // Brings the stack back to two, so that closing all has more than one to close.
    host.OpenPopupById(kOtherDialog, 0, true, false);
    host.PostClosePopups(true);
    FrameStep();
    EXPECT_EQ(Dialogs(), 0u);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(ScriptHostScreensTest, APopupOpenedAtAPositionLiesThereWithTheScriptsFlags)
{
    ASSERT_NE(manager, nullptr);
    // A replacing open of the pop-up on top leaves that one as it lies.
    const struct {
        // The rows build on each other and must keep their order. The first opens a fixed dialog
        // at 40,30. The second asks to replace it at 12,70, but the same dialog is on top already,
        // so place, count and fixed state stay. The third does not replace, so a second dialog
        // with the same id comes on top at 7,9, and it can be dragged because fixed is false.
        std::uint16_t x, y;
        bool fixed;
        bool replace;
        std::size_t dialogs;
        std::int32_t topX, topY;
        bool draggable;
    } cases[] = {{40, 30, true, false, 1, 40, 30, false}, {12, 70, false, true, 1, 40, 30, false},
                 {7, 9, false, false, 2, 7, 9, true}};
    for (const auto& c : cases) {
        host.OpenPopupAt(kDialog, c.x, c.y, c.fixed, c.replace, false);
        FrameStep();
        ASSERT_EQ(Dialogs(), c.dialogs) << c.x << "," << c.y;
        auto* top = dynamic_cast<SubscribedControlB*>(manager->GetTopDialog());
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->GetId(), kDialog);
        // The script's coordinates are scaled by kPx, so x = 40 is expected at 40 * kPx.
        EXPECT_EQ(top->GetRelXPos(), c.topX * ScreensTest::kPx) << c.x << "," << c.y;
        EXPECT_EQ(top->GetRelYPos(), c.topY * ScreensTest::kPx) << c.x << "," << c.y;
        EXPECT_EQ(top->IsDraggable(), c.draggable) << c.x << "," << c.y;
    }
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}
