// The language change command: the switch, the reload of the current screen after a switch that
// happened, and its "Event" line.

#include "gui/GuiCommands.h"
#include "platform/logger/LogCapture.h"
#include "platform/logger/Logger.h"
#include "utility/Logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace LogLevel = lq::Logger::Log;

// Counts reloads only; everything else stays with the null screen manager.
struct LanguageScreens : GuiScreenManagerNull {
    void ReloadCurrentScreen() override { ++reloads; }
    int reloads = 0;
};

class LanguageChangeCommandTest : public testing::Test {
protected:
    LanguageChangeCommandTest()
    {
        lq::Logger::Filter::ClearForTest();
        SetLogOutput("VrnDebug.log");
        SetLogReportingLevel(LogLevel::Test);
        // The capture exists before this body runs, so lines logged during the set-up are dropped
        // here.
        capture.Clear();
    }
    // Filter and log output are shared beyond this fixture and are reset for the next test.
    ~LanguageChangeCommandTest() override
    {
        CloseLogOutput();
        lq::Logger::Filter::ClearForTest();
    }

    // Runs one command; the switch answers `switches` and records its arguments.
    void Run(uint8_t language, bool switches, LanguageChangeCommand::UserLanguage user = {})
    {
        auto* command = new LanguageChangeCommand(
            screens,
            [this, switches](uint8_t l, bool userLanguage) {
                calls.emplace_back(l, userLanguage);
                return switches;
            },
            language, true, std::move(user));
        // The command is counted by reference: the one taken here keeps it alive during Do(), and
        // after Release() it must not be touched.
        command->AddRef();
        command->Do();
        command->Release();
    }

    std::vector<std::string> EventLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : capture.Lines()) {
            const auto at = line.find("<LanguageChanged>");
            if (at != std::string::npos) {
                // Cuts off whatever the logger puts before the tag but keeps the line end, hence
                // the "\n" in the expected texts.
                lines.push_back(line.substr(at));
            }
        }
        return lines;
    }

    lq::Logger::LogCapture capture;
    LanguageScreens screens;
    std::vector<std::pair<uint8_t, bool>> calls;
};

// Without a user-language callback the switch gets false as its second argument.
TEST_F(LanguageChangeCommandTest, SwitchReloadsTheScreenAndWritesTheEventLine)
{
    Run(3, true);
    EXPECT_EQ(calls, (std::vector<std::pair<uint8_t, bool>>{{3, false}}));
    EXPECT_EQ(screens.reloads, 1);
    EXPECT_EQ(EventLines(), std::vector<std::string>{"<LanguageChanged> 3\n"});
}

TEST_F(LanguageChangeCommandTest, RefusedSwitchKeepsTheScreenButStillWritesTheLine)
{
    // The switch answers false, so the reload count stays at 0.
    Run(12, false);
    EXPECT_EQ(screens.reloads, 0);
    EXPECT_EQ(EventLines(), std::vector<std::string>{"<LanguageChanged> 12\n"});
}

TEST_F(LanguageChangeCommandTest, UserLanguageIsSwitchedAsTheUsers)
{
    // The callback's true is what arrives as the switch's second argument.
    Run(2, true, [](uint8_t) { return true; });
    EXPECT_EQ(calls, (std::vector<std::pair<uint8_t, bool>>{{2, true}}));
}

} // namespace
