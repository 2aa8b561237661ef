// The system, time and display functions: clock settings, the backlight, the touch lock, the
// PLC clock, screens and dialogs, and ending or restarting the runtime.

#include "RegistryFixture.h"

#include "communication/ControlStatusService.h"
#include "shell/ShutdownCommand.h"
#include "shell/Configuration.h"
#include "shell/ShutdownManager.h"
#include "tags/NumericValue.h"

namespace {

using SfTest::Journal;

// Runs the clock, backlight, touch lock, PLC clock, dialog and shutdown functions through the
// registry. Evidence is gathered in the fixture's journal, in the message list, in the count of
// configuration writes and in the backlight's system value. The constructor fills the tag registry
// and sets the pointers before Build(). It also replaces the body of ShutdownCommand, so that
// ending the runtime becomes a journal entry, and since log events go to the same journal, their
// order can be checked. The destructor takes the process-wide changes back.
class SystemFunctionsTest : public SfTest::RegistryFixture {
protected:
    SystemFunctionsTest()
    {
        TagRegistry& tags = TagRegistry::Instance();
        // The bucket spans 0x1000000 to 0x100001F, which covers both switch tags set below.
        tags.AppendBucket(0x1000000, 0x20);
        tags.SetValue(0x1000010, TagRegistry::ValueWord::Owned(MakeNumericValueBool(false)));
        tags.SetValue(0x1000011, TagRegistry::ValueWord::Owned(MakeNumericValueBool(false)));
        // One id only: 500 has a value and 501 has none, which the dynamic backlight level relies
        // on.
        tags.AppendBucket(500, 1);
        tags.SetValue(500, TagRegistry::ValueWord::Owned(MakeNumericValueU32(0)));
        configuration = &config;
        controlStatus = &plcClocks;
        backlightLevel = level.get();
        // The lambda captures this, so the old body is kept and must be put back before the
        // fixture is gone.
        previousBody = ShutdownCommand::SetBody([this] { journal.push_back("ShutdownCommand"); });
        Build();
    }
    ~SystemFunctionsTest() override
    {
        ShutdownCommand::SetBody(previousBody);
        // The reboot request is kept in this shared object; destroying it lets the next test start
        // without one.
        KTN::Core::ShutdownManager::Destroy();
    }

    // The pointer from Find is used unchecked, so the id must be one the constructor gave a value.
    static TagValue& Tag(std::uint32_t id) { return *TagRegistry::Instance().Find(id); }

    // Declared before config, whose store counts into it: it is initialised first and outlives the
    // store.
    int writes = 0;
    Configuration config{ConfigurationSource{}, std::make_unique<SfTest::MemoryAppState>(writes)};
    Tag::CS::ServiceVRN plcClocks; // no communication has a PLC clock
    std::unique_ptr<NumericValue<std::uint8_t>> level = MakeNumericValueU8(50);
    ShutdownCommand::Body previousBody;
};

TEST_F(SystemFunctionsTest, SummerTimeFollowsTheSwitchRuleAndLogsEachChangeOnce)
{
    EXPECT_EQ(Run(0x0066), 1); // a button toggles: off -> on
    EXPECT_TRUE(Tag(0x1000010).AsBool());
    EXPECT_TRUE(config.GetSummerTime());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(journal, Journal{"Log:Switch Summer/Winter Time"});

    // A script's parameter 1 asks for on, which is already the state. Both counters stay at 1, so
    // only a real change is written and logged.
    EXPECT_EQ(Run(0x0066, {}, SF::ModeScript, 1), 1); // already on: nothing written or logged
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(journal.size(), 1u);

    // The arguments are zero, which means off. This is a change again, so a second log entry
    // follows.
    EXPECT_EQ(registry->ExecuteFromPlc(0x0066, {}, {}, 0, {}), 1); // the PLC switches it off
    EXPECT_FALSE(Tag(0x1000010).AsBool());
    EXPECT_FALSE(config.GetSummerTime());
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(SystemFunctionsTest, TwelveHourClockIsStoredButNotLogged)
{
    // 7 counts as on just as 1 does. The operator's press after it toggles back to off, which
    // makes one write for each change, two in all.
    Run(0x0065, {}, SF::ModeScript, 7);
    EXPECT_TRUE(Tag(0x1000011).AsBool());
    EXPECT_TRUE(config.Get12HourClock());
    Run(0x0065);
    EXPECT_FALSE(config.Get12HourClock());
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SystemFunctionsTest, BacklightLevels)
{
    // 0x0080-0x0083 set system value 25 whatever their arguments.
    Run(0x0081, SF::Argument::FromValue(9, 3));
    // The system value began at 50 and becomes 80 and then 40; the argument 3 has no influence.
    EXPECT_EQ(level->AsUInt32(), 80u);
    Run(0x0083);
    EXPECT_EQ(level->AsUInt32(), 40u);

    // The static level takes the low byte of argument 1; above 100 the current level stays.
    Run(0x007E, SF::Argument::FromValue(25, 0x0132)); // low byte 0x32 = 50
    // 150 is above 100, so the journal shows SetLevel(70). The 70 is what the backlight itself
    // reports, for the system value is 40 at this point.
    Run(0x007E, SF::Argument::FromValue(9, 150));
    // 0 is inside the range and is passed on, not taken for a missing value.
    Run(0x007E, SF::Argument::FromValue(9, 0));
    // The dynamic level comes from the tag whose id is argument 1.
    Tag(500).SetFromUInt32(30);
    Run(0x007F, SF::Argument::FromValue(9, 500));
    // 101 is the first value above the range, so the current 70 is used again.
    Tag(500).SetFromUInt32(101);
    Run(0x007F, SF::Argument::FromValue(9, 500));
    // Tag 501 has no value; this ends in the same fallback to 70.
    Run(0x007F, SF::Argument::FromValue(9, 501));
    Run(0x0085);
    Run(0x0086);
    EXPECT_EQ(journal, (Journal{"SetLevel(50)", "SetLevel(70)", "SetLevel(0)", "SetDynamicLevel(30)",
                                "SetDynamicLevel(70)", "SetDynamicLevel(70)", "Off", "SetLdv"}));
}

TEST_F(SystemFunctionsTest, BacklightWithoutAReadableLevelKeepsItsLevel)
{
    // Without a current level there is nothing to fall back on, so a level out of range and a
    // missing tag both set nothing.
    backlight.level.reset();
    registry->ExecuteFromPlc(0x007E, SF::Argument::FromValue(9, 150), {}, 0, {});
    registry->ExecuteFromPlc(0x007F, SF::Argument::FromValue(9, 501), {}, 0, {});
    EXPECT_TRUE(journal.empty());
}

TEST_F(SystemFunctionsTest, TouchLockLocksTheTouchscreen)
{
    Run(0x0067);
    EXPECT_EQ(touchscreen.locks, 1);
}

TEST_F(SystemFunctionsTest, PlcClockFailuresNameTheCommunication)
{
    // The service knows no PLC clock, so both directions fail. The failure shows only in the
    // message; the answer is still 1.
    EXPECT_EQ(Run(0x0097, SF::Argument::FromValue(9, 3)), 1);
    EXPECT_EQ(Run(0x0096, SF::Argument::FromValue(9, 0x0102)), 1); // the low byte: communication 2
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{
                                    "Unable to write local DateTime to PLC with communication number 3",
                                    "Unable to read DateTime from PLC with communication number 2 or setting the "
                                    "local clock failed",
                                }));
    EXPECT_EQ(messages.Messages()[0].id, 1u);
}

