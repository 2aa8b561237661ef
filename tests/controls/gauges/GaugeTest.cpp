// Gauges built from written records: the scale follows the unit, the tags each scale binds are
// released again, the needle follows the value, too many labels or ticks give the warning
// instead, the readout takes the record's alignment, and only a colour without alpha lets
// touches through.

#include "controls/gauges/GaugeFactory.h"
#include "objects/pictures/ValuePicture.h"
#include "objects/shapes/ArcObject.h"
#include "objects/text/TextHolder.h"
#include "tags/DisplayFormat.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tools/projectwriter/ControlRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

namespace Controls = ProjectWriter::ControlRecords;
using ObjectsTest::kPx;

constexpr uint32_t kGaugeTag = 1;
constexpr uint32_t kGaugeMaxTag = 2;
constexpr uint32_t kGaugeLimitTag = 3;
// The fixture gives this id no value. The factory test puts a bool tag at the id just below it.
constexpr uint32_t kGaugeMissingTag = 39;

// Counts each tag's registrations as a screen's subscriptions would.
class CountingBinder final : public TagBinderAbs {
public:
    void AddTagObserver(TagValue* tag, UpdateObserver* observer) override
    {
        // Counts and then really attaches the observer, so value changes still reach the gauge.
        // The observer is only borrowed: the gauge has to remove it before it goes.
        ++counts[tag];
        tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(observer));
    }
    void RemoveTagObserver(TagValue* tag, UpdateObserver* observer) override
    {
        // A tag released more often than it was bound goes below 0, which the comparisons with 0
        // catch too.
        --counts[tag];
        tag->GetData()->RemoveObserver(observer);
    }
    std::map<TagValue*, int> counts;
};

// With a tag flag set, minimum or maximum is a tag id instead of a bound. Negative bounds keep
// their two's complement bits in the unsigned field.
Controls::GaugeScaleFields Scale(uint16_t id, int64_t minimum, int64_t maximum, float labelStep, uint8_t flags = 0)
{
    Controls::GaugeScaleFields scale;
    scale.id = id;
    scale.flags = flags;
    scale.minimum = static_cast<uint64_t>(minimum);
    scale.maximum = static_cast<uint64_t>(maximum);
    scale.labelStep = labelStep;
    // Tick levels follow the label step: a step of 10 gives marks every 10 and every 5, and the 0
    // leaves the third level without a step.
    scale.tickSteps = {labelStep, labelStep / 2, 0};
    return scale;
}

