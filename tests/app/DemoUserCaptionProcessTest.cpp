// The demo's login pop-up for the user "operator", through the running runtime on a virtual X
// display: its caption is the project's key text for a named user with his name put in ("Log in
// as operator"), not the name alone, and Cancel closes it.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <fstream>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace DemoUserCaptionProcess {

constexpr Rgb White{255, 255, 255};
constexpr Rgb DialogGround{225, 228, 235};
constexpr int UsersX = 162, UsersY = 270;           // Overview: to the Users screen
constexpr int NameFieldX = 350, NameFieldY = 107;   // Users: white while the screen shows
constexpr int LoginAsX = 630, LoginAsY = 365;       // Users: "Log in as operator..."
constexpr int DialogX = 150, DialogY = 320;         // the pop-up's ground, left of its keys
constexpr int CancelX = 430, CancelY = 349;
// The caption's row: "Log in as operator" starts well left of where "operator" alone, centred,
// would.
constexpr int CaptionTop = 210, CaptionBottom = 232, CaptionLeft = 190, NameAloneLeft = 235;

bool DarkBetween(const TestSupport::ScreenShot& shot, int left, int right)
{
    for (int y = CaptionTop; y < CaptionBottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgb c = shot.At(x, y);
            if (c.r < 90 && c.g < 90 && c.b < 90) {
                return true;
            }
        }
    }
    return false;
}

class DemoUserCaptionTest : public TestSupport::DemoInWindow {
protected:
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The user "operator" as scripts/run-demo.sh makes him.
        std::ofstream(dir / "password") << "op-secret\n";
        std::ofstream(dir / "texts") << "k3J9vQ2mX7pL4wZ8\nR5tY1uN6bH0cV2eG\n";
        const std::filesystem::path maker = BuiltDemo().parent_path() / "make_demo_users";
        ASSERT_TRUE(TestSupport::RunAndRead(
            {maker.string(), project.string(), (dir / "password").string(), (dir / "texts").string()}));
    }
};

TEST_F(DemoUserCaptionTest, TheLoginPopupForAUserNamesHimInItsKeyText)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(UsersX, UsersY, NameFieldX, NameFieldY, White, shot)) << vrn->Stderr();
    ASSERT_TRUE(ClickUntil(LoginAsX, LoginAsY, DialogX, DialogY, DialogGround, shot)) << vrn->Stderr();
    EXPECT_TRUE(DarkBetween(shot, CaptionLeft, NameAloneLeft)) << "the key text's words before the name";
    EXPECT_TRUE(DarkBetween(shot, NameAloneLeft, 360));
    ASSERT_TRUE(ClickUntil(CancelX, CancelY, NameFieldX, NameFieldY, White, shot));
    EXPECT_NE(shot.At(DialogX, DialogY), DialogGround) << "the pop-up closed";
    StopRuntime();
}

} // namespace DemoUserCaptionProcess
