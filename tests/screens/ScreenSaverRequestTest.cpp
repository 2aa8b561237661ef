// The screen-saver request as the idle timers' commands reach it: it starts after its minutes,
// dims the light when asked and changes to the saver's screen; the next input restores the light.

#include "gui/GuiCommands.h"
#include "gui/IdleTimerWorker.h"
#include "platform/kit/CGUICommand.h"
#include "screens/ScreenChangeRequest.h"
#include "services/Backlight.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using SaverCommand = QueueCodes::IdleTimer;

uint32_t SaverCode(SaverCommand command)
{
    return static_cast<uint32_t>(command);
}

// A backlight that records levels.
class FakeBacklight : public KTN::Touch::Backlight {
public:
    bool SetLevel(uint8_t value) override { return (level = value), true; }
    bool SetDynamicLevel(uint8_t) override { return true; }
    bool GetLevel(uint8_t* value) override { return (*value = level), true; }
    bool EnterSaverLevel() override { return (level = 10), true; }
    bool RestoreLevel(uint8_t value) override { return (level = value), true; }
    bool SetLdv() override { return true; }
    bool On() override { return true; }
    bool Off() override { return true; }
    bool Notify() override { return false; }
    void ApplyLevel(uint8_t) override {}
    uint8_t level = 80;
};

// The screen manager's side of the saver, as the idle timers' commands reach it.
class SaverScreens : public GuiTest::RecordingScreens {
public:
    SaverScreens(FakeBacklight& light, bool dim) : request(&light, dim, [this](uint16_t id) { shown.push_back(id); }) {}
    bool StartScreenSaver() override { return request.Execute(); }
    bool EndScreenSaver() override { return request.Complete(); }
    ScreenChangeRequest request;
    std::vector<uint16_t> shown;
};

TEST(ScreenSaverTest, StartsAfterItsMinutesDimmedWhenAskedAndTheNextTouchRestoresTheLight)
{
    for (const bool dim : {true, false}) {
        SCOPED_TRACE(dim);
        FakeBacklight light;
        SaverScreens screens(light, dim);
        screens.request.SetTarget(7);
        IdleTimerWorker::Setup setup;
        setup.slots[1] = {[&] { ScreenSaverStartCommand::Post(screens); },
                          [&] { ScreenSaverEndCommand::Post(screens); }};
        IdleTimerWorker worker(std::move(setup));
        CGUICommandHandler& commands = CGUICommandHandler::GetInstance();
        commands.Clear();

        worker.Arm(2 * 60000, IdleTimerWorker::ScreenSaver); // the screen's header: 2 minutes
        worker.HandleCommand(SaverCode(SaverCommand::Arm));
        EXPECT_EQ(worker.NextWaitMs(), 120000u);
        worker.HandleCommand(SaverCode(SaverCommand::Timeout));
        commands.Process();
        EXPECT_TRUE(screens.request.IsStarted());
        EXPECT_EQ(light.level, dim ? 10 : 80);
        EXPECT_EQ(screens.shown, (std::vector<uint16_t>{7}));

        // The next touch restarts the timers; the saver's end restores the light.
        worker.RestartAll();
        worker.HandleCommand(SaverCode(SaverCommand::Restart));
        commands.Process();
        EXPECT_FALSE(screens.request.IsStarted());
        EXPECT_EQ(light.level, 80);
        EXPECT_EQ(worker.NextWaitMs(), 120000u);
        // Later input finds no saver running: nothing changes.
        light.level = 55;
        worker.RestartAll();
        worker.HandleCommand(SaverCode(SaverCommand::Restart));
        commands.Process();
        EXPECT_EQ(light.level, 55);
    }
}

} // namespace