// The record as the reader hands it on, from the writer's bytes.
GaugeRecord RecordOf(const Controls::GaugeFields& fields)
{
    // The rectangle does not matter here, because only the body is decoded; Build() makes the
    // header with the real size.
    const auto written = Controls::Gauge({0, 0, 10, 10}, fields);
    const std::vector<uint8_t>& bytes = written.Body().Bytes();
    const uint32_t size = GaugeRecord::RecordSize(fields.gaugeType);
    GaugeRecord record = GaugeRecord::Decode(fields.gaugeType, std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
    // The labels lie one after another behind the fixed part. copy_n checks no length, so this
    // needs fields whose label count matches the labels written.
    for (uint32_t i = 0; i < record.labelCount; ++i) {
        std::array<uint8_t, GaugeRecord::kLabelSize> label{};
        std::copy_n(bytes.begin() + size + i * GaugeRecord::kLabelSize, label.size(), label.begin());
        record.labels.push_back(label);
    }
    return record;
}

// The tags with registrations left.
std::map<TagValue*, int> Registered(const std::map<TagValue*, int>& counts)
{
    // Entries stay in the map at 0 once a tag is released. Dropping them makes two states
    // comparable even if one has met more tags than the other.
    std::map<TagValue*, int> left;
    for (const auto& [tag, count] : counts) {
        if (count != 0) {
            left[tag] = count;
        }
    }
    return left;
}

double GaugeDegreesOf(int32_t angle)
{
    // The angle is in radians as 16.16 fixed point. fmod keeps the sign, so a negative result is
    // moved up by one turn: -45 becomes 315.
    const double degrees = std::fmod(angle / 65536.0 * 180.0 / M_PI, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

class GaugeTest : public testing::Test {
protected:
    GaugeTest()
    {
        auto value = MakeNumericValueS32(0);
        // The registry takes ownership a few lines further down; this pointer is only borrowed and
        // is taken before the move empties the unique_ptr.
        tag = value.get();
        // The limits 20 and 80 divide the range arcs and choose the readout's page.
        tag->SetHighLimit(80);
        tag->SetLowLimit(20);
        TagRegistry::Instance().SetValue(kGaugeTag, TagRegistry::ValueWord::Owned(std::move(value)));
        maxTag = tags.Make(kGaugeMaxTag, 150);
        limitTag = tags.Make(kGaugeLimitTag, 400);
        // The selector's current entry is the id of the scale to show. It runs through 1 to 4 and
        // back to 1, and five formats make each of these a valid index.
        formats.selectors.push_back(std::make_unique<IndexCycler>(std::vector<uint16_t>{1, 2, 3, 4}));
        formats.formats.resize(5);
        for (auto& format : formats.formats) {
            format = std::make_unique<DisplayFormat>();
        }
        // Only the address is handed over, so a test can still change the formats, or move the
        // selector, after this.
        services.formats = &formats;
        fields.tagId = kGaugeTag;
        fields.startAngle = 315;
        fields.sweep = 270;
        fields.direction = 0;
        fields.scaleArcShown = true;
        fields.scaleArcWidth = 2;
        fields.rangeArcWidth = 4;
        fields.rangeArcShown = {true, true, true};
        fields.labelsShown = true;
        fields.labelsOutside = false;
        fields.ticks[0] = {true, 8, 1, 0xFF000000};
        fields.ticks[1] = {true, 4, 1, 0xFF000000};
        fields.hubDiameter = 10;
        fields.needleWidth = 6;
        fields.percentage = 20;
        fields.scales = {Scale(1, 0, 100, 10), Scale(2, 0, 212, 10)};
    }

    // Encodes and decodes the fields anew on each call, so a test changes them first and then
    // builds. The result is null where the factory has no gauge for the type and tag.
    std::unique_ptr<Gauge> Build(int16_t width = 200, int16_t height = 200)
    {
        ObjectHeader header;
        header.right = width;
        header.bottom = height;
        header.frameStyle = 5;
        return GaugeFactory::Build(nullptr, &binder, services, header, RecordOf(fields));
    }

    // Moves the unit selector on and tells the gauge, as a unit switch on the screen does.
    void SwitchUnit(Gauge& gauge)
    {
        // The selector has to move first: the call after it makes the gauge look up the scale for
        // the current id.
        formats.GetSelector(0)->Next();
        gauge.Common().RunHelperIfVisible(0, 0);
    }

    ObjectsTest::TagTable tags;
    ObjectsTest::RecordingServices screenServices;
    CountingBinder binder;
    DisplayFormatTable formats;
    GaugeServices services;
    Controls::GaugeFields fields;
    NumericValue<int32_t>* tag = nullptr;
    TagValue* maxTag = nullptr;
    TagValue* limitTag = nullptr;
};

TEST_F(GaugeTest, ScalesSwitchWithTheUnitAndLeaveEveryTagsRegistrationsAsBefore)
{
    // Scale 3's maximum is a tag; scale 4 takes the value tag's own limits, whose maximum is a tag.
    fields.scales.push_back(Scale(3, 0, kGaugeMaxTag, 10, GaugeScaleRecord::kMaximumIsTag));
    fields.scales.push_back(Scale(4, 0, 0, 50, GaugeScaleRecord::kTagLimits));
    auto& maximum = tag->GetLimits()[NumericValueBase<int32_t>::SlotMaximum];
    // Scale 4 takes its bounds from the value tag, so its maximum is reached in two steps: value
    // tag, then limitTag with 400. The minimum is set to 0 in place of the fixture's 20.
    maximum.isTag = true;
    maximum.linked = limitTag;
    auto& minimum = tag->GetLimits()[NumericValueBase<int32_t>::SlotMinimum];
    minimum.constant = 0;

    auto gauge = Build();
    ASSERT_TRUE(gauge);
    ASSERT_FALSE(gauge->LayoutFailed());
    // Taken while scale 1 is shown. Scales 3 and 4 bind further tags, so the counts can only be
    // compared when scale 1 is shown again.
    const std::map<TagValue*, int> before = binder.counts;
    struct Step {
        uint16_t id;
        double maximum;
        std::size_t labels;
    };
    // Labels are (maximum - minimum) / step, rounded down, plus one: 212 / 10 gives 21 and so 22
    // labels, 150 / 10 gives 16, and 400 / 50 gives 9.
    const Step steps[] = {{1, 100, 11}, {2, 212, 22}, {3, 150, 16}, {4, 400, 9}, {1, 100, 11}, {2, 212, 22}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(testing::Message() << "scale " << steps[i].id);
        // Build() already shows the first scale, so the first step must not switch.
        if (i > 0) {
            SwitchUnit(*gauge);
        }
        EXPECT_EQ(gauge->CurrentScale().id, steps[i].id);
        EXPECT_EQ(gauge->Maximum(), steps[i].maximum);
        EXPECT_EQ(gauge->LabelTexts().size(), steps[i].labels);
    }
    // The steps end on scale 2; three more switches pass both scales with bound tags once more and
    // come back to scale 1.
    SwitchUnit(*gauge); // 3
    SwitchUnit(*gauge); // 4
    SwitchUnit(*gauge); // 1
    EXPECT_EQ(Registered(binder.counts), Registered(before));
    gauge.reset();
    // With the gauge gone, not only the changes but all registrations have to be back at 0.
    for (const auto& [tagValue, count] : binder.counts) {
        EXPECT_EQ(count, 0) << tagValue;
    }
}

TEST_F(GaugeTest, TheReadoutIsAValuePictureOfTheTagsLimitsAndGoesWithItsBindings)
{
    fields.readoutShown = true;
    auto gauge = Build();
    ASSERT_NE(gauge->Readout(), nullptr);
    EXPECT_FALSE(gauge->Readout()->Invisible);
    struct Case {
        int32_t value;
        uint32_t page; // 0 above the high limit (80), 1 within, 2 below the low limit (20)
    };
    for (const Case& c : {Case{50, 1}, Case{90, 0}, Case{10, 2}}) {
        SCOPED_TRACE(c.value);
        tag->SetFromInt32(c.value);
        // A value change reaches the picture through queued GUI calls, so the page is looked at
        // only after they have run.
        ObjectsTest::RunGuiCalls();
        const ScreenObjectCommon& readout = gauge->Readout()->Common();
        EXPECT_EQ(readout.CurrentPage(), c.page);
        // Each page ends with its text item, which has to show the value as well as lie on the
        // right page.
        const auto* text = dynamic_cast<const TextHolder*>(readout.LastItemOfPage(c.page));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), std::to_string(c.value));
    }
    gauge.reset();
    for (const auto& [tagValue, count] : binder.counts) {
        EXPECT_EQ(count, 0) << tagValue;
    }
}

TEST_F(GaugeTest, NeedleFollowsTheValueAndStaysInsideTheRange)
{
    auto gauge = Build();
    struct Case {
        int32_t value;
        double degrees;
    };
    // The expected angle is 225 - 2.7 * value degrees, with the value first held to 0..100, so 150
    // gives the ray of 100 and -20 that of 0.
    for (const Case& c : {Case{0, 225}, Case{50, 90}, Case{100, 315}, Case{150, 315}, Case{-20, 225}}) {
        SCOPED_TRACE(c.value);
        tag->SetFromInt32(c.value);
        ObjectsTest::RunGuiCalls();
        ASSERT_FALSE(gauge->Needle()->Invisible);
        EXPECT_NEAR(GaugeDegreesOf(gauge->NeedleAngle()), c.degrees, 0.5);
    }
    // Ticks every 10 and every 5 over 0..100.
    ASSERT_EQ(gauge->TickLevelCount(), 2u);
    // Marks include both ends: 100 / 10 + 1 = 11 and 100 / 5 + 1 = 21. The finer level also counts
    // the places where a coarser mark lies.
    EXPECT_EQ(gauge->TickMark(0)->SegmentCount(), 11u);
    EXPECT_EQ(gauge->TickMark(1)->SegmentCount(), 21u);
    // Range arcs: minimum to low limit, low to high, high to maximum.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(gauge->RangeArc(i)->Invisible) << i;
    }
    // Angles fall as values rise, so an arc ends at its lower value and starts at its higher one:
    // the first arc ends at the minimum's 225 degrees.
    EXPECT_NEAR(GaugeDegreesOf(gauge->RangeArc(0)->endAngle), 225.0, 0.5);
    EXPECT_NEAR(GaugeDegreesOf(gauge->RangeArc(1)->startAngle), 9.0, 0.5); // the high limit's angle, 225 - 216 degrees
}

