// Bar graphs: the bar and origin line by direction, scale position and the four numbers; the
// scale's ticks; colours and blinking by the tag's limits; the factory's choices and refusals.

#include "controls/gauges/BargraphFactory.h"
#include "project/ControlDefaults.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ObjectsTest::kPx;

// Ids 1 to 5 get their values in the fixture's constructor.
constexpr uint32_t kBarTag = 1;
constexpr uint32_t kBarLimitTag = 2;
constexpr uint32_t kBarFloatTag = 3;
constexpr uint32_t kBarBoolTag = 4;
constexpr uint32_t kBarTextTag = 5;
// No test registers this id, so looking it up shows how a bar graph treats a tag the registry does
// not know.
constexpr uint32_t kBarMissingTag = 39;

// The strategies' drawing as a list.
class BarRecorder final : public BarCanvas {
public:
    struct Call {
        bool line = false;
        CGUIRect rect;
        uint32_t colour = 0;
    };
    void FillRect(const CGUIRect& rect, uint32_t colour) override { calls.push_back({false, rect, colour}); }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) override
    {
        // The end points are stored as given, not sorted: the scale test takes x1 - x2 as a tick's
        // length and expects it to be positive.
        calls.push_back({true, CGUIRect(x1, y1, x2, y2), colour});
    }
    std::vector<Call> calls;
};

// The cast keeps the two's complement bits, so a negative operand such as -1 is stored as all ones
// in the unsigned field.
BargraphOperand Constant(int64_t value)
{
    BargraphOperand operand;
    operand.constant = static_cast<uint64_t>(value);
    return operand;
}

class BargraphTest : public testing::Test {
protected:
    BargraphTest()
    {
        auto value = MakeNumericValueS32(0);
        // The raw pointer is taken before the move below hands the value to the registry. It stays
        // usable only as long as the registry keeps that value.
        level = value.get();
        // The limits 20 and 80 lie well inside the range 0..100, which leaves values below, within
        // and above them for the colour test.
        level->SetHighLimit(80);
        level->SetLowLimit(20);
        TagRegistry::Instance().SetValue(kBarTag, TagRegistry::ValueWord::Owned(std::move(value)));
        // The limit test counts on this 100: with a minimum of 0 it puts the value 50 at half
        // height.
        tags.Make(kBarLimitTag, 100);
        TagRegistry::Instance().SetValue(kBarFloatTag, TagRegistry::ValueWord::Owned(MakeNumericValueFloat(0)));
        TagRegistry::Instance().SetValue(kBarBoolTag, TagRegistry::ValueWord::Owned(MakeNumericValueBool(false)));
        TagRegistry::Instance().SetValue(kBarTextTag,
                                         TagRegistry::ValueWord::Owned(CreateLocalStringValue(10, DataModel::StrEncoding::Type{})));
        record.tagId = kBarTag;
        // Each part has a colour of its own, so a recorded call can be traced to the background,
        // the scale or the bar by its colour alone.
        record.lineColour = 0xFF000001;
        record.backgroundColour = 0xFF000002;
        record.colourAbove = 0xFFFF0000;
        record.colourWithin = 0xFF00FF00;
        record.colourBelow = 0xFF0000FF;
        // The range 0..100 over the default height of 100 pixels makes one unit one pixel, so
        // expected positions can be read straight from the values.
        record.minimum = Constant(0);
        record.maximum = Constant(100);
        record.base = Constant(0);
    }

    // The object at (10, 20), 40 x 100 pixels, without a frame.
    std::unique_ptr<BargraphBase> Make(uint32_t tag = kBarTag, int16_t width = 40, int16_t height = 100)
    {
        ObjectHeader header;
        header.left = 10;
        header.top = 20;
        header.right = static_cast<int16_t>(10 + width);
        header.bottom = static_cast<int16_t>(20 + height);
        header.frameStyle = 5;
        // Until a bar graph exists, ref owns the displayable value and frees it when the factory
        // returns null or throws. Releasing it earlier would leak it in those cases; not releasing
        // it after success would delete it twice.
        auto ref = std::make_unique<DisplayableValue>(tag, uint8_t{0}, nullptr, uint16_t{0}, uint8_t{4});
        auto bar = BargraphFactory::CreateForType(nullptr, &binder, header, ref.get(), record, style);
        if (bar) {
            ref.release(); // the bar graph's common member owns it
        }
        return bar;
    }

