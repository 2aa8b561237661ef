// The user action log of the demo as the running runtime writes it on a virtual X display: a
// change a script makes names the script in the user column, no line names a value without a
// name, a value typed into an array element is logged under the array's name and the element's
// index, and the product the operator picks reaches the PLC's batch name as shown in every
// language.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace DemoLogLinesProcess {

constexpr int StartBatchX = 640, StartBatchY = 140; // Overview: runs the StartBatch script, opens Tanks
constexpr int MoreX = 75, MoreY = 270;              // Overview: to More
constexpr int OverviewTabX = 100, OverviewTabY = 445;
constexpr int SettingsTabX = 460, SettingsTabY = 445;
// More: the language buttons (the active one's face is blue) and Back.
constexpr int EnglishX = 130, GermanX = 330, LanguageY = 165, LanguageFaceY = 150;
constexpr int BackX = 690, BackY = 425;
// The Settings screen's product list: its second row ("Sugar").
constexpr int SugarRowX = 40, SugarRowY = 125;
// The active tab's or button's face.
constexpr Rgb ActiveFace{60, 90, 160};

// The fields of a line: time, user, category, then the line's text.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find('\t', start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return fields;
        }
        start = end + 1;
    }
}

class DemoLogLinesTest : public TestSupport::DemoInWindow {
protected:
    // The "<Tag Change>" lines of the tag, as their fields.
    std::vector<std::vector<std::string>> ChangesOf(const std::string& tag) const
    {
        std::vector<std::vector<std::string>> changes;
        for (const std::string& line : TestSupport::UserLogLines(project / "userlog")) {
            const std::vector<std::string> fields = Fields(line);
            if (fields.size() > 4 && fields[2] == "<Tag Change>" && fields[3] == tag) {
                changes.push_back(fields);
            }
        }
        return changes;
    }
};

TEST_F(DemoLogLinesTest, AScriptsChangesAreLoggedUnderTheUserAndNamelessValuesAreLeftOut)
{
    std::filesystem::remove_all(project / "userlog");
    ASSERT_TRUE(StartRuntime());
    // The button's script writes the batch's start time; the Tanks screen's script counts.
    display.Click(StartBatchX, StartBatchY);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return display.Shoot().At(OverviewTabX, OverviewTabY) != ActiveFace; },
                                     std::chrono::seconds(20)))
        << "Tanks shows";
    // The click's script runs in a frame step; the log is written out when the runtime ends.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    StopRuntime();

    const std::vector<std::string> lines = TestSupport::UserLogLines(project / "userlog");
    const std::string all = TestSupport::UserLogText(project / "userlog");
    // Nobody is logged in: the user column is empty, also for what a script wrote.
    for (const char* tag : {"Batch start time", "Tanks shown"}) {
        const auto changes = ChangesOf(tag);
        ASSERT_EQ(changes.size(), 1u) << tag << "\n" << all;
        EXPECT_EQ(changes[0][1], "") << all;
    }
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = Fields(line);
        EXPECT_FALSE(fields.size() > 3 && (fields[2] == "<Tag Change>" || fields[2] == "<Tag Log>") &&
                     fields[3].empty())
            << "a line without its value's name: " << line;
    }
}

// Overview to Trends (its temperature curve's frame shows), Trends to Arrays (the graph's ground
// shows), and the field of the recipe's second value there.
constexpr int TrendsX = 640, TrendsY = 260, TemperatureFrameX = 88, TemperatureFrameY = 203;
constexpr Rgb TemperatureShown{208, 64, 32};
constexpr int ArraysX = 695, ArraysY = 445, ArrayGroundX = 25, ArrayGroundY = 405;
constexpr Rgb ArrayGround{232, 232, 232};
constexpr int SecondValueX = 714, SecondValueY = 188;
// The numeric keyboard's 6, 0 and Enter, and a point of its Enter key's face.
constexpr int KeySixX = 440, KeySixY = 255, KeyZeroX = 360, KeyZeroY = 367, KeyEnterX = 520, KeyEnterY = 367;
constexpr int KeyboardMarkX = 540, KeyboardMarkY = 380;
constexpr Rgb EnterKey{60, 160, 80};

TEST_F(DemoLogLinesTest, AValueTypedIntoAnArrayElementIsLoggedUnderTheArraysNameAndIndex)
{
    std::filesystem::remove_all(project / "userlog");
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(TrendsX, TrendsY, TemperatureFrameX, TemperatureFrameY, TemperatureShown, shot)) << "Trends";
    ASSERT_TRUE(ClickUntil(ArraysX, ArraysY, ArrayGroundX, ArrayGroundY, ArrayGround, shot)) << "Arrays";
    // The keys are touched once the keyboard shows; the log is written out when the runtime ends,
    // after the keyboard took the value and closed.
    ASSERT_TRUE(ClickUntil(SecondValueX, SecondValueY, KeyboardMarkX, KeyboardMarkY, EnterKey, shot));
    for (const auto& [x, y] : {std::pair{KeySixX, KeySixY}, std::pair{KeyZeroX, KeyZeroY}, std::pair{KeyEnterX, KeyEnterY}}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        display.Click(x, y);
    }
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        shot = display.Shoot();
        return !shot.Empty() && !(shot.At(KeyboardMarkX, KeyboardMarkY) == EnterKey);
    })) << "the keyboard stays open";
    StopRuntime();

    const auto changes = ChangesOf("Recipe values[1]");
    ASSERT_EQ(changes.size(), 1u) << TestSupport::UserLogText(project / "userlog");
    EXPECT_EQ(changes[0][4], "0");
    EXPECT_EQ(changes[0][5], "60");
}

// The batch name the PLC gets does not depend on the panel's language.
TEST_F(DemoLogLinesTest, APickedProductReachesTheBatchNameAsShownInEveryLanguage)
{
    std::filesystem::remove_all(project / "userlog");
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(MoreX, MoreY, EnglishX, LanguageFaceY, ActiveFace, shot)) << "More, in English";
    ASSERT_TRUE(ClickUntil(GermanX, LanguageY, GermanX, LanguageFaceY, ActiveFace, shot)) << "German";
    ASSERT_TRUE(ClickUntil(BackX, BackY, OverviewTabX, OverviewTabY, ActiveFace, shot)) << "Overview";
    ASSERT_TRUE(ClickUntil(SettingsTabX, SettingsTabY, SettingsTabX, SettingsTabY - 15, ActiveFace, shot))
        << "Settings";
    ASSERT_TRUE(ClickUntil(SugarRowX, SugarRowY, SugarRowX + 40, SugarRowY, Rgb{20, 20, 20}, shot))
        << "the product list selects Sugar";
    // The log is written out when the runtime ends.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    StopRuntime();

    const auto changes = ChangesOf("Batch name");
    ASSERT_FALSE(changes.empty()) << TestSupport::UserLogText(project / "userlog");
    EXPECT_EQ(changes.back()[5], "Sugar") << TestSupport::UserLogText(project / "userlog");
}

} // namespace DemoLogLinesProcess
