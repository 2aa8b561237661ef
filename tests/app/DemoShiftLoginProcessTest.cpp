// The demo's user "shift", whose password is the text the PLC holds, logs in through the
// running runtime as an operator does it on a virtual X display: the PLC's text is typed into
// its field, which shows it masked, then the name and that text into the login fields, and
// "Login" shows the user.

#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::VrnProcess;
using TestSupport::WaitForPixel;
using TestSupport::XDisplay;

namespace DemoShiftLoginProcess {

constexpr Rgb TitleBar{40, 60, 110};
// A point of the title bar clear of its caption and its clock.
constexpr int TitleX = 300, TitleY = 30;
using Point = std::pair<int, int>;
constexpr Point UsersButton{162, 270};
constexpr Point NameField{350, 107};
constexpr Point PasswordField{350, 157};
constexpr Point PlcPasswordField{350, 417};
// The PLC password field's text line: the band of its asterisks and the band below it.
constexpr int PlcPasswordLeft = 250, PlcPasswordRight = 450;
constexpr int PlcPasswordMaskTop = 410, PlcPasswordLowerTop = 418, PlcPasswordLowerBottom = 426;
constexpr Point LoginButton{580, 115};
constexpr Point EnterKey{645, 376};
// A point of the text keyboard's Enter key away from its caption, and the key's face.
constexpr Point KeyboardMark{690, 392};
constexpr Rgb EnterFace{60, 160, 80};
// The text keyboard's keys.
const std::vector<Point> Digits4711{{308, 160}, {488, 160}, {128, 160}, {128, 160}};
const std::vector<Point> LettersShift{{218, 268}, {458, 268}, {548, 214}, {338, 268}, {368, 214}};
// The "Logged in" field: white while nobody is logged in.
constexpr int LoggedInLeft = 250, LoggedInRight = 450, LoggedInTop = 228, LoggedInBottom = 248;

bool HasText(const ScreenShot& shot)
{
    return shot.HasDarkPixel(LoggedInLeft, LoggedInTop, LoggedInRight, LoggedInBottom);
}

TEST(DemoShiftLogin, TheShiftUserLogsInWithThePlcsPassword)
{
    if (!XDisplay::ToolsPresent()) {
        GTEST_SKIP() << "Xvfb, import or xdotool is not installed";
    }
    TestSupport::TempDir dir;
    const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo";
    const std::filesystem::path project = dir / "demo";
    std::filesystem::copy(demo / "project", project, std::filesystem::copy_options::recursive);
    std::filesystem::remove(project / "data" / "Demo.pwm");
    std::ofstream(dir / "password") << "op-secret\n";
    std::ofstream(dir / "texts") << "k3J9vQ2mX7pL4wZ8\nR5tY1uN6bH0cV2eG\n";
    ASSERT_TRUE(TestSupport::RunAndRead({(demo / "make_demo_users").string(), project.string(),
                                         (dir / "password").string(), (dir / "texts").string()}));

    XDisplay display(800, 480);
    ASSERT_TRUE(display.Started());
    VrnProcess vrn({"-project", project.string()});
    vrn.SetDisplay("x11");
    vrn.SetEnvironment("DISPLAY", display.Name());
    vrn.SetEnvironment("VRN_DEVICE_ROOT", (dir / "device").string());
    vrn.Start();
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, TitleX, TitleY, TitleBar, shot)) << vrn.Stderr();
    // The Users screen's PLC password label is dark text on the light background.
    const auto onUsers = [&] {
        shot = display.Shoot();
        return shot.At(PlcPasswordField.first, PlcPasswordField.second) == Rgb{255, 255, 255} &&
               shot.At(NameField.first, NameField.second) == Rgb{255, 255, 255};
    };
    for (int attempt = 0; attempt < 3 && !onUsers(); ++attempt) {
        display.Click(UsersButton.first, UsersButton.second);
        TestSupport::WaitFor(onUsers, std::chrono::seconds(10));
    }
    ASSERT_TRUE(onUsers());
    ASSERT_FALSE(HasText(shot)) << "nobody is logged in yet";

    // The keys are touched once the field's keyboard shows, and the field is read once it closed.
    const auto keyboardShown = [&] {
        shot = display.Shoot();
        return !shot.Empty() && shot.At(KeyboardMark.first, KeyboardMark.second) == EnterFace;
    };
    const auto type = [&](Point field, const std::vector<Point>& keys) {
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            display.Click(field.first, field.second);
            opened = TestSupport::WaitFor(keyboardShown, std::chrono::seconds(45));
        }
        ASSERT_TRUE(opened) << "the field opens no keyboard";
        for (const Point& key : keys) {
            display.Click(key.first, key.second);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        display.Click(EnterKey.first, EnterKey.second);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return !keyboardShown() && !shot.Empty(); })) << "Enter closes the keyboard";
    };
    ASSERT_NO_FATAL_FAILURE(type(PlcPasswordField, Digits4711));
    // The PLC's password is shown masked: asterisks in the upper half of the text line, nothing of
    // the digits' lower half.
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        shot = display.Shoot();
        return shot.HasDarkPixel(PlcPasswordLeft, PlcPasswordMaskTop, PlcPasswordRight, PlcPasswordLowerTop);
    })) << "the field shows nothing";
    EXPECT_FALSE(shot.HasDarkPixel(PlcPasswordLeft, PlcPasswordLowerTop, PlcPasswordRight, PlcPasswordLowerBottom))
        << "the password is shown in clear";
    ASSERT_NO_FATAL_FAILURE(type(NameField, LettersShift));
    ASSERT_NO_FATAL_FAILURE(type(PasswordField, Digits4711));
    display.Click(LoginButton.first, LoginButton.second);
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        shot = display.Shoot();
        return HasText(shot);
    })) << vrn.Stderr();
    EXPECT_EQ(vrn.Stderr().find("dynamic password"), std::string::npos) << vrn.Stderr();
    vrn.Signal(SIGTERM);
    EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
}

// The demo's user maker writes the verifier's texts ("vrn.ini") and the user data file readable
// by their user only, also over files an earlier build left readable by others.
TEST(DemoShiftLogin, TheUserMakerWritesItsFilesOwnerOnly)
{
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    const fs::path demo = fs::path(HMI_BINARY_DIR) / "examples" / "demo";
    const fs::path project = dir / "demo";
    fs::copy(demo / "project", project, fs::copy_options::recursive);
    fs::remove(project / "data" / "Demo.pwm");
    const fs::perms wide = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(project / "appl" / "vrn.ini", wide);
    std::ofstream(dir / "password") << "op-secret\n";
    std::ofstream(dir / "texts") << "k3J9vQ2mX7pL4wZ8\nR5tY1uN6bH0cV2eG\n";
    ASSERT_TRUE(TestSupport::RunAndRead({(demo / "make_demo_users").string(), project.string(),
                                         (dir / "password").string(), (dir / "texts").string()}));
    for (const fs::path& file : {project / "appl" / "vrn.ini", project / "data" / "Demo.pwm"}) {
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;
    }
}

} // namespace DemoShiftLoginProcess