TEST_F(GaugeTest, TooManyLabelsForTheWidthShowTheWarningInstead)
{
    // A step of 5 over 0..100 gives 21 labels, one more than the 20 named in the warning; a step
    // of 10 gives 11, which fit.
    fields.scales = {Scale(1, 0, 100, 5)};
    auto gauge = Build(100, 100);
    EXPECT_TRUE(gauge->LabelTexts().empty());
    EXPECT_EQ(gauge->LabelWarning(), ">20 labels defined!");
    fields.scales = {Scale(1, 0, 100, 10)};
    auto fitting = Build(100, 100);
    EXPECT_EQ(fitting->LabelTexts().size(), 11u);
    EXPECT_EQ(fitting->LabelTexts().front(), "0");
    EXPECT_EQ(fitting->LabelTexts().back(), "100");
    EXPECT_EQ(fitting->LabelWarning(), "");
}

TEST_F(GaugeTest, TooManyTicksForTheWidthShowTheWarningInstead)
{
    // With the second level hidden and the third without a step, the count and the warning depend
    // on the first level alone.
    fields.ticks[1].shown = false;
    fields.scales = {Scale(1, 0, 100, 10)};
    fields.scales[0].tickSteps = {0.25f, 0, 0}; // 401 marks on a dial 100 pixels wide
    auto crowded = Build(100, 100);
    ASSERT_EQ(crowded->TickLevelCount(), 1u);
    EXPECT_EQ(crowded->TickMark(0)->SegmentCount(), 0u);
    EXPECT_EQ(crowded->TickWarning(), ">100 ticks defined!");
    fields.scales[0].tickSteps = {1, 0, 0}; // 101 marks: one too many for 100 pixels
    EXPECT_EQ(Build(100, 100)->TickWarning(), ">100 ticks defined!");
    // The limit moves with the width: 101 marks are one too many for 100 pixels but are drawn on
    // 101.
    auto fitting = Build(101, 101);
    EXPECT_EQ(fitting->TickMark(0)->SegmentCount(), 101u);
    EXPECT_EQ(fitting->TickWarning(), "");
}

