// The demo's user "operator" logs in with a password of small letters, capitals and digits, as
// scripts/run-demo.sh makes it, typed on the panel's own text keyboard through the running
// runtime on a virtual X display: the name and the password go in key by key, the shift key
// switching between small letters and capitals, and "Login" shows the user. In German the
// keyboard has its umlauts, and a password with one works the same way; a login without a name
// is refused with the German text of its system message.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace DemoPanelLoginProcess {

constexpr Rgb White{255, 255, 255};
constexpr Rgb LanguageButton{215, 215, 215};
// The shift key's face: pressed while the keyboard shows capitals.
constexpr Rgb ShiftOff{210, 210, 215};
constexpr Rgb ShiftOn{60, 90, 160};
using Point = std::pair<int, int>;
constexpr Point UsersButton{162, 270};  // Overview
constexpr Point MoreButton{75, 270};    // Overview
constexpr Point GermanButton{330, 150}; // More
constexpr Point MoreBack{690, 425};
// A point of the band that shows an error message.
constexpr Point ErrorBand{30, 240};
constexpr Rgb ErrorColour{255, 0, 0};
// Overview's own key in the bottom row, which shows the screen that is current.
constexpr Point OverviewKey{60, 445};
constexpr Rgb CurrentScreenKey{60, 90, 160};
constexpr Point NameField{350, 107}; // Users: white while the screen shows
constexpr Point PasswordField{350, 157};
constexpr Point LoginButton{580, 115};
// The "Logged in" field: white while nobody is logged in.
constexpr int LoggedInLeft = 250, LoggedInRight = 450, LoggedInTop = 228, LoggedInBottom = 248;

// A layout of the text keyboard as it lies centred on the 800 x 480 window: its rows of small
// letters (UTF-8) with their left edges inside the keyboard, its width and its Enter key's width.
struct Keyboard {
    std::vector<std::pair<std::string, int>> rows;
    int width = 0;
    int enterWidth = 0;

    int Left() const { return (800 - width) / 2; }
    static int Top() { return (480 - 348) / 2; }
    // Keys are 54 x 48 at a pitch of 60 across and 54 down, the first row 70 px from the top.
    Point Key(int row, int column) const
    {
        return {Left() + rows[static_cast<std::size_t>(row)].second + 60 * column + 27, Top() + 70 + 54 * row + 24};
    }
    // The shift key begins the last row of letters, 12 px in.
    Point Shift() const { return {Left() + 12 + 27, Key(3, 0).second}; }
    Point Enter() const { return {Left() + width - 12 - enterWidth / 2, Top() + 310}; }
    // The key of a character (a small letter, a digit or an umlaut).
    Point Of(const std::string& character) const
    {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            int column = 0;
            const std::string& keys = rows[row].first;
            for (std::size_t at = 0; at < keys.size(); ++column) {
                const std::size_t length = (static_cast<unsigned char>(keys[at]) & 0xE0) == 0xC0 ? 2 : 1;
                if (keys.compare(at, length, character) == 0) {
                    return Key(static_cast<int>(row), column);
                }
                at += length;
            }
        }
        ADD_FAILURE() << "no key for " << character;
        return {0, 0};
    }
};

const Keyboard English{{{"1234567890", 12}, {"qwertyuiop", 12}, {"asdfghjkl", 42}, {"zxcvbnm-.", 72}}, 620, 104};
const Keyboard German{{{"1234567890\xC3\x9F", 12},
                       {"qwertzuiop\xC3\xBC", 12},
                       {"asdfghjkl\xC3\xB6\xC3\xA4", 42},
                       {"yxcvbnm-.", 72}},
                      710,
                      120};

bool LoggedIn(const TestSupport::ScreenShot& shot)
{
    return shot.HasDarkPixel(LoggedInLeft, LoggedInTop, LoggedInRight, LoggedInBottom);
}

class DemoPanelLoginTest : public TestSupport::DemoInWindow {
protected:
    // Makes the user "operator" with the password, as scripts/run-demo.sh does.
    void MakeOperator(const std::string& password)
    {
        std::ofstream(dir / "password") << password << "\n";
        std::ofstream(dir / "texts") << "k3J9vQ2mX7pL4wZ8\nR5tY1uN6bH0cV2eG\n";
        const std::filesystem::path maker = BuiltDemo().parent_path() / "make_demo_users";
        ASSERT_TRUE(TestSupport::RunAndRead(
            {maker.string(), project.string(), (dir / "password").string(), (dir / "texts").string()}));
    }

    void SwitchToGerman()
    {
        ASSERT_TRUE(ClickUntil(MoreButton.first, MoreButton.second, GermanButton.first, GermanButton.second,
                               LanguageButton, shot));
        Click(GermanButton);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(ClickUntil(MoreBack.first, MoreBack.second, OverviewKey.first, OverviewKey.second,
                               CurrentScreenKey, shot));
    }

