// Bar graph and gauge records read through the screen object factory: each record is decoded with
// the value type of its tag and handed to the gauge control factory, whose do-nothing variant
// leaves an inert object of the record's rectangle. A record without a class for its type is
// skipped with its log line and the screen goes on; a label count beyond the record makes the
// file unreadable.

#include "controls/gauges/Bargraph.h"
#include "controls/gauges/Gauge.h"
#include "controls/gauges/GaugeReaders.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tests/fixtures/ControlScreenReading.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

namespace Controls = ProjectWriter::ControlRecords;
namespace Records = ProjectWriter::ScreenRecords;

namespace {

// Keeps a copy of each decoded record and then lets the null factory make the object. Tests can so
// compare the decoded fields and still find a child with the record's rectangle in the container.
class RecordingGaugeFactory final : public GaugeControlFactoryNull {
public:
    MadeControl CreateBargraph(const SerializedItemContext& context, const BargraphRecord& record) override
    {
        bargraphs.push_back(record);
        return GaugeControlFactoryNull::CreateBargraph(context, record);
    }
    MadeControl CreateGauge(const SerializedItemContext& context, const GaugeRecord& record) override
    {
        gauges.push_back(record);
        return GaugeControlFactoryNull::CreateGauge(context, record);
    }

    // The copies pile up over several reads until Restart() clears them.
    std::vector<BargraphRecord> bargraphs;
    std::vector<GaugeRecord> gauges;
};

// Tag ids of the suite: one tag per value type.
constexpr uint32_t kBoolTag = 1;
constexpr uint32_t kS32Tag = 2;
constexpr uint32_t kDoubleTag = 3;
constexpr uint32_t kU8Tag = 4;
// The fixture sets no value for this id, so looking it up finds no tag.
constexpr uint32_t kMissingTag = 30;

class GaugeReadersTest : public testing::Test, protected TestSupport::ControlScreenReading {
protected:
    GaugeReadersTest()
    {
        // The registry is shared by the whole process. It is dropped before filling it, so that
        // tags left by another suite cannot decide a value type here.
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, 40);
        TagRegistry::Instance().SetValue(kBoolTag, TagRegistry::ValueWord::Owned(MakeNumericValueBool(false)));
        TagRegistry::Instance().SetValue(kS32Tag, TagRegistry::ValueWord::Owned(MakeNumericValueS32(0)));
        TagRegistry::Instance().SetValue(kDoubleTag, TagRegistry::ValueWord::Owned(MakeNumericValueDouble(0)));
        TagRegistry::Instance().SetValue(kU8Tag, TagRegistry::ValueWord::Owned(MakeNumericValueU8(0)));
        // The factory member has its initializer, which runs before this body, so the table
        // already gets the recording factory.
        RegisterGaugeReaders(readers, factory);
    }
    ~GaugeReadersTest() override
    {
        // The containers are locals of the tests and are gone by now, so no control outlives the
        // tags. Clearing the queue keeps pending calls from running in a later test.
        TagRegistry::DestroyInstance();
        GuiCallQueue::Instance().Clear();
    }

    // Reads the screen with a line record after the control, which shows that the reading went on.
    std::unique_ptr<SubscribedControl> ReadWithTrailer(bool& read)
    {
        // Each call adds one more line record, so call this once per screen. The line is the last
        // child: the second after a control that was made, the only one after a record that was
        // skipped.
        screen.Add(Records::Line(Box(0, 0, 5, 5), {}));
        return Read(read);
    }
    void Restart()
    {
        // Assigning an empty screen also drops its settings, so the kind has to be set again.
        // Records and log lines are cleared as well, because the cases expect exactly one record,
        // or just their own log line.
        screen = {};
        screen.Settings().kind = 1;
        factory->bargraphs.clear();
        factory->gauges.clear();
        capture.Clear();
    }

    std::shared_ptr<RecordingGaugeFactory> factory = std::make_shared<RecordingGaugeFactory>();
};

