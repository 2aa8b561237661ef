// The demo's recipe screen through the running runtime, as an operator meets it on a virtual X
// display: "Loaded?" runs a script whose condition is true once after each load of an entry and
// then opens the Details dialog at the script's position; loading, saving under a typed name
// (after the overwrite question), renaming and protecting an entry leave their lines in the user
// action log and their marks in the recipe's table file; a plain save asks too and leaves no line.

#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::VrnProcess;
using TestSupport::WaitForPixel;
using TestSupport::XDisplay;

namespace DemoRecipesProcess {

constexpr Rgb TitleBar{40, 60, 110};
constexpr Rgb Background{240, 242, 236};
constexpr Rgb ButtonFace{220, 225, 235};
// Where things are on the 800 x 480 window.
constexpr int RecipesButtonX = 640, RecipesButtonY = 200;
constexpr int LoadSelectedX = 140, LoadSelectedY = 115;
constexpr int SaveAsX = 565, SaveAsY = 375;
constexpr int ProtectX = 110, ProtectY = 445;
constexpr int RenameX = 270, RenameY = 445;
constexpr int LoadedX = 565, LoadedY = 445;
constexpr int SaveX = 600, SaveY = 195;
constexpr int SaveNextX = 420, SaveNextY = 445;
// The Details dialog's title bar where the script places it (its corner at 40, 270), and its
// Close button.
constexpr int DialogTitleX = 60, DialogTitleY = 280;
constexpr int DialogCloseX = 310, DialogCloseY = 433;
// The text keyboard's green Enter key.
constexpr int EnterKeyX = 646, EnterKeyY = 375;
// The overwrite question's green Yes key, beside its caption.
constexpr int YesX = 240, YesY = 295;
constexpr Rgb YesFace{60, 160, 80};
constexpr int CancelX = 430, CancelY = 295;

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A UTF-16LE file of ASCII text as text (other characters become '?').
std::string AsciiOfUtf16(const std::string& bytes)
{
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned low = static_cast<unsigned char>(bytes[i]);
        text += bytes[i + 1] == 0 && low < 0x80 ? static_cast<char>(low) : '?';
    }
    return text;
}

class DemoRecipesTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!XDisplay::ToolsPresent()) {
            GTEST_SKIP() << "Xvfb, import or xdotool is not installed";
        }
        ASSERT_TRUE(display.Started());
        const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
        project = dir / "demo";
        std::filesystem::copy(demo, project, std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(project / "userlog");
        vrn = std::make_unique<VrnProcess>(std::vector<std::string>{"-project", project.string()});
        vrn->SetDisplay("x11");
        vrn->SetEnvironment("DISPLAY", display.Name());
        vrn->SetEnvironment("VRN_DEVICE_ROOT", (dir / "device").string());
        vrn->Start();
        ScreenShot shot;
        ASSERT_TRUE(WaitForPixel(display, 300, 30, TitleBar, shot)) << vrn->Stderr();
        // The Protect button's face shows that Recipes is up.
        for (int attempt = 0; attempt < 3 && shot.At(50, 455) != ButtonFace; ++attempt) {
            display.Click(RecipesButtonX, RecipesButtonY);
            WaitForPixel(display, 50, 455, ButtonFace, shot, std::chrono::seconds(10));
        }
        ASSERT_EQ(shot.At(50, 455), ButtonFace);
    }
    void TearDown() override
    {
        if (vrn && vrn->IsRunning()) {
            vrn->Signal(SIGTERM);
            EXPECT_EQ(vrn->Wait(std::chrono::seconds(30)), 0) << vrn->Stderr();
        }
    }

    void Run(const std::vector<std::string>& xdotool)
    {
        std::vector<std::string> argv = {"env", "DISPLAY=" + display.Name(), "xdotool"};
        argv.insert(argv.end(), xdotool.begin(), xdotool.end());
        TestSupport::RunAndRead(argv);
    }
    // Touches until the wait sees what the touch brings: the first touch after the screen came may
    // be dropped while its change still holds input back.
    bool TouchUntil(int x, int y, const std::function<bool()>& wait)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            display.Click(x, y);
            if (wait()) {
                return true;
            }
        }
        return false;
    }
    // The name keyboard is open once its Enter key shows green.
    bool WaitForKeyboard()
    {
        return TestSupport::WaitFor(
            [&] {
                const Rgb enter = display.Shoot().At(EnterKeyX, EnterKeyY);
                return enter.g > enter.r + 50;
            },
            std::chrono::seconds(30));
    }
    // Opens the name keyboard with the button, replaces its text by `name` and accepts it.
    void TypeName(int buttonX, int buttonY, const std::string& name)
    {
        display.Click(buttonX, buttonY);
        ASSERT_TRUE(WaitForKeyboard()) << "no keyboard";
        for (int i = 0; i < 16; ++i) {
            Run({"key", "--delay", "60", "BackSpace"});
        }
        Run({"type", "--delay", "150", name});
        Run({"key", "Return"});
        ScreenShot shot;
        ASSERT_TRUE(WaitForPixel(display, EnterKeyX, EnterKeyY, Background, shot, std::chrono::seconds(30)));
    }
    // Answers the overwrite question with Yes.
    void AnswerYes()
    {
        ScreenShot shot;
        ASSERT_TRUE(WaitForPixel(display, YesX, YesY, YesFace, shot, std::chrono::seconds(30))) << "no question";
        display.Click(YesX, YesY);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return display.Shoot().At(YesX, YesY) != YesFace; },
                                         std::chrono::seconds(30)));
    }
    // Whether the script's dialog is up after "Loaded?" (waits for it when `expected`).
    bool DialogAfterAsking(bool expected)
    {
        display.Click(LoadedX, LoadedY);
        ScreenShot shot;
        if (expected) {
            return WaitForPixel(display, DialogTitleX, DialogTitleY, TitleBar, shot, std::chrono::seconds(20));
        }
        // Nothing may come: give the script's run and the next frames time to show it.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return display.Shoot().At(DialogTitleX, DialogTitleY) == TitleBar;
    }
    std::string Table() const { return AsciiOfUtf16(ReadBytes(project / "data" / "Batch.tab")); }
    // The user action log, once the runtime has ended.
    std::string StopAndReadLog()
    {
        vrn->Signal(SIGTERM);
        EXPECT_EQ(vrn->Wait(std::chrono::seconds(30)), 0) << vrn->Stderr();
        std::string log;
        for (const auto& file : std::filesystem::directory_iterator(project / "userlog")) {
            log += AsciiOfUtf16(ReadBytes(file.path()));
        }
        return log;
    }

    XDisplay display{800, 480};
    TestSupport::TempDir dir;
    std::filesystem::path project;
    std::unique_ptr<VrnProcess> vrn;
};