    void Click(Point at)
    {
        display.Click(at.first, at.second);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    // Opens the field's keyboard, types the text key by key (a capital with the shift key, which
    // stays down until a small letter follows, also into the next opening) and accepts it.
    void Type(const Keyboard& keyboard, Point field, const std::string& text)
    {
        const Point shift = keyboard.Shift();
        const auto shiftShown = [&] {
            shot = display.Shoot();
            const Rgb face = shot.At(shift.first, shift.second);
            return face == ShiftOff || face == ShiftOn;
        };
        Click(field);
        ASSERT_TRUE(TestSupport::WaitFor(shiftShown, std::chrono::seconds(15))) << "the text keyboard opens";
        bool capitals = shot.At(shift.first, shift.second) == ShiftOn;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t length = (static_cast<unsigned char>(text[at]) & 0xE0) == 0xC0 ? 2 : 1;
            std::string character = text.substr(at, length);
            at += length;
            const bool capital = length == 1 && character[0] >= 'A' && character[0] <= 'Z';
            if (capital) {
                character[0] = static_cast<char>(character[0] - 'A' + 'a');
            }
            if (capital != capitals) {
                // One click: a second would switch back. The pressed key looks like the capitals
                // layout's shift key for a moment, so the look must last.
                Click(shift);
                const Rgb wanted = capital ? ShiftOn : ShiftOff;
                ASSERT_TRUE(TestSupport::WaitForPixel(display, shift.first, shift.second, wanted, shot));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ASSERT_TRUE(TestSupport::WaitForPixel(display, shift.first, shift.second, wanted, shot))
                    << "the shift key switches the layout";
                capitals = capital;
            }
            Click(keyboard.Of(character));
        }
        Click(keyboard.Enter());
        ASSERT_TRUE(TestSupport::WaitForPixel(display, NameField.first, NameField.second, White, shot))
            << "the keyboard closed";
    }
};

// The "Group" field below "Logged in", and a point of the "Reset counters" key, which the group
// Operators enables.
constexpr int GroupLeft = 250, GroupRight = 450, GroupTop = 272, GroupBottom = 290;
constexpr Point ResetKey{520, 290};
constexpr Rgb ResetEnabled{220, 225, 235};

TEST_F(DemoPanelLoginTest, TheOperatorLogsInWithThePasswordTypedOnThePanelsKeys)
{
    const struct {
        const char* language;
        const char* password;
    } cases[] = {{"English", "Rm4kTz8WqPx2"}, {"German", "Gr\xC3\xBCn8Xy5Qa"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const bool german = std::string(c.language) == "German";
        MakeOperator(c.password);
        ASSERT_TRUE(StartRuntime());
        if (german) {
            SwitchToGerman();
        }
        ASSERT_TRUE(ClickUntil(UsersButton.first, UsersButton.second, NameField.first, NameField.second, White, shot))
            << vrn->Stderr();
        ASSERT_FALSE(LoggedIn(shot)) << "nobody is logged in yet";
        const Keyboard& keyboard = german ? German : English;
        Type(keyboard, NameField, "operator");
        Type(keyboard, PasswordField, c.password);
        display.Click(LoginButton.first, LoginButton.second);
        // A refusal's band lies over the "Logged in" field with dark text of its own: what shows the
        // login is the key only the group Operators may use, the group's name and the log's line.
        EXPECT_TRUE(WaitForPixel(display, ResetKey.first, ResetKey.second, ResetEnabled, shot)) << vrn->Stderr();
        EXPECT_TRUE(shot.HasDarkPixel(GroupLeft, GroupTop, GroupRight, GroupBottom)) << "the group is shown";
        StopRuntime();
        const std::string log = TestSupport::UserLogText(project / "userlog");
        EXPECT_NE(log.find("<User Login>\t\toperator"), std::string::npos) << log;
        // The next case starts from the data the demo ships, not from this one's users and state.
        std::filesystem::remove_all(project / "data");
        std::filesystem::copy(BuiltDemo() / "data", project / "data", std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(project / "userlog");
    }
}

TEST_F(DemoPanelLoginTest, TheLoggedInUsersGroupIsShown)
{
    MakeOperator("opsecret");
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(UsersButton.first, UsersButton.second, NameField.first, NameField.second, White, shot))
        << vrn->Stderr();
    ASSERT_FALSE(shot.HasDarkPixel(GroupLeft, GroupTop, GroupRight, GroupBottom)) << "no group before a login";
    Type(English, NameField, "operator");
    Type(English, PasswordField, "opsecret");
    display.Click(LoginButton.first, LoginButton.second);
    ASSERT_TRUE(WaitForPixel(display, ResetKey.first, ResetKey.second, ResetEnabled, shot)) << "the login went through";
    EXPECT_TRUE(shot.HasDarkPixel(GroupLeft, GroupTop, GroupRight, GroupBottom)) << "the group \"Operators\" is shown";
}

TEST_F(DemoPanelLoginTest, AGermanPanelReportsALoginWithoutANameInGerman)
{
    MakeOperator("Rm4kTz8WqPx2");
    ASSERT_TRUE(StartRuntime());
    SwitchToGerman();
    ASSERT_TRUE(ClickUntil(UsersButton.first, UsersButton.second, NameField.first, NameField.second, White, shot))
        << vrn->Stderr();
    // The refusal's band, then its line in the user action log, which takes the system messages.
    ASSERT_TRUE(ClickUntil(LoginButton.first, LoginButton.second, ErrorBand.first, ErrorBand.second, ErrorColour, shot))
        << vrn->Stderr();
    StopRuntime();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    EXPECT_NE(log.find("Benutzername ist leer"), std::string::npos) << log;
    EXPECT_EQ(log.find("Username"), std::string::npos) << log;
}

} // namespace DemoPanelLoginProcess
