// The tag step buttons 0x0691-0x0694: one step of 1 or 10 down or up, only within the tag's
// minimum and maximum, in the displayed unit when a conversion is named.

#include "RegistryFixture.h"

#include "specialfunctions/TagStepFunctions.h"

#include "communication/CommunicationDirectory.h"
#include "platform/lq/Manager.h"
#include "platform/lq/SimPlc.h"
#include "tags/DisplayFormat.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/platform/lq/LqTestSupport.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// Even ids move by 10 and odd ones by 1; the lower pair steps down and the upper pair up.
constexpr std::uint16_t DownOne = 0x0691;
constexpr std::uint16_t DownTen = 0x0692;
constexpr std::uint16_t UpOne = 0x0693;
constexpr std::uint16_t UpTen = 0x0694;
// Ids 700 to 707 form the fixture's bucket, so FirstTag + 5 names a place in the registry that no
// test fills.
constexpr std::uint32_t FirstTag = 700;

// Step() presses a button through the registry, while Answer() calls the function object directly,
// because only there its own result can be seen. A tag put in by Add() belongs to the registry;
// the tests keep just a reference to it.
class TagStepTest : public SfTest::RegistryFixture {
protected:
    TagStepTest()
    {
        TagRegistry::Instance().AppendBucket(FirstTag, 8);
        // Display format 0 shows degrees Celsius as Fahrenheit: x * 9 / 5 + 32.
        auto fahrenheit = std::make_unique<DisplayFormat>();
        // With the offset added after the scaling, 20 becomes 20 * 9 / 5 + 32 = 68; added before
        // it, the result would be (20 + 32) * 9 / 5 = 93.6.
        fahrenheit->scalingKind = DisplayFormat::ScalingOffsetAfter;
        fahrenheit->numerator = 9;
        fahrenheit->denominator = 5;
        fahrenheit->offset = 32;
        formats.formats.push_back(std::move(fahrenheit));
        // The selector's single entry 0 is the index of the format pushed above, so a call with
        // conversion 0 ends at Fahrenheit.
        formats.selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{0}));
        // The table in this class hides the base's pointer of the same name, which is why the
        // pointer is written with its class.
        RegistryFixture::formats = &formats;
        Build();
        // The directory is a singleton that outlives the fixture, so the destructor takes the
        // helper out again and the next test does not inherit it.
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    ~TagStepTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }

    // A second call with the same id puts a new tag in the old one's place, so a reference from
    // the earlier call must not be used after it.
    template <class T>
    NumericValueBase<T>& Add(std::uint32_t id, std::unique_ptr<NumericValue<T>> value, T minimum, T maximum)
    {
        value->SetMinimum(minimum);
        value->SetMaximum(maximum);
        // Taken before the move, since the pointer is null afterwards; the object stays where it
        // is and only its owner changes.
        NumericValue<T>& held = *value;
        TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::move(value)));
        return held;
    }

    // The default conversion 0xFFFF means none. A result of 1 says that the call ran, not that the
    // tag changed: the refused steps below return 1 as well.
    int Step(std::uint16_t id, std::uint32_t tagId, std::uint16_t conversion = 0xFFFF)
    {
        return registry->Execute(id, SF::Argument::FromValue(0, tagId),
                                 SF::Argument::FromValue(SF::Argument::KindWord, conversion), nullptr,
                                 SF::ModeOperator, -1);
    }

    // The function's own answer, which the registry does not pass on.
    int Answer(std::uint16_t id, std::uint32_t tagId) const
    {
        const SF::Argument first = SF::Argument::FromValue(0, tagId);
        const SF::Argument second = SF::Argument::FromValue(SF::Argument::KindWord, 0xFFFF);
        SF::Completion none;
        return SF::IncDecTag(&formats)(SF::Call{id, first, second, nullptr, -1, SF::ModeOperator, &none});
    }

    DisplayFormatTable formats;
};

