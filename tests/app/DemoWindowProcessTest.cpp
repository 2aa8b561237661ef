// The demo project in the runtime's window on a virtual X display, looked at as an operator
// does: screen shots checked at chosen points, and touches as pointer clicks.

#include "tests/fixtures/CommandOutput.h"
#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::VrnProcess;
using TestSupport::WaitForPixel;
using TestSupport::XDisplay;

namespace {

std::filesystem::path CopyOfDemoForWindow(const TestSupport::TempDir& dir)
{
    const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
    const std::filesystem::path copy = dir / "demo";
    std::filesystem::copy(demo, copy, std::filesystem::copy_options::recursive);
    return copy;
}

// Clicks until the pixel shows the colour: a click that comes while a screen change still holds
// input back is dropped, and one repeated before a loaded machine answered toggles a switch back.
bool ClickUntilPixel(const XDisplay& display, int clickX, int clickY, int x, int y, Rgb colour, ScreenShot& last)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        display.Click(clickX, clickY);
        const bool shown = TestSupport::WaitFor(
            [&] {
                last = display.Shoot();
                return !last.Empty() && last.At(x, y) == colour;
            },
            std::chrono::seconds(45));
        if (shown) {
            return true;
        }
    }
    return false;
}

std::string Describe(const ScreenShot& shot, int x, int y)
{
    const Rgb c = shot.At(x, y);
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c.r) + "," +
           std::to_string(c.g) + "," + std::to_string(c.b);
}

class DemoWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!XDisplay::ToolsPresent()) {
            GTEST_SKIP() << "Xvfb, import or xdotool is not installed";
        }
        ASSERT_TRUE(display.Started());
        project = CopyOfDemoForWindow(dir);
        std::vector<std::string> arguments{"-project", project.string()};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        vrn = std::make_unique<VrnProcess>(arguments);
        vrn->SetDisplay("x11");
        vrn->SetEnvironment("DISPLAY", display.Name());
        vrn->Start();
    }
    void TearDown() override
    {
        if (vrn) {
            // A close request before start-up has installed its handlers would kill the runtime.
            EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "data" / "AppState"); }));
            vrn->Signal(SIGTERM);
            EXPECT_EQ(vrn->Wait(std::chrono::seconds(30)), 0) << vrn->Stderr();
        }
    }

    XDisplay display{800, 480};
    TestSupport::TempDir dir;
    std::vector<std::string> extraArguments;
    std::filesystem::path project;
    std::unique_ptr<VrnProcess> vrn;
};

} // namespace

TEST_F(DemoWindowTest, StartScreenShowsAndItsButtonsChangeScreens)
{
    ScreenShot shot;
    // The start screen: its title bar, the motor lamp (off) and the unmarked "Tanks" button.
    ASSERT_TRUE(WaitForPixel(display, 300, 30, Rgb{40, 60, 110}, shot)) << Describe(shot, 300, 30) << vrn->Stderr();
    ASSERT_TRUE(WaitForPixel(display, 50, 150, Rgb{190, 190, 190}, shot)) << Describe(shot, 50, 150);
    EXPECT_EQ(shot.At(210, 430), (Rgb{200, 200, 200})) << Describe(shot, 210, 430);
    // The logo in the title bar: its picture, not the grey of a picture area without one.
    EXPECT_NE(shot.At(726, 30), (Rgb{192, 192, 192})) << Describe(shot, 726, 30);

    // The tanks screen: the tank's fill, and its own button marked as the current screen.
    ASSERT_TRUE(ClickUntilPixel(display, 280, 445, 180, 200, Rgb{180, 210, 240}, shot)) << Describe(shot, 180, 200);
    EXPECT_EQ(shot.At(210, 430), (Rgb{60, 90, 160})) << Describe(shot, 210, 430);

    // "Back".
    EXPECT_TRUE(ClickUntilPixel(display, 710, 445, 50, 150, Rgb{190, 190, 190}, shot)) << Describe(shot, 50, 150);
}

TEST_F(DemoWindowTest, SettingsOpensItsDetailsDialogAndTheDialogsButtonClosesIt)
{
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, 300, 30, Rgb{40, 60, 110}, shot)) << Describe(shot, 300, 30) << vrn->Stderr();
    ASSERT_TRUE(WaitForPixel(display, 50, 150, Rgb{190, 190, 190}, shot)) << Describe(shot, 50, 150);
    // "Settings", then its "Details" button in the title bar and the first page where the dialog
    // comes.
    ASSERT_TRUE(ClickUntilPixel(display, 460, 445, 610, 20, Rgb{230, 230, 230}, shot)) << Describe(shot, 610, 20);
    EXPECT_EQ(shot.At(240, 150), (Rgb{250, 250, 255})) << Describe(shot, 240, 150);

    // The dialog, centred: its title bar and its body.
    ASSERT_TRUE(ClickUntilPixel(display, 690, 30, 240, 150, Rgb{40, 60, 110}, shot)) << Describe(shot, 240, 150);
    EXPECT_EQ(shot.At(230, 200), (Rgb{255, 255, 250})) << Describe(shot, 230, 200);

    // "Close".
    EXPECT_TRUE(ClickUntilPixel(display, 490, 303, 240, 150, Rgb{250, 250, 255}, shot)) << Describe(shot, 240, 150);
}

