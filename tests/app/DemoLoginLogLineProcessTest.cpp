// A login on the demo's Users screen, through the running runtime: the password typed into its tag
// is one masked "<Tag Change>" line of the user action log; the login that reads and clears the
// tag adds none of its own.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace DemoLoginLogLineProcess {

using TestSupport::Rgb;

struct Spot {
    int x, y;
};
constexpr Rgb White{255, 255, 255};
constexpr Rgb ErrorColour{255, 0, 0};
constexpr Spot UsersButton{162, 270}; // Overview
constexpr Spot NameField{350, 107};
constexpr Spot NameFieldEdge{250, 107}; // white, beside the name, while no keyboard covers it
constexpr Spot PasswordField{350, 157};
constexpr Spot LoginButton{580, 115};
// The text keyboard, centred: its shift key (either face) and its Enter key.
constexpr Spot ShiftKey{129, 322}, EnterKey{646, 376};
constexpr Rgb ShiftOff{210, 210, 215}, ShiftOn{60, 90, 160};
// A point of the band of an error message, across the window's middle.
constexpr Spot ErrorBand{30, 240};

std::size_t CountWith(const std::vector<std::string>& lines, const std::string& part)
{
    std::size_t count = 0;
    for (const std::string& line : lines) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

class DemoLoginLogLineTest : public TestSupport::DemoInWindow {
protected:
    // Opens the field's text keyboard, types the text on the keyboard of the display and accepts.
    void Enter(Spot field, const std::string& text)
    {
        const auto keyboardShown = [&] {
            shot = display.Shoot();
            const Rgb face = shot.At(ShiftKey.x, ShiftKey.y);
            return face == ShiftOff || face == ShiftOn;
        };
        // A touch while the screen change still holds input back is dropped: touched again.
        for (int attempt = 0; attempt < 3 && !keyboardShown(); ++attempt) {
            display.Click(field.x, field.y);
            TestSupport::WaitFor(keyboardShown, std::chrono::seconds(10));
        }
        ASSERT_TRUE(keyboardShown()) << "the text keyboard opens";
        TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "type", "--delay", "50", text});
        display.Click(EnterKey.x, EnterKey.y);
        ASSERT_TRUE(TestSupport::WaitForPixel(display, NameFieldEdge.x, NameFieldEdge.y, White, shot))
            << "the keyboard closed";
    }
};

TEST_F(DemoLoginLogLineTest, OneLoginWritesOnePasswordLine)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(UsersButton.x, UsersButton.y, NameFieldEdge.x, NameFieldEdge.y, White, shot))
        << vrn->Stderr();
    Enter(NameField, "nobody");
    Enter(PasswordField, "abcdef");
    display.Click(LoginButton.x, LoginButton.y);
    // The demo has no user "nobody": the login is refused with a message once it has read the tags.
    ASSERT_TRUE(TestSupport::WaitForPixel(display, ErrorBand.x, ErrorBand.y, ErrorColour, shot));
    StopRuntime();

    const std::vector<std::string> lines = TestSupport::UserLogLines(project / "userlog");
    EXPECT_EQ(CountWith(lines, "<Tag Change>\tLogin password\t"), 1u);
    EXPECT_EQ(CountWith(lines, "abcdef"), 0u) << "the password itself is never written";
}

} // namespace DemoLoginLogLineProcess
