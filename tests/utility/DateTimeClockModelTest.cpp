/*
 * Runs DateTimeClockModel with fake tags, a recording log and a manual clock. InitAccessorTable
 * binds the model to the tags and comes first; after that a change enters either through
 * SetFieldAndCommit or through a tag write that calls the model back. The model then sets the
 * clock, and the tests compare three places: the model's own record, the clock itself, and what
 * the log, display, event and message recorder received.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "utility/DateTimeClockModel.h"

using namespace KTN::Utility;

namespace {

// A tag with one value and room for one observer. Only WriteBool calls the observer back;
// WriteUnsigned16 changes the value silently, so a field getter that writes here starts no
// callback.
class FakeTag : public ClockTagAbs {
public:
    uint32_t ReadUnsigned32() const override { return value; }
    void WriteUnsigned16(uint16_t v) override { value = v; }
    void WriteBool(bool v) override
    {
        value = v ? 1 : 0;
        if (onUpdate) {
            onUpdate(); // the tag model delivers the change to its observers
        }
    }
    void SetLimits(uint16_t minimum_, uint16_t maximum_) override
    {
        minimum = minimum_;
        maximum = maximum_;
    }
    void Observe(const void* who, std::function<void()> callback) override
    {
        observer = who;
        onUpdate = std::move(callback);
    }
    // Ignores a key other than the registered one, so a stranger cannot end the observation.
    void Unobserve(const void* who) override
    {
        if (observer == who) {
            observer = nullptr;
            onUpdate = nullptr;
        }
    }

    uint32_t value = 0;
    uint16_t minimum = 0;
    uint16_t maximum = 0;
    const void* observer = nullptr;
    std::function<void()> onUpdate;
};

class FakeTags : public ClockTagRegistryAbs {
public:
    ClockTagAbs* FindTag(uint32_t id) override
    {
        // find adds nothing for an unknown id, and the returned address stays valid while other
        // tags come and go, because std::map does not move its elements.
        auto it = tags.find(id);
        return it == tags.end() ? nullptr : &it->second;
    }
    std::map<uint32_t, FakeTag> tags{{DateTimeClockModel::SummerTimeTag, {}}, {DateTimeClockModel::UsFormatTag, {}}};
};

class RecordingLog : public ClockChangeLogAbs {
public:
    void LogChangeSystemTime(const DateTime& oldTime, const DateTime& newTime) override
    {
        std::string o;
        std::string n;
        // The true in both calls selects the fixed format, so the entries read the same while a
        // test has the US flag on.
        oldTime.FormatByPattern(o, "YYYY-MM-DD hh:mm", true);
        newTime.FormatByPattern(n, "YYYY-MM-DD hh:mm", true);
        entries.push_back(o + " -> " + n);
    }
    std::vector<std::string> entries;
};

struct Display : ClockDisplayAbs {
    void RefreshClock() override { ++refreshed; }
    int refreshed = 0;
};

struct Event : ClockEventAbs {
    void NotifyClock(uint32_t reason) override { reasons.push_back(reason); }
    std::vector<uint32_t> reasons;
};

// A new DateTime reads the clock, so this shows what the clock holds, not the model's record.
std::string Clock()
{
    DateTime now;
    std::string text;
    now.FormatByPattern(text, "YYYY-MM-DD hh:mm", true);
    return text;
}

// 2024-03-31 23:30:00 UTC
constexpr int64_t LateEvening = 1711927800000;

class ClockModelTest : public ::testing::Test {
protected:
    // The flag is shared by the whole process and some tests turn it on, so it is cleared before
    // and after each one.
    ClockModelTest() { DateTime::SetProcessUsFormat(false); }
    ~ClockModelTest() override { DateTime::SetProcessUsFormat(false); }

    TestSupport::ManualClock clock{LateEvening};
    TestSupport::MessageRecorder recorder;
    FakeTags tags;
    RecordingLog log;
};

} // namespace

TEST_F(ClockModelTest, TablesAndFieldAccess)
{
    // Set before InitAccessorTable, which takes the tag's present value over into the flags.
    tags.tags[DateTimeClockModel::UsFormatTag].value = 1;
    DateTimeClockModel model(tags, log);
    model.InitAccessorTable();
    EXPECT_TRUE(model.HasBindings());
    EXPECT_TRUE(model.IsUsFormat());
    EXPECT_TRUE(DateTime::ProcessUsFormat());
    EXPECT_EQ(model.Hour(), 23);
    // Indexed by field number: 0 milliseconds, 1 seconds, 2 minutes, 3 hours, 4 day, 5 month, 6
    // year. SetFieldAndCommit uses the same numbers.
    const uint16_t lower[] = {0, 0, 0, 0, 1, 1, 1997};
    const uint16_t upper[] = {999, 59, 59, 23, 31, 12, 2100};
    FakeTag field;
    for (uint32_t i = 0; i < 7; ++i) {
        model.ApplyFieldRange(field, i);
        EXPECT_EQ(field.minimum, lower[i]);
        EXPECT_EQ(field.maximum, upper[i]);
    }
    model.CallFieldAccessor(field, 6);
    EXPECT_EQ(field.value, 2024u);
    model.CallFieldAccessor(field, 5);
    EXPECT_EQ(field.value, 3u);
    field.value = 77;
    model.CallFieldAccessor(field, 7); // no getter: nothing
    EXPECT_EQ(field.value, 77u);
}

TEST_F(ClockModelTest, FieldChangeSetsTheClockLogsAndNotifies)
{
    DateTimeClockModel model(tags, log);
    model.InitAccessorTable();
    Display display;
    Event event;
    model.InsertIntoFirstSet(&display);
    model.InsertIntoSecondSet(&event);
    model.SetFieldAndCommit(3, 10);
    EXPECT_EQ(Clock(), "2024-03-31 10:30");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0], "2024-03-31 23:30 -> 2024-03-31 10:30");
    EXPECT_EQ(display.refreshed, 1);
    EXPECT_EQ(event.reasons, std::vector<uint32_t>{1});
    model.EraseFromFirstSet(&display);
    // Erasing a second time has no effect.
    model.EraseFromFirstSet(&display);
    model.EraseFromSecondSet(&event);
    model.SetFieldAndCommit(2, 0);
    EXPECT_EQ(display.refreshed, 1);
    EXPECT_TRUE(recorder.Messages().empty());
}

TEST_F(ClockModelTest, SummerTimeStepCrossesMidnight)
{
    DateTimeClockModel model(tags, log);
    model.InitAccessorTable();
    model.PublishInternalTag16(true); // the tag's change reaches setter 7
    EXPECT_EQ(Clock(), "2024-04-01 00:30");
    EXPECT_EQ(model.Hour(), 0);
    EXPECT_EQ(model.Day(), 1);
    EXPECT_TRUE(recorder.Messages().empty()) << "never an invalid hour";
    model.PublishInternalTag16(false);
    EXPECT_EQ(Clock(), "2024-03-31 23:30");
}

TEST_F(ClockModelTest, RefusedTimeIsReportedAndKept)
{
    DateTimeClockModel model(tags, log);
    model.InitAccessorTable();
    model.SetFieldAndCommit(5, 2); // 31 February
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].id, SystemMessage::Id::Error);
    EXPECT_NE(recorder.Texts()[0].find("Setting time failed: "), std::string::npos);
    EXPECT_EQ(model.Month(), 2) << "the record keeps the refused value";
    EXPECT_EQ(Clock(), "2024-03-31 23:30");
    EXPECT_TRUE(log.entries.empty());
    // SetToNow reads the unchanged clock again and so replaces the refused month 2 with 3.
    model.SetToNow();
    EXPECT_EQ(model.Month(), 3);
}

TEST_F(ClockModelTest, UsFormatTagChangesTheFlagNotTheClock)
{
    DateTimeClockModel model(tags, log);
    model.InitAccessorTable();
    model.PublishInternalTag17(true);
    EXPECT_TRUE(model.IsUsFormat());
    EXPECT_TRUE(DateTime::ProcessUsFormat());
    EXPECT_TRUE(log.entries.empty());
    model.ReleaseOwnedObjects();
    EXPECT_EQ(tags.tags[DateTimeClockModel::UsFormatTag].observer, nullptr);
    EXPECT_FALSE(model.HasBindings());
    model.PublishInternalTag17(false);
    EXPECT_TRUE(model.IsUsFormat()) << "no binding any more";
}

TEST_F(ClockModelTest, WithoutTagsTheModelStillRuns)
{
    ClockTagRegistryNull none;
    ClockChangeLogNull nothing;
    DateTimeClockModel model(none, nothing);
    model.InitAccessorTable();
    EXPECT_FALSE(model.HasBindings());
    // Without a tag this step has no effect: had it run, the minute change below would end at
    // 00:45 on 1 April instead of 23:45.
    model.PublishInternalTag16(true);
    model.SetFieldAndCommit(2, 45);
    EXPECT_EQ(Clock(), "2024-03-31 23:45");
}