TEST_F(DemoRecipesTest, TheLoadedConditionIsTrueOnceAndTheEntryOperationsAreLogged)
{
    EXPECT_FALSE(DialogAfterAsking(false)) << "nothing was loaded yet";
    display.Click(LoadSelectedX, LoadSelectedY);
    ASSERT_TRUE(DialogAfterAsking(true)) << "the load makes the condition true, at the script's position";
    display.Click(DialogCloseX, DialogCloseY);
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, DialogTitleX, DialogTitleY, Background, shot, std::chrono::seconds(20)));
    EXPECT_FALSE(DialogAfterAsking(false)) << "the condition was taken";

    TypeName(SaveAsX, SaveAsY, "Dusk");
    AnswerYes();
    TypeName(RenameX, RenameY, "Dawn");
    display.Click(ProtectX, ProtectY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Table().find("*\tDawn ") != std::string::npos; }))
        << Table();

    const std::string log = StopAndReadLog();
    for (const char* line : {"<Load Recipe Start>\t\tMorning", "<Load Recipe End>\t\tMorning", "<Save Recipe>\t\tDusk",
                             "<Rename Recipe>\tDusk\tDawn", "<Protect Recipe>\t\tDawn"}) {
        EXPECT_EQ(TestSupport::Occurrences(log, line), 1u) << line << "\n" << log;
    }
    EXPECT_EQ(TestSupport::Occurrences(log, "Recipe loaded\t0\t1"), 1u) << log;
}

// A plain Save over the selected entry asks first, as "Save as" does: Cancel keeps the entry's
// stored values, Yes stores the PLC's. A plain save has no user-log event of its own: only the
// named saves write "<Save Recipe>".
TEST_F(DemoRecipesTest, APlainSaveAsksBeforeItOverwritesTheEntryAndWritesNoLogEvent)
{
    const std::string before = Table();
    ASSERT_NE(before.find("Morning batch"), std::string::npos) << before;
    ScreenShot shot;
    ASSERT_TRUE(TouchUntil(SaveX, SaveY, [&] { return WaitForPixel(display, YesX, YesY, YesFace, shot, std::chrono::seconds(45)); }))
        << "no question";
    display.Click(CancelX, CancelY);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return display.Shoot().At(YesX, YesY) != YesFace; },
                                     std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(Table(), before) << "Cancel keeps the entry";

    display.Click(SaveX, SaveY);
    AnswerYes();
    // The PLC's batch name is empty: Morning's stored one is gone once the save went through.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Table().find("Morning batch") == std::string::npos; })) << Table();

    const std::string log = StopAndReadLog();
    EXPECT_EQ(TestSupport::Occurrences(log, "<Save Recipe"), 0u) << log;
}

// "Save next" offers the selected entry's name, which the recipe's unique names refuse: the
// message says that the name exists.
TEST_F(DemoRecipesTest, SaveNextWithTheOfferedNameSaysTheNameExists)
{
    ASSERT_TRUE(TouchUntil(SaveNextX, SaveNextY, [&] { return WaitForKeyboard(); })) << "no keyboard";
    Run({"key", "Return"});
    // The refusal is an error band, somewhere in the window's left column (beside the keyboard if
    // it stayed open); the runtime is asked to close once it came.
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            const ScreenShot now = display.Shoot();
            for (int y = 0; y < 480; ++y) {
                if (now.At(30, y) == Rgb{255, 0, 0}) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(30)))
        << "no error band";
    const std::string log = StopAndReadLog();
    EXPECT_EQ(TestSupport::Occurrences(log, "not accepted"), 0u) << log;
    EXPECT_EQ(TestSupport::Occurrences(log, "The recipe name 'Morning' already exist"), 1u) << log;
    EXPECT_EQ(TestSupport::Occurrences(log, "<Recipe Save to Next>"), 0u) << log;
}

} // namespace DemoRecipesProcess