TEST_F(GaugeTest, TheReadoutTakesTheRecordsAlignmentOverItsStyles)
{
    fields.readoutShown = true;
    struct Case {
        uint8_t styleAlignment; // bits 0-1 horizontal (0 left, 1 centred, 2 right), 2-3 vertical
        uint8_t recordAlignment;
        int32_t horizontal;
    };
    // 0x06 is right-aligned and vertically 1, 0x04 is left-aligned and vertically 1. Record value
    // 1 gives left, 2 right and 3 centred, while 0 and 4 leave the style's right alignment. The
    // last case starts from left, so its result of 2 has to come from the record.
    const Case cases[] = {{0x06, 0, 2}, {0x06, 1, 0}, {0x06, 3, 1}, {0x06, 4, 2}, {0x04, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.styleAlignment) << " " << int(c.recordAlignment));
        fields.style2.textByteB = c.styleAlignment;
        fields.readoutAlignment = c.recordAlignment;
        auto gauge = Build();
        ASSERT_NE(gauge->Readout(), nullptr);
        // Page 1 is read directly and need not be the one shown: the tag still holds 0, which is
        // below the low limit of 20.
        const auto* text = dynamic_cast<const TextHolder*>(gauge->Readout()->Common().LastItemOfPage(1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Style().HorizontalAlignment(), c.horizontal);
        EXPECT_EQ(text->Style().VerticalAlignment(), 1) << "the vertical alignment stays the style's";
    }
}