TEST_F(GaugeReadersTest, BargraphDecodesItsRecordAndItsLimitOperandsByTheFlags)
{
    struct Case {
        uint8_t flags;
        // An operand lists isTag, tagId, isUnsigned and constant. A constant operand is expected
        // with tag id 0xFFFFFFFF, and a tag operand with constant 0.
        BargraphOperand minimum, base, maximum;
        bool tagLimits;
    };
    // The file holds limits as raw 64-bit words: -50 becomes 0xFFFFFFFFFFFFFFCE. The unsigned flag
    // only marks how the word is to be read, so the same bits are expected with and without it.
    const uint64_t negative = static_cast<uint64_t>(-50);
    // Flag 0x01 makes the minimum a tag, 0x02 makes it unsigned, and 0x20 makes the maximum
    // unsigned. In the second case 0x08 and 0x10 together give an unsigned base and a tag as
    // maximum. 0x40 overrides them: the last case also sets 0x01 and still expects untouched
    // operands.
    const Case cases[] = {
        {0x00, {false, 0xFFFFFFFF, false, negative}, {false, 0xFFFFFFFF, false, 0}, {false, 0xFFFFFFFF, false, 900},
         false},
        {0x01 | 0x08 | 0x10, {true, 7, false, 0}, {false, 0xFFFFFFFF, true, 0}, {true, 9, false, 0}, false},
        {0x02 | 0x20, {false, 0xFFFFFFFF, true, negative}, {false, 0xFFFFFFFF, false, 0},
         {false, 0xFFFFFFFF, true, 900}, false},
        // The tag's own limits: the operand bytes are not looked at.
        {0x40 | 0x01, {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags));
        Restart();
        Controls::BargraphFields bar;
        bar.tagId = kDoubleTag;
        bar.direction = 3;
        bar.scalePosition = 2;
        bar.lineColour = 0x06090807;
        bar.colourAbove = 0x11223344;
        bar.colourBelow = 0x55667788;
        bar.blinkFlags = 5;
        bar.keyboardIndex = 12;
        bar.limitFlags = c.flags;
        // One field of the record carries either a tag id or a constant, depending on the flags,
        // so the value written has to match the kind the case expects: 7 or -50 here, 9 or 900 for
        // the maximum.
        bar.minimum = c.minimum.isTag ? 7 : negative;
        bar.base = 0;
        bar.maximum = c.maximum.isTag ? 9 : 900;
        bar.formatId = 33;
        screen.Add(Controls::Bargraph(Box(50, 60), bar));

        bool read = false;
        const auto container = ReadWithTrailer(read);
        ASSERT_TRUE(read);
        // Stops the case here if nothing reached the factory, since the next line indexes the
        // first record.
        ASSERT_EQ(factory->bargraphs.size(), 1u);
        const BargraphRecord& r = factory->bargraphs[0];
        EXPECT_EQ(r.valueType, TagTypeDouble);
        EXPECT_EQ(r.direction, 3);
        EXPECT_EQ(r.scalePosition, 2);
        // Colours are little-endian ARGB words, taken as they stand.
        EXPECT_EQ(r.lineColour, 0x06090807u);
        // The line colour starts at byte 8 of the record. Stored low byte first, 0x06090807 is 07
        // 08 09 06, so the first byte is 0x07.
        EXPECT_EQ(r.raw[8], 0x07);
        EXPECT_EQ(r.colourAbove, 0x11223344u);
        EXPECT_EQ(r.colourBelow, 0x55667788u);
        EXPECT_EQ(r.blinkFlags, 5);
        EXPECT_EQ(r.keyboardIndex, 12);
        EXPECT_EQ(r.formatId, 33u);
        EXPECT_EQ(r.useTagLimits, c.tagLimits);
        // The three operands are paired up by position, so the index printed on a failure means 0
        // minimum, 1 base, 2 maximum.
        const BargraphOperand* got[] = {&r.minimum, &r.base, &r.maximum};
        const BargraphOperand* want[] = {&c.minimum, &c.base, &c.maximum};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i]->isTag, want[i]->isTag) << i;
            EXPECT_EQ(got[i]->tagId, want[i]->tagId) << i;
            EXPECT_EQ(got[i]->isUnsigned, want[i]->isUnsigned) << i;
            EXPECT_EQ(got[i]->constant, want[i]->constant) << i;
        }
        // Child 0 is the control; the line added by ReadWithTrailer comes after it.
        EXPECT_EQ(container->GetChild(0)->GetAbsRect(), KitBox(50, 60));
    }
}