TEST_F(SystemFunctionsTest, DialogsAndTheHelpScreenCloseInTheNextFrameStep)
{
    Run(0x00DA);
    Run(0x00DB);
    Run(0xFFFE);
    // Nothing may happen during the calls themselves. The posted commands run later, in the order
    // in which they were given.
    EXPECT_TRUE(journal.empty());
    RunPostedCommands();
    EXPECT_EQ(journal, (Journal{"CloseTopDialog", "CloseAllPopups", "CloseHelp"}));
}

TEST_F(SystemFunctionsTest, PreviousScreenPassesTheLowByteAsScreenChangeFlags)
{
    // Of 0x1203 only the low byte 0x03 is passed on; the 0x12 above it is dropped.
    Run(0x0020, SF::Argument::FromValue(25, 0x1203));
    EXPECT_EQ(journal, Journal{"PostPreviousScreen(3)"});
}

TEST_F(SystemFunctionsTest, DateTimeFieldsAndTheBeepDoNothing)
{
    const std::uint32_t before = level->AsUInt32();
    // Each of these ids is accepted with answer 1 but leaves no journal entry, and the backlight's
    // system value stays as it was.
    for (const std::uint16_t id :
         std::initializer_list<std::uint16_t>{0x0090, 0x0092, 0x0095, 0x0098, 0x009D, 0x00B4, 0x00A5}) {
        EXPECT_EQ(Run(id, SF::Argument::FromValue(9, 5)), 1);
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(level->AsUInt32(), before);
}

TEST_F(SystemFunctionsTest, ShutDownAndRebootLogTheirEventFirst)
{
    // The log entry has to come first, since the command after it ends the runtime.
    Run(0x0064);
    EXPECT_EQ(journal, (Journal{"Log:Shut Down", "ShutdownCommand"}));
    EXPECT_FALSE(KTN::Core::ShutdownManager::Instance().IsRebootRequested());
    journal.clear();
    // The same command runs for a reboot; only the log text and the request flag in
    // ShutdownManager tell the two apart.
    Run(0x0063);
    EXPECT_EQ(journal, (Journal{"Log:Boot System", "ShutdownCommand"}));
    EXPECT_TRUE(KTN::Core::ShutdownManager::Instance().IsRebootRequested());
}

TEST_F(SystemFunctionsTest, RestartWithoutTheCoordinatorIsReportedAndTheRuntimeRunsOn)
{
    Run(0x0062, SF::Argument::FromText(0, "after.sh"));
    // No ShutdownCommand entry follows the log entry, so the runtime was not ended.
    EXPECT_EQ(journal, Journal{"Log:Restart Runtime"});
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].id, 2u);
    // The script name from the argument must not stay behind after the failed restart, where a
    // later shutdown could pick it up.
    EXPECT_TRUE(KTN::Core::ShutdownManager::Instance().GetCustomCommand().empty());
}

} // namespace
