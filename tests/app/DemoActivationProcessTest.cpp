// After the Special screen's program key has started a program, the program the operator asked
// for is in front: its window lies above the runtime's, and the runtime has not taken the
// keyboard focus back (an X server without a window manager, as on a panel). The test's copy of
// the demo's program opens a small window of its own (xmessage) after writing its stamp, in a
// corner clear of the program key. The key is pressed twice: a runtime that raised its window on
// starting a program would do it while the first program's window is already up, and cover it.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
    void SetUp() override
    {
        DemoInWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (!TestSupport::RunAndRead({"sh", "-c", "command -v xmessage"})) {
            GTEST_SKIP() << "xmessage is not installed";
        }
        std::filesystem::remove(project / "tools" / "external-run.txt");
        // The demo's program, with a window: the stamp first, then the window for a minute.
        std::ofstream(project / "tools" / "write-stamp.sh", std::ios::app)
            << "exec xmessage -name " << ProgramClass << " -geometry +620+400 -timeout 60 ran\n";
    }

    // The window the X server gives the keyboard to; empty while the focus follows the pointer.
    std::string FocusedWindow() const
    {
        const auto out = TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "getwindowfocus"});
        return out ? Trimmed(*out) : std::string();
    }

    // The windows whose class name is the given one, as decimal ids.
    std::vector<std::string> WindowsOf(const std::string& className) const
    {
        const auto out =
            TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "search", "--classname", className});
        std::vector<std::string> windows;
        std::istringstream in(out.value_or(""));
        for (std::string id; in >> id;) {
            windows.push_back(id);
        }
        return windows;
    }

    // The top-level windows from the bottom of the stack to its top, as decimal ids.
    std::vector<std::string> Stack() const
    {
        const auto out =
            TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xwininfo", "-root", "-children"});
        std::vector<std::string> stack;
        std::istringstream in(out.value_or(""));
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("0x");
            if (at != std::string::npos && line.find("root window") == std::string::npos) {
                stack.push_back(std::to_string(std::stoul(line.substr(at), nullptr, 16)));
            }
        }
        // xwininfo names the children from the top of the stack down.
        std::reverse(stack.begin(), stack.end());
        return stack;
    }

    // True when `count` windows of the program are up and each lies above every window of the
    // runtime.
    bool ProgramAboveRuntime(std::size_t count = 1) const
    {
        const std::vector<std::string> stack = Stack();
        const auto position = [&](const std::string& id) {
            return std::find(stack.begin(), stack.end(), id) - stack.begin();
        };
        const auto inStack = [&](const std::string& id) {
            return position(id) < static_cast<std::ptrdiff_t>(stack.size());
        };
        std::vector<std::string> program = WindowsOf(ProgramClass);
        program.erase(std::remove_if(program.begin(), program.end(), [&](const std::string& id) { return !inStack(id); }),
                      program.end());
        if (program.size() < count) {
            return false;
        }
        std::ptrdiff_t lowestProgram = static_cast<std::ptrdiff_t>(stack.size());
        for (const std::string& id : program) {
            lowestProgram = std::min(lowestProgram, position(id));
        }
        // Only the runtime's top-level windows stand in the stack.
        const std::vector<std::string> runtime = WindowsOf("vrn");
        const bool shown = std::any_of(runtime.begin(), runtime.end(), inStack);
        return shown && std::all_of(runtime.begin(), runtime.end(), [&](const std::string& id) {
                   return !inStack(id) || position(id) < lowestProgram;
               });
    }

    // The stack and both programs' windows, for a failure's message.
    std::string Windows() const
    {
        std::string text = "stack:";
        for (const std::string& id : Stack()) {
            text += " " + id;
        }
        text += "; program:";
        for (const std::string& id : WindowsOf(ProgramClass)) {
            text += " " + id;
        }
        text += "; runtime:";
        for (const std::string& id : WindowsOf("vrn")) {
            text += " " + id;
        }
        return text;
    }

    static std::string Trimmed(const std::string& text)
    {
        const auto end = text.find_last_not_of(" \n\r\t");
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    }

    bool IsRuntimeWindow(const std::string& window) const
    {
        const std::vector<std::string> windows = WindowsOf("vrn");
        return !window.empty() && std::find(windows.begin(), windows.end(), window) != windows.end();
    }

    static constexpr const char* ProgramClass = "started-program";
};

TEST_F(DemoActivationTest, TheStartedProgramComesUpInFrontOfTheRuntime)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_FALSE(WindowsOf("vrn").empty());
    ASSERT_TRUE(ClickUntil(LogX, LogY, SpecialX, SpecialY, KeyFace, shot));
    ASSERT_TRUE(ClickUntil(SpecialX, SpecialY, NoteX, NoteY, White, shot));
    // Clicks alone give no window the focus without a window manager.
    ASSERT_FALSE(IsRuntimeWindow(FocusedWindow())) << FocusedWindow();

    const std::filesystem::path stamp = project / "tools" / "external-run.txt";
    // A touch while the screen change still holds input back is dropped: touched again if nothing
    // ran.
    bool ran = false;
    for (int attempt = 0; attempt < 3 && !ran; ++attempt) {
        display.Click(RunX, RunY);
        ran = TestSupport::WaitFor([&] { return std::filesystem::exists(stamp); }, TouchAnswer);
    }
    EXPECT_TRUE(ran) << "the program ran";
    EXPECT_TRUE(TestSupport::WaitFor([&] { return ProgramAboveRuntime(); }, std::chrono::seconds(20)))
        << "the program's window is above the runtime's; " << Windows();
    // The runtime's answer to the key took the focus, if it did, right after starting the program,
    // before the program could open its window.
    EXPECT_FALSE(IsRuntimeWindow(FocusedWindow())) << "focused: " << FocusedWindow();

    // Started again while the first program's window is up: that window stays above the runtime.
    std::filesystem::remove(stamp);
    display.Click(RunX, RunY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(stamp); }, std::chrono::seconds(20)))
        << "the program ran again";
    EXPECT_TRUE(TestSupport::WaitFor([&] { return ProgramAboveRuntime(2); }, std::chrono::seconds(20)))
        << "both programs' windows are above the runtime's; " << Windows();
    EXPECT_FALSE(IsRuntimeWindow(FocusedWindow())) << "focused: " << FocusedWindow();
    StopRuntime();
}

} // namespace DemoActivationProcess