TEST_F(DemoWindowTest, ThePageButtonsPageTheSettingsPagesAndHideAtTheEnds)
{
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, 50, 150, Rgb{190, 190, 190}, shot)) << Describe(shot, 50, 150) << vrn->Stderr();
    ASSERT_TRUE(ClickUntilPixel(display, 460, 445, 240, 150, Rgb{250, 250, 255}, shot)) << Describe(shot, 240, 150);
    const Rgb screen{238, 238, 238};
    const Rgb button{215, 215, 215};
    EXPECT_EQ(shot.At(105, 396), screen) << "no previous page: " << Describe(shot, 105, 396);
    EXPECT_EQ(shot.At(585, 396), button) << Describe(shot, 585, 396);
    // "Page >": the second page, the last one.
    ASSERT_TRUE(ClickUntilPixel(display, 640, 405, 240, 150, Rgb{255, 250, 240}, shot)) << Describe(shot, 240, 150);
    ASSERT_TRUE(WaitForPixel(display, 585, 396, screen, shot)) << "no next page: " << Describe(shot, 585, 396);
    EXPECT_EQ(shot.At(105, 396), button) << Describe(shot, 105, 396);
    // "< Page": back to the first.
    EXPECT_TRUE(ClickUntilPixel(display, 160, 405, 240, 150, Rgb{250, 250, 255}, shot)) << Describe(shot, 240, 150);
}

TEST_F(DemoWindowTest, ThePrinterListLoadsTheChosenPrinterAndTheReportPrintsItsThreePagesOnIt)
{
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, 50, 150, Rgb{190, 190, 190}, shot)) << Describe(shot, 50, 150) << vrn->Stderr();
    ASSERT_TRUE(ClickUntilPixel(display, 460, 445, 240, 150, Rgb{250, 250, 255}, shot)) << Describe(shot, 240, 150);
    // "Printer": the selection dialog with the two printers, its Enter key green.
    ASSERT_TRUE(ClickUntilPixel(display, 280, 405, 530, 370, Rgb{60, 160, 80}, shot)) << Describe(shot, 530, 370);
    // The second row ("office"), then Enter: the dialog closes.
    display.Click(346, 167);
    ASSERT_TRUE(ClickUntilPixel(display, 600, 382, 530, 370, Rgb{250, 250, 255}, shot)) << Describe(shot, 530, 370);
    // "Report": three pages on the office printer's Letter paper, landscape.
    display.Click(50, 320);
    const std::filesystem::path printed = project / "data" / "print";
    std::string info;
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            if (!std::filesystem::exists(printed)) {
                return false;
            }
            for (const auto& entry : std::filesystem::directory_iterator(printed)) {
                if (entry.path().extension() == ".pdf") {
                    info = TestSupport::CommandOutput("pdfinfo '" + entry.path().string() + "'");
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(30)))
        << vrn->Stderr();
    if (!TestSupport::HasProgram("pdfinfo")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("792 x 612"), std::string::npos) << info;
}

TEST_F(DemoWindowTest, AValueTypedOnTheKeyboardReachesThePlc)
{
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, 50, 150, Rgb{190, 190, 190}, shot)) << Describe(shot, 50, 150) << vrn->Stderr();
    // "Tanks", then its level setpoint field: the keyboard opens centred, its Enter key green.
    ASSERT_TRUE(ClickUntilPixel(display, 280, 445, 180, 200, Rgb{180, 210, 240}, shot)) << Describe(shot, 180, 200);
    EXPECT_EQ(shot.At(304, 244), (Rgb{255, 255, 255})) << "within its limits: " << Describe(shot, 304, 244);
    ASSERT_TRUE(ClickUntilPixel(display, 380, 257, 488, 348, Rgb{60, 160, 80}, shot)) << Describe(shot, 488, 348);

    // 9, 5, Enter: above the value's high limit of 90, so the field turns red once the keyboard
    // has closed.
    display.Click(440, 200);
    display.Click(360, 256);
    display.Click(520, 368);
    ASSERT_TRUE(WaitForPixel(display, 304, 244, Rgb{190, 40, 40}, shot)) << Describe(shot, 304, 244);
    EXPECT_EQ(shot.At(180, 200), (Rgb{180, 210, 240})) << "the keyboard has closed: " << Describe(shot, 180, 200);

    // The PLC holds it: the screen shown again reads the value afresh.
    ASSERT_TRUE(ClickUntilPixel(display, 100, 445, 50, 150, Rgb{190, 190, 190}, shot)) << Describe(shot, 50, 150);
    ASSERT_TRUE(ClickUntilPixel(display, 280, 445, 180, 200, Rgb{180, 210, 240}, shot)) << Describe(shot, 180, 200);
    EXPECT_TRUE(WaitForPixel(display, 304, 244, Rgb{190, 40, 40}, shot)) << Describe(shot, 304, 244);
}

