// Which changes reach the user action log, and with which texts.

#include "TagTestSupport.h"

#include "tags/UserLoggerRecording.h"
#include "tags/DurationTagValue.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"

#include <gtest/gtest.h>

namespace {

// Differs from a plain int32 value in the IsSystemValue answer alone, so a missing log line can be
// put down to that.
class SystemLikeValue : public NumericValue<std::int32_t> {
public:
    SystemLikeValue() : NumericValue<std::int32_t>(0) {}
    bool IsSystemValue() const override { return true; }
};

// GoogleTest builds a new fixture for each test, so log.lines holds just the changes of the
// running test.
class ValueChangeLog : public ::testing::Test {
protected:
    UserLoggerRecording log;
};

TEST_F(ValueChangeLog, AChangedLoggedTagWritesOneLineWithOldAndNewText)
{
    NumericValue<std::int16_t> value(5);
    ASSERT_TRUE(value.SetFromInt16(7));
    // Fatal on purpose: with an empty vector the index below would be out of range.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].oldText, "5");
    EXPECT_EQ(log.lines[0].newText, "7");
}

// Each block takes away one condition for logging. The stores other than the refused one must
// report success, so the empty log at the end can't come from stores that failed.
TEST_F(ValueChangeLog, NoLineForUnchangedRefusedCloneLocalOrSystemValues)
{
    NumericValue<std::int16_t> unchanged(7);
    EXPECT_TRUE(unchanged.SetFromInt16(7));

    NumericValue<std::int16_t> refused(1);
    refused.SetMaximum(10);
    refused.SetLimitCheck(true);
    // 11 lies above the maximum of 10, and the limit check is switched on, so the store is
    // refused.
    EXPECT_FALSE(refused.SetFromInt16(11));

    auto clone = NumericValue<std::int16_t>(1).Clone();
    EXPECT_TRUE(clone->SetFromInt16(2));

    auto local = MakeNumericValueS16(1);
    EXPECT_TRUE(local->SetFromInt16(2));

    SystemLikeValue system;
    EXPECT_TRUE(system.SetFromInt32(3));

    NumericValue<std::int16_t> notLogged(1);
    notLogged.SetFlag4(false);
    EXPECT_TRUE(notLogged.SetFromInt16(2));

    auto localText = CreateLocalStringValue(255, DataModel::StrEncoding::Utf8);
    EXPECT_TRUE(localText->SetText("x"));

    EXPECT_TRUE(log.lines.empty());
}

// The three silent stores end with a reset to the initial 1. The step by 10 then logs "1" to "11",
// which also proves that the reset took effect.
TEST_F(ValueChangeLog, RawStoresAreNeverLoggedButSteppingIs)
{
    NumericValue<std::int32_t> value(1);
    value.SetRawValue(2);
    value.SetFromBool(false);
    value.ResetToInitialValue();
    EXPECT_TRUE(log.lines.empty());
    value.IncrementBy(10, false);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].oldText, "1");
    EXPECT_EQ(log.lines[0].newText, "11");
}

// Four numeric or bool stores and text calls change nothing or log one line each: 5 becomes true
// and is logged as "1", and the repeated true adds no line. Setting an equal text returns false,
// whereas an equal number, as in the test above, returns true.
TEST_F(ValueChangeLog, BoolDurationAndStringChangesAreLogged)
{
    NumericValue<bool> flag(false);
    flag.SetFromInt32(5);
    flag.SetFromBool(true); // unchanged
    DurationTagValue duration(0, 100);
    duration.SetFromInt32(250);
    StringTagValue text("old", DataModel::StrEncoding::Utf8, 1, 20);
    EXPECT_TRUE(text.SetText("new"));
    EXPECT_FALSE(text.SetText("new"));

    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].newText, "1");
    // lines[1] is the duration's; its texts follow the display format the log applies.
    EXPECT_EQ(log.lines[2].oldText, "old");
    EXPECT_EQ(log.lines[2].newText, "new");
}

// Old and new text are both masked with four asterisks, whatever the real length. Only the log is
// masked: the last two checks read the full new values back.
TEST_F(ValueChangeLog, ASensitiveValueNeverShowsItsText)
{
    NumericValue<std::uint32_t> pin(1234);
    pin.SetSensitive(true);
    StringTagValue password("secret", DataModel::StrEncoding::Utf8, 1, 32);
    password.SetSensitive(true);

    EXPECT_TRUE(pin.SetFromUInt32(98765));
    EXPECT_TRUE(password.SetText("hunter2"));

    ASSERT_EQ(log.lines.size(), 2u);
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.oldText, "****");
        EXPECT_EQ(line.newText, "****");
    }
    EXPECT_EQ(pin.AsUInt32(), 98765u);
    EXPECT_EQ(password.GetText(), "hunter2");
}

TEST_F(ValueChangeLog, AnInactiveLogWritesNothing)
{
    log.active = false;
    NumericValue<std::int16_t> value(5);
    value.SetFromInt16(6);
    EXPECT_TRUE(log.lines.empty());
}

// Uses TEST instead of the fixture, so no recording log is created here. The first check is a
// precondition: a logger left installed by another test would make the rest meaningless.
TEST(ValueChangeLogWithoutLog, ChangesWithoutALogAreStillStored)
{
    ASSERT_EQ(UserLoggerAbs::Instance(), nullptr);
    NumericValue<std::int16_t> value(5);
    EXPECT_TRUE(value.SetFromInt16(6));
    EXPECT_EQ(value.AsInt16(), 6);
}

} // namespace