TEST_F(TagStepTest, StepsStayWithinTheLimitsForEveryKindOfNumber)
{
    struct Case {
        const char* name;
        std::uint16_t id;
        double before;
        double after;
    };
    // Unsigned 0..100, signed -10..10, floating point up to 100.
    const Case unsignedCases[] = {{"u down 10 below 0", DownTen, 5, 5},
                                  {"u down 1", DownOne, 5, 4},
                                  {"u down 1 at 0", DownOne, 0, 0},
                                  {"u up 10", UpTen, 5, 15},
                                  {"u up 10 above max", UpTen, 95, 95},
                                  {"u up 1 to max", UpOne, 99, 100}};
    // A step is never cut short to fit: 95 + 10 = 105 leaves 95, not 100, while 99 + 1 lands on
    // 100 because the limit itself is allowed. In 16 unsigned bits 5 - 10 would wrap to 65531.
    for (const Case& c : unsignedCases) {
        NumericValueBase<std::uint16_t>& tag = Add<std::uint16_t>(FirstTag, MakeNumericValueU16(0), 0, 100);
        tag.SetFromDouble(c.before);
        EXPECT_EQ(Step(c.id, FirstTag), 1) << c.name;
        EXPECT_EQ(tag.AsDouble(), c.after) << c.name;
    }
    const Case signedCases[] = {{"s down 10 below min", DownTen, -5, -5},
                                {"s down 1", DownOne, -5, -6},
                                {"s down 10 to min", DownTen, 0, -10},
                                {"s up 10 to max", UpTen, 0, 10},
                                {"s up 1 above max", UpOne, 10, 10}};
    for (const Case& c : signedCases) {
        NumericValueBase<std::int16_t>& tag = Add<std::int16_t>(FirstTag, MakeNumericValueS16(0), -10, 10);
        tag.SetFromDouble(c.before);
        EXPECT_EQ(Step(c.id, FirstTag), 1) << c.name;
        EXPECT_EQ(tag.AsDouble(), c.after) << c.name;
    }
    const Case floatCases[] = {{"f up 1 above max", UpOne, 99.5, 99.5},
                               {"f down 1", DownOne, 99.5, 98.5},
                               {"f up 1 to max", UpOne, 99.0, 100.0}};
    // 99.5 + 1 = 100.5 is refused as a whole; the tag does not move the remaining 0.5 up to its
    // maximum.
    for (const Case& c : floatCases) {
        NumericValueBase<double>& tag = Add<double>(FirstTag, MakeNumericValueDouble(0), -1000.0, 100.0);
        tag.SetFromDouble(c.before);
        EXPECT_EQ(Step(c.id, FirstTag), 1) << c.name;
        EXPECT_DOUBLE_EQ(tag.AsDouble(), c.after) << c.name;
    }
}

// One rule over every numeric type and every kind of old value: a step lands on old +- step when
// that lies within the tag's limits, and otherwise leaves the old value, also one already outside.
TEST_F(TagStepTest, EveryTypeStepsFromEveryKindOfOldValueOnlyToANumberWithinItsLimits)
{
    const std::pair<std::uint16_t, double> steps[] = {{DownOne, -1}, {DownTen, -10}, {UpOne, 1}, {UpTen, 10}};
    // The number type comes from what make(0) would return; decltype does not run the call. The
    // limits arrive as doubles and are cast to that type, so they have to be numbers it can hold.
    const auto check = [&](const char* type, auto make, double minimum, double maximum,
                           std::initializer_list<double> olds) {
        using T = typename decltype(make(0))::element_type::ValueType;
        for (const double old : olds) {
            for (const auto& [id, delta] : steps) {
                NumericValueBase<T>& tag = Add<T>(FirstTag, make(0), static_cast<T>(minimum), static_cast<T>(maximum));
                tag.SetFromDouble(old);
                // Old values outside the limits must get into the tag first, such as -20 with a
                // minimum of -10, or the expectation would start from a number the tag does not
                // hold. A failure here leaves only this lambda, so the other types are still
                // checked.
                ASSERT_EQ(tag.AsDouble(), old) << type << " holds its old value " << old;
                const double stepped = old + delta;
                // With limits -10..10, -20 up 10 gives -10 and is taken, while -20 up 1 gives -19,
                // still outside, and leaves -20. With limits 2..10, 0 up 10 is taken and 0 up 1 is
                // not.
                const double expected = stepped >= minimum && stepped <= maximum ? stepped : old;
                EXPECT_EQ(Step(id, FirstTag), 1);
                EXPECT_DOUBLE_EQ(tag.AsDouble(), expected) << type << " from " << old << " by " << delta;
            }
        }
    };
    const std::initializer_list<double> signedOlds{-20, -10, -3, 0, 4, 10, 20};
    // The unsigned checks use a minimum of 2, which leaves room for an old value below the range
    // in types without negative numbers.
    const std::initializer_list<double> unsignedOlds{0, 2, 5, 10, 20};
    check("s8", [](std::int8_t v) { return MakeNumericValueS8(v); }, -10, 10, signedOlds);
    check("s16", [](std::int16_t v) { return MakeNumericValueS16(v); }, -10, 10, signedOlds);
    check("s32", [](std::int32_t v) { return MakeNumericValueS32(v); }, -10, 10, signedOlds);
    check("s64", [](std::int64_t v) { return MakeNumericValueS64(v); }, -10, 10, signedOlds);
    check("u8", [](std::uint8_t v) { return MakeNumericValueU8(v); }, 2, 10, unsignedOlds);
    check("u16", [](std::uint16_t v) { return MakeNumericValueU16(v); }, 2, 10, unsignedOlds);
    check("u32", [](std::uint32_t v) { return MakeNumericValueU32(v); }, 2, 10, unsignedOlds);
    check("u64", [](std::uint64_t v) { return MakeNumericValueU64(v); }, 2, 10, unsignedOlds);
    // -3.5 and 4.25 have exact binary forms, so a float gives them back unchanged as a double.
    check("float", [](float v) { return MakeNumericValueFloat(v); }, -10, 10, {-20, -10, -3.5, 0, 4.25, 10, 20});
    check("double", [](double v) { return MakeNumericValueDouble(v); }, -10, 10, {-20, -10, -3.5, 0, 4.25, 10, 20});
}