    ObjectsTest::TagTable tags;
    ObjectsTest::RecordingServices services;
    // Make hands its address to the bar graph. The bar graphs are locals or temporaries of the
    // test bodies, so they are gone before this member is destroyed.
    ObjectsTest::DirectBinder binder;
    ControlDefaults style;
    // Not owned: it points into the value that the registry holds under kBarTag.
    NumericValue<int32_t>* level = nullptr;
    BargraphRecord record;
};

TEST_F(BargraphTest, BarAndOriginLineFollowDirectionScalePositionAndTheFourNumbers)
{
    // Bar and origin line relative to the inner rectangle's top left, in whole pixels.
    struct Case {
        const char* name;
        // Direction 0 grows upwards, 1 downwards, 2 to the right and 3 to the left. Scale 0 takes
        // no room; 1 takes it left of an upright bar; 2 takes it right of an upright bar or below
        // a lying one.
        uint8_t direction, scale;
        int64_t minimum, maximum, origin;
        int32_t value;
        CGUIRect bar;
        bool line;
        // Compared only when line is true; the other cases leave it empty.
        CGUIRect originLine;
    };
    const int32_t p = kPx;
    // Positions count from the top. Origin 50 and value 80 give a bar from 100 - 80 = 20 to 100 -
    // 50 = 50. With the range 100..0 the value 75 is 25 units from the minimum, so the bar starts
    // at 75. Sideways, 40 pixels stand for 100 units: origin 50 lies at 20 and value 75 at 30.
    // 0xF0001 is 15 * 65536 + 1.
    const Case cases[] = {
        {"half of 0..100 fills the lower half", 0, 0, 0, 100, 0, 50, {0, 50 * p, 40 * p, 100 * p}, false, {}},
        {"origin 50, value 80", 0, 0, 0, 100, 50, 80, {0, 20 * p, 40 * p, 50 * p}, true, {0, 50 * p, 40 * p, 51 * p}},
        {"origin 50, value 20", 0, 0, 0, 100, 50, 20, {0, 50 * p, 40 * p, 80 * p}, true, {0, 50 * p, 40 * p, 51 * p}},
        {"equal bounds: one full length per unit", 0, 0, 10, 10, 10, 10, {0, 100 * p, 40 * p, 100 * p}, false, {}},
        {"maximum below minimum grows as the value falls", 0, 0, 100, 0, 100, 75,
         {0, 75 * p, 40 * p, 100 * p}, false, {}},
        {"downward", 1, 0, 0, 100, 0, 30, {0, 0, 40 * p, 30 * p}, false, {}},
        {"scale left keeps 15 px and a unit clear", 0, 1, 0, 100, 0, 50, {0xF0001, 50 * p, 40 * p, 100 * p}, false, {}},
        {"scale right", 0, 2, 0, 100, 0, 50, {0, 50 * p, 40 * p - 0xF0001, 100 * p}, false, {}},
        {"rightward with origin 50", 2, 0, 0, 100, 50, 75, {20 * p, 0, 30 * p, 100 * p}, true, {20 * p - p, 0, 20 * p, 100 * p}},
        {"leftward", 3, 2, 0, 100, 0, 25, {30 * p, 0, 40 * p, 100 * p - 0xF0001}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record.direction = c.direction;
        record.scalePosition = c.scale;
        record.minimum = Constant(c.minimum);
        record.maximum = Constant(c.maximum);
        record.base = Constant(c.origin);
        level->SetFromInt32(c.value);
        auto bar = Make(kBarTag, c.direction < 2 ? 40 : 40, c.direction < 2 ? 100 : 100);
        ASSERT_TRUE(bar);
        bar->UpdateLayout();
        const CGUIRect inner = bar->InnerRect();
        const CGUIRect got = bar->BarRect();
        EXPECT_EQ(got.x1 - inner.x1, c.bar.x1);
        EXPECT_EQ(got.y1 - inner.y1, c.bar.y1);
        EXPECT_EQ(got.x2 - inner.x1, c.bar.x2);
        EXPECT_EQ(got.y2 - inner.y1, c.bar.y2);
        // An origin at the minimum gets no line. Otherwise the line is one pixel thick and lies on
        // the side of lower values: 50 to 51 for an upward bar, 19 to 20 for a rightward one.
        EXPECT_EQ(bar->DrawsOriginLine(), c.line);
        if (c.line) {
            const CGUIRect& line = bar->OriginLine()->Line();
            EXPECT_EQ(line.y1 - inner.y1, c.originLine.y1);
            EXPECT_EQ(line.y2 - inner.y1, c.originLine.y2);
            EXPECT_EQ(line.x1 - inner.x1, c.originLine.x1);
            EXPECT_EQ(line.x2 - inner.x1, c.originLine.x2);
        }
    }
}

TEST_F(BargraphTest, AValueFarOutsideTheRangeStopsAFewPixelsBeyondTheInnerRectangle)
{
    // At one pixel per unit, 2000000000 pixels in 16.16 would need 2000000000 * 65536, far more
    // than an int32_t holds. The position therefore has to be limited before it becomes a
    // coordinate.
    for (int32_t value : {2000000000, -2000000000}) {
        SCOPED_TRACE(value);
        level->SetFromInt32(value);
        auto bar = Make();
        bar->UpdateLayout();
        const CGUIRect inner = bar->InnerRect();
        EXPECT_GE(bar->BarRect().y1, inner.y1 - 4 * kPx);
        EXPECT_LE(bar->BarRect().y2, inner.y2 + 4 * kPx);
    }
}

TEST_F(BargraphTest, ScaleOfFourDivisionsOverOneHundredPixels)
{
    // Scale left of an upward bar: S is the object less one pixel at right and bottom, so a
    // 101-pixel-high object gives a 100-pixel scale.
    record.scalePosition = 1;
    record.divisionCount = 4;
    auto bar = Make(kBarTag, 40, 101);
    BarRecorder canvas;
    bar->DrawOn(canvas);
    // The background, the base line and 4 + 1 ticks make seven calls. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_GE(canvas.calls.size(), 7u);
    const CGUIRect outer = bar->OuterRect();
    const auto& base = canvas.calls[1];
    EXPECT_TRUE(base.line);
    EXPECT_EQ(base.rect.x1, outer.x1 + 10 * kPx);
    for (int i = 0; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const auto& tick = canvas.calls[2 + static_cast<std::size_t>(i)];
        // Four divisions of 100 pixels are 25 pixels each, counted from the top, so tick 4 lies
        // 100 pixels down.
        EXPECT_EQ(tick.rect.y1, outer.y1 + i * 25 * kPx);
        const int32_t length = tick.rect.x1 - tick.rect.x2;
        // The two end ticks are twice as long as the three between them.
        EXPECT_EQ(length, (i == 0 || i == 4) ? 10 * kPx : 5 * kPx);
        EXPECT_EQ(tick.colour, record.lineColour);
    }
}

TEST_F(BargraphTest, ColourByTheLimitsAndBlinkingInItsPhaseLeavesBackgroundAndScale)
{
    struct Case {
        int32_t value;
        uint32_t colour;
    };
    record.blinkFlags = BargraphRecord::kBlinkAbove;
    // A scale is needed here so that every phase has something in lineColour to look for.
    record.scalePosition = 2;
    auto bar = Make();
    // The limits themselves still count as within: 80 and 20 keep the middle colour, while 81 and
    // 19 change it.
    for (const Case& c : {Case{80, 0xFF00FF00}, Case{81, 0xFFFF0000}, Case{20, 0xFF00FF00}, Case{19, 0xFF0000FF}}) {
        SCOPED_TRACE(c.value);
        level->SetFromInt32(c.value);
        EXPECT_EQ(bar->GetRangeColour(), c.colour);
        // The value 19 is outside the limits too but does not blink, because only kBlinkAbove is
        // set.
        EXPECT_EQ(bar->ShouldBlink(), c.value == 81);
    }
    level->SetFromInt32(90);
    // Membership in the blink group is checked only after the pending GUI calls have run; the loop
    // above looks at the bar graph's own answers and does not need them.
    ObjectsTest::RunGuiCalls();
    EXPECT_EQ(services.blink.members.count(bar.get()), 1u);
    for (bool phase : {false, true, false}) {
        SCOPED_TRACE(phase);
        services.blink.phase = phase;
        BarRecorder canvas;
        bar->DrawOn(canvas);
        ASSERT_FALSE(canvas.calls.empty());
        EXPECT_EQ(canvas.calls.front().colour, record.backgroundColour);
        // The bar is drawn last, so the last call has its colour when it is visible. In the true
        // phase the bar is left out and the last call belongs to another part.
        const bool barDrawn = canvas.calls.back().colour == record.colourAbove;
        EXPECT_EQ(barDrawn, !phase);
        EXPECT_TRUE(std::any_of(canvas.calls.begin(), canvas.calls.end(),
                                [&](const BarRecorder::Call& call) { return call.colour == record.lineColour; }));
    }
    level->SetFromInt32(50);
    ObjectsTest::RunGuiCalls();
    EXPECT_EQ(services.blink.members.count(bar.get()), 0u);
}

TEST_F(BargraphTest, LimitFromATagFollowsItAndAnUnknownTagCountsAsZero)
{
    record.limitFlags = 0x10 | 0x01; // maximum and minimum are tags
    record.maximum = BargraphOperand::Decode(reinterpret_cast<const uint8_t*>(&kBarLimitTag), true, false);
    const uint32_t missing = kBarMissingTag;
    record.minimum = BargraphOperand::Decode(reinterpret_cast<const uint8_t*>(&missing), true, false);
    level->SetFromInt32(50);
    auto bar = Make();
    bar->UpdateLayout();
    // The unknown minimum counts as 0 and the maximum tag holds 100, so the value 50 reaches half
    // of the 100 pixels.
    EXPECT_EQ(bar->BarRect().y1 - bar->InnerRect().y1, 50 * kPx);
    TagRegistry::Instance().Find(kBarLimitTag)->SetFromInt32(200);
    bar->UpdateLayout();
    // With the maximum at 200 the value 50 fills only 25 pixels, which puts the top at 100 - 25 =
    // 75.
    EXPECT_EQ(bar->BarRect().y1 - bar->InnerRect().y1, 75 * kPx);
    // Read while the bar graph is alive; after the reset the binder must have seen as many unbinds
    // as there were binds.
    const int bound = binder.bound;
    bar.reset();
    EXPECT_EQ(binder.unbound, bound);
}

TEST_F(BargraphTest, FactoryChoosesByTypeThenDirectionThenScalePosition)
{
    struct Case {
        const char* name;
        uint32_t tag;
        uint8_t direction, scale;
        bool made;
        // Null means that no exception is expected and made decides; otherwise made is not looked
        // at.
        const char* error;
    };
    // An unsuitable type gives a null pointer, even with direction 9, so the type is judged before
    // the direction. For a float tag a bad direction or scale position throws instead.
    const Case cases[] = {
        {"bool", kBarBoolTag, 0, 0, false, nullptr},
        {"bool with direction 9", kBarBoolTag, 9, 0, false, nullptr},
        {"string", kBarTextTag, 0, 0, false, nullptr},
        {"missing tag", kBarMissingTag, 0, 0, false, nullptr},
        {"float, direction 4", kBarFloatTag, 4, 0, false, BargraphFactory::kInvalidDirection},
        {"float, direction 3, scale 3", kBarFloatTag, 3, 3, false, BargraphFactory::kInvalidScalePosition},
        {"float, direction 3, scale 2", kBarFloatTag, 3, 2, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record.direction = c.direction;
        record.scalePosition = c.scale;
        if (c.error != nullptr) {
            try {
                Make(c.tag);
                ADD_FAILURE() << "no exception";
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            continue;
        }
        EXPECT_EQ(Make(c.tag) != nullptr, c.made);
    }
}

TEST_F(BargraphTest, TagLimitsStandForTheOperandsAndTheInitialValueForTheOrigin)
{
    auto value = MakeNumericValueFloat(25.0f);
    value->SetMinimum(-100.0f);
    value->SetMaximum(100.0f);
    // These limits differ from the minimum and maximum on purpose: over -1000..1000 the value 75
    // would lie 53.75 pixels up instead of 87.5.
    value->SetHighLimit(1000.0f);
    value->SetLowLimit(-1000.0f);
    TagRegistry::Instance().SetValue(kBarFloatTag, TagRegistry::ValueWord::Owned(std::move(value)));
    // Make passes its tag only to the displayable value, so the record's own id has to be changed
    // here.
    record.tagId = kBarFloatTag;
    // The record still holds the constants 0, 100 and 0. Using those would give a bar from 25 to
    // 100 instead of 12 to 37.
    record.useTagLimits = true;
    auto bar = Make(kBarFloatTag);
    // Set after the bar graph was made: the value moves to 75 while the origin stays at the
    // initial 25.
    TagRegistry::Instance().Find(kBarFloatTag)->SetFromFloat(75.0f);
    bar->UpdateLayout();
    // Origin 25 of -100..100 lies 62.5 px above the bottom, the value 75 87.5 px: both rounded.
    EXPECT_EQ(bar->BarRect().y1 - bar->InnerRect().y1, 12 * kPx);
    // Heights of 62.5 and 87.5 pixels, counted as 63 and 88, leave 37 and 12 pixels from the top.
    EXPECT_EQ(bar->BarRect().y2 - bar->InnerRect().y1, 37 * kPx);
    EXPECT_TRUE(bar->DrawsOriginLine());
}

} // namespace
