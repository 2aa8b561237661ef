// The demo's tank-level alarm names the level with its unit once, in English and in German, as the
// exported history and the user action log show it (the alarm list takes the same text from the
// alarm service).

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace DemoAlarmUnitProcess {

using TestSupport::Rgb;

constexpr Rgb LampOff{120, 200, 120}, LampOn{220, 30, 30};
constexpr Rgb SwitchOn{190, 40, 40}, SwitchOff{210, 210, 210};
constexpr Rgb ActiveKey{60, 90, 160};
constexpr int AlarmsButtonX = 640, AlarmsButtonY = 380;
constexpr int LevelSwitchX = 170, LevelSwitchY = 115, SwitchPixelX = 60, SwitchPixelY = 100;
constexpr int LampX = 380, LampY = 100;
constexpr int AcknowledgeX = 460, AcknowledgeY = 185, ExportX = 670, ExportY = 185;
constexpr int AlarmsBackX = 730, AlarmsBackY = 450;
constexpr int MoreButtonX = 77, MoreButtonY = 270, MoreMarkX = 100, MoreMarkY = 165;
constexpr int GermanButtonX = 330, GermanButtonY = 165, MoreBackX = 710, MoreBackY = 445;
constexpr int OverviewMarkX = 100, OverviewMarkY = 445;

// The lines of the text that hold the part, each from the part on.
std::vector<std::string> Mentions(const std::string& text, const std::string& part)
{
    std::vector<std::string> found;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        found.push_back(text.substr(at, text.find_first_of("\r\n", at) - at));
    }
    return found;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class DemoAlarmUnitTest : public TestSupport::DemoInWindow {
protected:
    bool Lamp(Rgb colour) { return TestSupport::WaitForPixel(display, LampX, LampY, colour, shot); }
    // From Overview: the alarm raised, gone and acknowledged, then the history exported.
    std::string RaiseAndExport()
    {
        EXPECT_TRUE(ClickUntil(AlarmsButtonX, AlarmsButtonY, LampX, LampY, LampOff, shot));
        // The first touch on the screen is repeated if the screen change still held input back.
        EXPECT_TRUE(ClickUntil(LevelSwitchX, LevelSwitchY, SwitchPixelX, SwitchPixelY, SwitchOn, shot));
        EXPECT_TRUE(Lamp(LampOn));
        display.Click(LevelSwitchX, LevelSwitchY);
        EXPECT_TRUE(TestSupport::WaitForPixel(display, SwitchPixelX, SwitchPixelY, SwitchOff, shot));
        display.Click(AcknowledgeX, AcknowledgeY);
        EXPECT_TRUE(Lamp(LampOff));
        const std::filesystem::path file = project / "data" / "hist.csv";
        std::filesystem::remove(file);
        display.Click(ExportX, ExportY);
        EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(file); }));
        std::string text;
        TestSupport::WaitFor([&] {
            text = TestSupport::ReadFile(file);
            return !text.empty();
        });
        return text;
    }
};

TEST_F(DemoAlarmUnitTest, TheTankLevelAlarmSaysItsUnitOnceInBothLanguages)
{
    ASSERT_TRUE(StartRuntime());
    const std::string english = RaiseAndExport();
    const std::vector<std::string> englishTexts = Mentions(english, "Tank level alarm: level at ");
    ASSERT_FALSE(englishTexts.empty()) << english;
    for (const std::string& text : englishTexts) {
        EXPECT_EQ(Count(text, "%"), 1u) << text;
        EXPECT_EQ(text.back(), '%') << text;
    }

    ASSERT_TRUE(ClickUntil(AlarmsBackX, AlarmsBackY, OverviewMarkX, OverviewMarkY, ActiveKey, shot));
    ASSERT_TRUE(ClickUntil(MoreButtonX, MoreButtonY, MoreMarkX, MoreMarkY, ActiveKey, shot));
    ASSERT_TRUE(ClickUntil(GermanButtonX, GermanButtonY, GermanButtonX, GermanButtonY, ActiveKey, shot));
    ASSERT_TRUE(ClickUntil(MoreBackX, MoreBackY, OverviewMarkX, OverviewMarkY, ActiveKey, shot));
    const std::string german = RaiseAndExport();
    const std::vector<std::string> germanTexts = Mentions(german, "F\xC3\xBCllstand bei ");
    ASSERT_FALSE(germanTexts.empty()) << german;
    for (const std::string& text : germanTexts) {
        EXPECT_EQ(Count(text, "%"), 1u) << text;
        EXPECT_EQ(text.back(), '%') << text;
    }

    StopRuntime();
    const std::string log = TestSupport::UserLogText(project / "userlog");
    const std::vector<std::string> logged = Mentions(log, "level at ");
    const std::vector<std::string> loggedGerman = Mentions(log, "F\xC3\xBCllstand bei ");
    EXPECT_FALSE(logged.empty()) << log;
    EXPECT_FALSE(loggedGerman.empty()) << log;
    for (const std::vector<std::string>* lines : {&logged, &loggedGerman}) {
        for (const std::string& text : *lines) {
            EXPECT_EQ(Count(text, "%"), 1u) << text;
        }
    }
}

} // namespace DemoAlarmUnitProcess
