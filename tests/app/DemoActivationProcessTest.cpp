// After the Special screen's program key has started the program the demo ships, the runtime's
// own window holds the keyboard focus again: the X server (without a window manager, as on a
// panel) names it as the focused window.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace DemoActivationProcess {

constexpr Rgb KeyFace{220, 225, 235};
constexpr Rgb White{255, 255, 255};
constexpr int LogX = 640, LogY = 320;         // Overview: to the Log screen
constexpr int SpecialX = 320, SpecialY = 240; // Log: to the Special screen
constexpr int RunX = 140, RunY = 115;         // Special: run the program
constexpr int NoteX = 600, NoteY = 250;       // Special: the note's field

class DemoActivationTest : public TestSupport::DemoInWindow {
protected:
    // The window the X server gives the keyboard to; empty while the focus follows the pointer.
    std::string FocusedWindow() const
    {
        const auto out = TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "getwindowfocus"});
        return out ? Trimmed(*out) : std::string();
    }

    // The windows of the runtime's program (the splash's and the runtime's).
    std::vector<std::string> RuntimeWindows() const
    {
        const auto out =
            TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "search", "--classname", "vrn"});
        std::vector<std::string> windows;
        std::istringstream in(out.value_or(""));
        for (std::string id; in >> id;) {
            windows.push_back(id);
        }
        return windows;
    }

    static std::string Trimmed(const std::string& text)
    {
        const auto end = text.find_last_not_of(" \n\r\t");
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    }

    bool IsRuntimeWindow(const std::string& window) const
    {
        const std::vector<std::string> windows = RuntimeWindows();
        return !window.empty() && std::find(windows.begin(), windows.end(), window) != windows.end();
    }
};

TEST_F(DemoActivationTest, TheRuntimesWindowHasTheFocusAfterStartingAProgram)
{
    std::filesystem::remove(project / "tools" / "external-run.txt");
    ASSERT_TRUE(StartRuntime());
    ASSERT_FALSE(RuntimeWindows().empty());
    ASSERT_TRUE(ClickUntil(LogX, LogY, SpecialX, SpecialY, KeyFace, shot));
    ASSERT_TRUE(ClickUntil(SpecialX, SpecialY, NoteX, NoteY, White, shot));
    // Clicks alone give no window the focus without a window manager.
    EXPECT_FALSE(IsRuntimeWindow(FocusedWindow())) << FocusedWindow();

    display.Click(RunX, RunY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "tools" / "external-run.txt"); },
                                     std::chrono::seconds(20)))
        << "the program the demo ships ran";
    EXPECT_TRUE(TestSupport::WaitFor([&] { return IsRuntimeWindow(FocusedWindow()); }, std::chrono::seconds(10)))
        << "focused: " << FocusedWindow();
    StopRuntime();
}

} // namespace DemoActivationProcess