TEST_F(TagStepTest, TheWidestTypesDoNotWrapAround)
{
    // With the maximum at the end of the type a wrapped sum would look valid: UINT64_MAX - 5 + 10
    // becomes 4, which lies within the limits. The results are compared as integers because
    // doubles just below 2^64 lie 2048 apart.
    NumericValueBase<std::uint64_t>& top = Add<std::uint64_t>(FirstTag, MakeNumericValueU64(0), 0, UINT64_MAX);
    top.SetFromUInt64(UINT64_MAX - 5);
    Step(UpTen, FirstTag);
    EXPECT_EQ(top.AsUInt64(), UINT64_MAX - 5);
    Step(UpOne, FirstTag);
    EXPECT_EQ(top.AsUInt64(), UINT64_MAX - 4);

    // Ten less than INT64_MIN + 3 is 7 below the smallest 64-bit number. Worked out in double it
    // would round to INT64_MIN, the minimum itself, and pass the limit check.
    NumericValueBase<std::int64_t>& bottom = Add<std::int64_t>(FirstTag + 1, MakeNumericValueS64(0), INT64_MIN, 0);
    bottom.SetFromInt64(INT64_MIN + 3);
    Step(DownTen, FirstTag + 1);
    EXPECT_EQ(bottom.AsInt64(), INT64_MIN + 3);
}

TEST_F(TagStepTest, WithAConversionTheStepAndTheLimitsAreInTheDisplayedUnit)
{
    // 20 °C shows as 68 °F; one step up is 69 °F, stored as 20.56 °C.
    NumericValueBase<double>& celsius = Add<double>(FirstTag, MakeNumericValueDouble(20.0), 0.0, 25.0);
    EXPECT_EQ(Step(UpOne, FirstTag, 0), 1);
    EXPECT_NEAR(celsius.AsDouble(), (69.0 - 32.0) * 5.0 / 9.0, 1e-9);
    // 25 °C (77 °F) is the maximum: from 72 °F up by 10 would pass it, by 1 does not.
    celsius.SetFromDouble((72.0 - 32.0) * 5.0 / 9.0);
    Step(UpTen, FirstTag, 0);
    EXPECT_NEAR(celsius.AsDouble(), (72.0 - 32.0) * 5.0 / 9.0, 1e-9);
    // Ten down from 72 °F is 62 °F, or 16.67 °C; ten degrees Celsius would have ended at 12.22.
    Step(DownTen, FirstTag, 0);
    EXPECT_NEAR(celsius.AsDouble(), (62.0 - 32.0) * 5.0 / 9.0, 1e-9);

    // A refused step leaves an integer tag alone, although its value does not survive the way
    // to the displayed unit and back (7 °C is 44.6 °F, shown as 45, which is 7.2 °C).
    NumericValueBase<std::uint8_t>& whole = Add<std::uint8_t>(FirstTag + 1, MakeNumericValueU8(7), 0, 7);
    // 46 °F would be about 7.8 °C, above the maximum of 7, so the step is refused.
    Step(UpOne, FirstTag + 1, 0);
    EXPECT_EQ(whole.AsUInt32(), 7u);
}

TEST_F(TagStepTest, ALimitBoundToATagUsesThatTagsValueAtThePress)
{
    NumericValueBase<std::uint32_t>& bound = Add<std::uint32_t>(FirstTag + 1, MakeNumericValueU32(12), 0, 1000);
    NumericValueBase<std::uint32_t>& tag = Add<std::uint32_t>(FirstTag, MakeNumericValueU32(10), 0, 0);
    // Replaces the maximum of 0 given to Add(), under which 10 could not step up, with a link to
    // the other tag, so the maximum is now 12. The linked tag has to live as long as the link is
    // used; the registry holds it.
    tag.GetLimits()[NumericValueBase<std::uint32_t>::SlotMaximum] = {0, &bound, true};
    Step(UpOne, FirstTag);
    EXPECT_EQ(tag.AsUInt32(), 11u);
    Step(UpOne, FirstTag);
    EXPECT_EQ(tag.AsUInt32(), 12u);
    Step(UpOne, FirstTag);
    EXPECT_EQ(tag.AsUInt32(), 12u);
    // 12 + 10 = 22 passes even the new limit of 20, but 12 + 1 = 13 is taken, which the former 12
    // would have refused.
    bound.SetFromUInt32(20);
    Step(UpTen, FirstTag);
    EXPECT_EQ(tag.AsUInt32(), 12u);
    Step(UpOne, FirstTag);
    EXPECT_EQ(tag.AsUInt32(), 13u);
}