TEST_F(GaugeReadersTest, BargraphWithoutTagMakesNothingAndTheScreenGoesOn)
{
    // Default fields name no tag. Unlike a record that names a tag which does not exist, this one
    // is passed over without a log line.
    screen.Add(Controls::Bargraph(Box(0, 0), Controls::BargraphFields{}));

    bool read = false;
    const auto container = ReadWithTrailer(read);
    EXPECT_TRUE(read);
    EXPECT_TRUE(factory->bargraphs.empty());
    EXPECT_EQ(container->GetNumberOfChildren(), 1u);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(GaugeReadersTest, RecordsWithoutAClassAreSkippedWithTheirLogLine)
{
    struct Case {
        const char* name;
        ProjectWriter::ObjectRecord record;
        const char* line;
    };
    // Builds a record that is valid except for what the case varies, so the expected log line can
    // only come from that one value.
    auto bargraph = [](uint32_t tag, uint8_t direction, uint8_t scale) {
        Controls::BargraphFields bar;
        bar.tagId = tag;
        bar.direction = direction;
        bar.scalePosition = scale;
        return Controls::Bargraph(Box(0, 0), bar);
    };
    auto gauge = [](uint8_t type, uint32_t tag) {
        Controls::GaugeFields fields;
        fields.gaugeType = type;
        fields.tagId = tag;
        return Controls::Gauge(Box(0, 0), fields);
    };
    // The refused numbers lie just past the accepted ones: direction 3 and scale position 2 are
    // decoded in the test above, and gauge types 1 and 2 in the test below.
    const Case cases[] = {
        {"bar graph on a bool", bargraph(kBoolTag, 0, 0), SerializedBargraph::kUnsupportedDataType},
        {"bar graph on a missing tag", bargraph(kMissingTag, 0, 0), SerializedBargraph::kUnsupportedDataType},
        {"bar graph direction 4", bargraph(kS32Tag, 4, 0), SerializedBargraph::kInvalidDirection},
        {"bar graph scale position 3", bargraph(kS32Tag, 0, 3), SerializedBargraph::kInvalidScalePosition},
        {"gauge type 0", gauge(0, kS32Tag), SerializedGauge::kUnknownGaugeType},
        {"gauge type 3", gauge(3, kS32Tag), SerializedGauge::kUnknownGaugeType},
        {"gauge type 2 on a bool", gauge(2, kBoolTag), SerializedGauge::kUnsupportedDataType},
        {"gauge on a missing tag", gauge(1, kMissingTag), SerializedGauge::kUnsupportedDataType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        screen.Add(c.record);
        bool read = false;
        const auto container = ReadWithTrailer(read);
        EXPECT_TRUE(read);
        // The refusal has to come before the factory is asked, so no record may have been kept.
        EXPECT_TRUE(factory->bargraphs.empty() && factory->gauges.empty());
        EXPECT_TRUE(Logged(c.line));
        EXPECT_EQ(container->GetNumberOfChildren(), 1u); // the line after it
    }
}

TEST_F(GaugeReadersTest, GaugeDecodesItsRecordOfEitherTypeAndEntersEachLabelIdOnce)
{
    struct Case {
        uint8_t type;
        uint32_t tag;
        int valueType;
        std::vector<uint16_t> labels;
        // Distinct label ids in the order of their first use. The label list itself keeps
        // duplicates: {3, 5, 3} gives three labels but the ids {3, 5}.
        std::vector<uint16_t> ids;
    };
    const Case cases[] = {
        {1, kBoolTag, TagTypeBool, {}, {}}, // type 1 shows bool values
        {1, kU8Tag, TagTypeUInt8, {3, 5, 3}, {3, 5}},
        {2, kS32Tag, TagTypeInt32, {7, 7}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " labels " << c.labels.size());
        Restart();
        Controls::GaugeFields fields;
        fields.gaugeType = c.type;
        fields.tagId = c.tag;
        fields.style1.fontSize = 15;
        fields.style2.fontSize = 17;
        fields.percentage = 50;
        fields.background = 0x04010203;
        fields.backgroundStyle.image1 = 42;
        fields.labelIds = c.labels;
        screen.Add(Controls::Gauge(Box(70, 80), fields));

        bool read = false;
        const auto container = ReadWithTrailer(read);
        ASSERT_TRUE(read);
        ASSERT_EQ(factory->gauges.size(), 1u);
        const GaugeRecord& r = factory->gauges[0];
        EXPECT_EQ(r.gaugeType, c.type);
        // The two types have fixed parts of different length. Labels follow that part and are not
        // counted in raw.
        EXPECT_EQ(r.raw.size(), c.type == 1 ? 184u : 208u);
        EXPECT_EQ(r.valueType, c.valueType);
        EXPECT_EQ(r.style1.font.size, 15);
        EXPECT_EQ(r.style2.font.size, 17);
        // The percentage becomes a 16.16 fraction: 50 * 65536 / 100 = 32768, which is 0x8000.
        EXPECT_EQ(r.fraction, 0x8000);
        EXPECT_EQ(r.labels.size(), c.labels.size());
        EXPECT_EQ(r.labelIds, c.ids);
        // Type 1 carries a plain background colour and no style; type 2 carries a background style
        // instead.
        if (c.type == 1) {
            EXPECT_EQ(r.backgroundColour, 0x04010203u);
            // Low byte of 0x04010203, which the little-endian record stores first, at byte 172.
            EXPECT_EQ(r.raw[172], 0x03);
            EXPECT_FALSE(r.backgroundStyle);
        } else {
            ASSERT_TRUE(r.backgroundStyle);
            EXPECT_EQ(r.backgroundStyle->image1, 42);
        }
        EXPECT_EQ(container->GetChild(0)->GetAbsRect(), KitBox(70, 80));
    }
}

TEST_F(GaugeReadersTest, LabelCountBeyondTheRecordMakesTheFileUnreadable)
{
    Controls::GaugeFields fields;
    fields.tagId = kS32Tag;
    fields.labelIds = {1};
    // 36 GiB of labels; and 3 labels, whose bytes the later record would hold.
    for (uint32_t count : {0x40000000u, 3u}) {
        fields.labelCountOverride = count;
        screen = {};
        screen.Settings().kind = 1;
        screen.Add(Controls::Gauge(Box(0, 0), fields));
        screen.Add(Controls::Bargraph(Box(0, 0), Controls::BargraphFields{}));
        // Starts as true, so the false expected below has to come from the reading itself.
        bool read = true;
        Read(read);
        EXPECT_FALSE(read) << count;
        EXPECT_TRUE(factory->gauges.empty());
    }
}

TEST_F(GaugeReadersTest, NullFactoryLeavesAnInertObject)
{
    ObjectReaderTable table;
    // The fixture's table already holds the recording factory. A fresh table replaces it as a
    // whole, so the null factory is used on its own.
    RegisterGaugeReaders(table, std::make_shared<GaugeControlFactoryNull>());
    readers = std::move(table);
    Controls::BargraphFields bar;
    bar.tagId = kS32Tag;
    screen.Add(Controls::Bargraph(Box(3, 4), bar));

    bool read = false;
    const auto container = Read(read);
    ASSERT_TRUE(read);
    ASSERT_EQ(container->GetNumberOfChildren(), 1u);
    // The cast tells the placeholder from a real bar graph, which would have the same rectangle.
    auto* inert = dynamic_cast<Deserialization::InertScreenObject*>(container->GetChild(0));
    ASSERT_NE(inert, nullptr);
    EXPECT_EQ(inert->GetAbsRect(), KitBox(3, 4));
    EXPECT_EQ(inert->GetTypeId(), 1006);
}

} // namespace

namespace {

TEST_F(GaugeReadersTest, DefaultFactoryMakesTheControlsAndReportsALimitNamingAMissingTag)
{
    ObjectReaderTable table;
    // Without a factory argument the readers use the default one, which makes real controls.
    RegisterGaugeReaders(table);
    readers = std::move(table);
    Controls::BargraphFields bar;
    bar.tagId = kS32Tag;
    bar.limitFlags = 0x01; // the minimum is a tag
    // With flag 0x01 set this field is a tag id. A limit naming a missing tag is only logged and
    // replaced by 0, whereas a missing value tag costs the whole control.
    bar.minimum = kMissingTag;
    bar.maximum = 100;
    bar.keyboardIndex = 0xFFFF;
    screen.Add(Controls::Bargraph(Box(3, 4), bar));
    Controls::GaugeFields gauge;
    gauge.tagId = kS32Tag;
    Controls::GaugeScaleFields scale;
    // The flag turns the scale's maximum into a tag id as well, here the same missing tag 30.
    scale.flags = GaugeScaleRecord::kMaximumIsTag;
    scale.maximum = kMissingTag;
    gauge.scales = {scale};
    screen.Add(Controls::Gauge(Box(50, 4, 100, 100), gauge));

    bool read = false;
    const auto container = Read(read);
    ASSERT_TRUE(read);
    // Read() is called without the trailer, so the two children are just the bar graph and the
    // gauge.
    ASSERT_EQ(container->GetNumberOfChildren(), 2u);
    auto* made = dynamic_cast<BargraphBase*>(container->GetChild(0));
    ASSERT_NE(made, nullptr);
    // Keyboard index 0xFFFF stands for no keyboard, and the control is then disabled for input.
    EXPECT_TRUE(made->Disabled) << "no keyboard: no entry";
    EXPECT_NE(dynamic_cast<Gauge*>(container->GetChild(1)), nullptr);
    // Both messages print the tag id in decimal: 30 is kMissingTag.
    EXPECT_TRUE(Logged("Bargraph: tag 30 of a limit does not exist; the constant 0 is used"));
    EXPECT_TRUE(Logged("Gauge: tag 30 of a scale bound does not exist; the constant 0 is used"));
}

} // namespace