TEST_F(GaugeTest, OnlyAColourBackgroundWithoutAlphaLetsTouchesThrough)
{
    struct Case {
        uint8_t type;
        uint32_t colour;
        bool touchable;
    };
    // Only the top byte counts: white and black with alpha 0 both let touches through, while an
    // alpha of 1 is enough to stop them. Type 2 stays touchable whatever this colour is.
    for (const Case& c : {Case{1, 0x00FFFFFF, false}, Case{1, 0x00000000, false}, Case{1, 0x01FFFFFF, true},
                          Case{1, 0x80FFFFFF, true}, Case{1, 0xFF000000, true}, Case{2, 0x00FFFFFF, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << std::hex << c.colour);
        fields.gaugeType = c.type;
        fields.background = c.colour;
        auto gauge = Build();
        ASSERT_NE(gauge, nullptr);
        // The flag is negative: 0 means the gauge takes touches.
        EXPECT_EQ(gauge->NotHitTestable == 0, c.touchable);
    }
}

TEST_F(GaugeTest, LabelsOfAnIntegerGaugeMoveByTheFormatsAndTheScalesDecimals)
{
    // The value is held in tenths (its format shows one decimal).
    formats.formats[1]->decimals = 1;
    struct Case {
        uint8_t decimals;
        uint8_t flags;
        const char* first;
        const char* last;
    };
    // A held 100 means 10.0. Showing one decimal gives "10.0" and showing none gives "10". With
    // kDisplayUnits the bound is 100 as displayed, hence "100.0".
    const Case cases[] = {
        {1, 0, "0.0", "10.0"},                            // as held
        {0, 0, "0", "10"},                                // one place less
        {1, GaugeScaleRecord::kDisplayUnits, "0.0", "100.0"}, // bounds already in display units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.decimals) << " " << int(c.flags));
        Controls::GaugeScaleFields scale = Scale(1, 0, 100, 10, c.flags);
        scale.decimals = c.decimals;
        fields.scales = {scale};
        auto gauge = Build();
        const auto texts = gauge->LabelTexts();
        // Decimals and units change only the text; ten steps from 0 to 100 give 11 labels in each
        // case.
        ASSERT_EQ(texts.size(), 11u);
        EXPECT_EQ(texts.front(), c.first);
        EXPECT_EQ(texts.back(), c.last);
    }
}

TEST_F(GaugeTest, ScaleIdWithoutRecordTakesTheFirstRecordOfTheFile)
{
    // Positions count from 0, so 3 selects the last entry, id 4, for which no scale is written
    // below.
    formats.GetSelector(0)->SetPosition(3); // id 4
    // The first record has neither the lowest id nor a unique one. A maximum of 70 therefore rules
    // out the scale with id 3 as well as the later one with id 7, which would give 700.
    fields.scales = {Scale(7, 0, 70, 10), Scale(3, 0, 30, 10), Scale(7, 0, 700, 10)};
    auto gauge = Build();
    EXPECT_EQ(gauge->CurrentScale().id, 7);
    EXPECT_EQ(gauge->Maximum(), 70);
}

TEST_F(GaugeTest, BoundNamingAMissingTagHidesTheMovingParts)
{
    // The maximum is a tag id without a value, so the scale has no usable upper bound to place the
    // needle, ticks and labels by. The scale arc needs only the record's angles and stays visible.
    fields.scales = {Scale(1, 0, kGaugeMissingTag, 10, GaugeScaleRecord::kMaximumIsTag)};
    auto gauge = Build();
    EXPECT_TRUE(gauge->Needle()->Invisible);
    EXPECT_TRUE(gauge->TickMark(0)->Invisible);
    EXPECT_TRUE(gauge->LabelTexts().empty());
    EXPECT_FALSE(gauge->ScaleArc()->Invisible);
}

TEST_F(GaugeTest, FactoryRefusesTypesWithoutAGaugeClass)
{
    // Type and tag decide together whether a gauge is made: this bool tag works with type 1 only.
    TagRegistry::Instance().SetValue(kGaugeMissingTag - 1, TagRegistry::ValueWord::Owned(MakeNumericValueBool(false)));
    fields.tagId = kGaugeMissingTag - 1;
    fields.gaugeType = 1;
    auto onBool = Build();
    EXPECT_TRUE(onBool) << "type 1 shows bool values";
    fields.gaugeType = 2;
    EXPECT_FALSE(Build()) << "type 2 does not";
    fields.tagId = kGaugeMissingTag;
    fields.gaugeType = 1;
    // Type 1 accepted the bool tag, so this refusal comes from the tag having no value.
    EXPECT_FALSE(Build());
}

} // namespace