TEST_F(TagStepTest, MissingOrTextTagsAnswer0AndTheLimitCheckGetsItsStateBack)
{
    EXPECT_EQ(Answer(UpOne, FirstTag + 5), 0);
    TagRegistry::Instance().SetValue(FirstTag + 2, TagRegistry::ValueWord::Owned(
                                                       CreateLocalStringValue(10, DataModel::StrEncoding::Type{})));
    EXPECT_EQ(Answer(UpOne, FirstTag + 2), 0);

    NumericValueBase<std::int32_t>& tag = Add<std::int32_t>(FirstTag, MakeNumericValueS32(1), -5, 5);
    EXPECT_EQ(Answer(DownTen, FirstTag), 1) << "a refused step still ran";
    // Both steps stay within -5..5, so the flag afterwards is what counts. It has to come back as
    // it was found; a function that just switched the check on at the end would fail the first
    // half.
    tag.SetLimitCheck(false);
    Step(UpOne, FirstTag);
    EXPECT_EQ(tag.AsInt32(), 2);
    EXPECT_FALSE(tag.IsLimitCheckOn());
    tag.SetLimitCheck(true);
    Step(DownOne, FirstTag);
    EXPECT_EQ(tag.AsInt32(), 1);
    EXPECT_TRUE(tag.IsLimitCheckOn());
}

// The tag lives on a simulated PLC at M8; the PLC's communication is switched off for one step.
TEST_F(TagStepTest, AStepThePlcDoesNotTakeLeavesTheTagAndIsReportedAndNothingArrivesLater)
{
    auto& manager = lq::Manager::Instance();
    ASSERT_EQ(0u, manager.CreateCommunication(LqTest::SimProperties(0)));
    lq::CommunicationProxy proxy = manager.GetCommunication(0);
    const std::shared_ptr<lq::Sim::Plc> plc = lq::Sim::Plc::Get(0);
    NumericValueBase<std::int16_t>& tag = Add<std::int16_t>(FirstTag, MakeNumericValueS16(0), 0, 100);
    tag.SetCommIndex(0);
    LqTest::Leaf leaf(tag.GetData(), LqTest::SimBag(0, 8));
    ASSERT_TRUE(proxy.RegisterTag(leaf));
    proxy.RegistrationFinished();
    ASSERT_TRUE(LqTest::SwitchOn(proxy, plc));
    CommunicationDirectory::Instance().SetCommunicationCount(1);
    // Only what the steps below report.
    TestSupport::MessageRecorder plcMessages;

    lq::Core::Command::SwitchState off(false, 0);
    ASSERT_TRUE(proxy.Execute(off));
    // Waits until the simulation itself reports the connection gone, so that the step below cannot
    // still reach the PLC.
    ASSERT_TRUE(LqTest::WaitUntil([&] { return !plc->IsConnected(); }));
    Step(UpOne, FirstTag);
    EXPECT_EQ(tag.AsInt32(), 0) << "the tag keeps the value its PLC has";
    EXPECT_EQ(plcMessages.Texts(), std::vector<std::string>{"The value entered could not be written to the PLC"});

    ASSERT_TRUE(LqTest::SwitchOn(proxy, plc));
    // The missed step is not kept: 0 + 1 gives 1 in the tag and in the PLC. Had it stayed in the
    // tag or in a queue, 2 would turn up here.
    Step(UpOne, FirstTag);
    EXPECT_EQ(tag.AsInt32(), 1) << "the step after the PLC came back starts from the PLC's value";
    EXPECT_EQ(plc->ReadU16("M", 8), 1) << "and the PLC has it at once, not the step it missed on top";
    EXPECT_EQ(plcMessages.Texts().size(), 1u);

    // A step its limits refuse reaches no PLC.
    plc->Clear();
    // The maximum now equals the current value, so one step up would be 2 and is refused. Calls
    // other than writes may still be recorded, hence the search for "Write" alone.
    tag.SetMaximum(1);
    Step(UpOne, FirstTag);
    EXPECT_EQ(tag.AsInt32(), 1);
    for (const std::string& call : plc->Calls()) {
        EXPECT_EQ(call.find("Write"), std::string::npos) << call;
    }

    // The directory and the manager are process-wide, so both are put back for the tests that
    // follow.
    CommunicationDirectory::Instance().SetCommunicationCount(0);
    lq::Manager::Destroy();
}

} // namespace