// With the debug log on: what the operator sees of a system message, and the log's line of it.
class DemoWindowLogTest : public DemoWindowTest {
protected:
    DemoWindowLogTest() { extraArguments = {"-debug", "-dbglogpath", (dir / "vrn.log").string()}; }
};

TEST_F(DemoWindowLogTest, ASystemMessageShowsInItsBandOverTheScreenAndInTheLog)
{
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, 50, 150, Rgb{190, 190, 190}, shot)) << Describe(shot, 50, 150) << vrn->Stderr();
    // "More", then its button that asks for a screen the project does not have.
    ASSERT_TRUE(ClickUntilPixel(display, 78, 270, 600, 300, Rgb{240, 244, 236}, shot)) << Describe(shot, 600, 300);
    // The band of an error message across the middle of the screen (rows 208 to 271), in front of
    // it. Looked at above its text: the message names the test's random folder, so the width of the
    // centred line varies and its first glyphs may cover a pixel of the middle row.
    ASSERT_TRUE(ClickUntilPixel(display, 230, 255, 20, 216, Rgb{255, 0, 0}, shot))
        << Describe(shot, 20, 216) << "\nlog:\n" << TestSupport::ReadFile(dir / "vrn.log") << vrn->Stderr();
    EXPECT_EQ(shot.At(600, 300), (Rgb{240, 244, 236})) << "the screen stays: " << Describe(shot, 600, 300);
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        return TestSupport::ReadFile(dir / "vrn.log").find("Error[SysMsg]: <2> Can't find or read from file") !=
               std::string::npos;
    }));
}

// Colours of the motor's two pictures on "More", and the dark pixels of the temperature's text.
namespace DemoUnits {

constexpr Rgb MotorOff{150, 150, 150};
constexpr Rgb MotorOn{40, 180, 60};
constexpr int MotorX = 570, MotorY = 400;
constexpr int UnitButtonX = 370, UnitButtonY = 400;

std::string TemperatureText(const ScreenShot& shot)
{
    std::string pixels;
    for (int y = 384; y < 416; y += 2) {
        for (int x = 174; x < 296; x += 2) {
            const Rgb c = shot.At(x, y);
            pixels += c.r < 128 && c.g < 128 && c.b < 128 ? '1' : '0';
        }
    }
    return pixels;
}

} // namespace DemoUnits

TEST_F(DemoWindowTest, TheMotorPictureTogglesItsBitAndTheUnitButtonSwitchesTheTemperatureForTheNextStart)
{
    using namespace DemoUnits;
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, 300, 30, Rgb{40, 60, 110}, shot)) << Describe(shot, 300, 30) << vrn->Stderr();
    ASSERT_TRUE(ClickUntilPixel(display, 78, 270, 600, 300, Rgb{240, 244, 236}, shot)) << Describe(shot, 600, 300);
    ASSERT_TRUE(WaitForPixel(display, MotorX, MotorY, MotorOff, shot)) << Describe(shot, MotorX, MotorY);
    // Each touch toggles the motor's bit; the picture shows the state.
    ASSERT_TRUE(ClickUntilPixel(display, MotorX, MotorY, MotorX, MotorY, MotorOn, shot)) << Describe(shot, MotorX, MotorY);
    ASSERT_TRUE(ClickUntilPixel(display, MotorX, MotorY, MotorX, MotorY, MotorOff, shot))
        << Describe(shot, MotorX, MotorY);

    // The temperature in degrees Celsius, then in Fahrenheit: its text changes.
    const std::string celsius = TemperatureText(shot);
    ASSERT_NE(celsius.find('1'), std::string::npos) << "no text in the field";
    display.Click(UnitButtonX, UnitButtonY);
    std::string fahrenheit;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            fahrenheit = TemperatureText(display.Shoot());
            return fahrenheit.find('1') != std::string::npos && fahrenheit != celsius;
        },
        std::chrono::seconds(20)))
        << "the unit did not change";

    // The choice is kept for the next start.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "data" / "AppState"); }));
    vrn->Signal(SIGTERM);
    ASSERT_EQ(vrn->Wait(std::chrono::seconds(30)), 0) << vrn->Stderr();
    vrn.reset();
    EXPECT_NE(TestSupport::ReadFile(project / "data" / "AppState").find("CurrentConversions=1 "), std::string::npos)
        << TestSupport::ReadFile(project / "data" / "AppState");
}
