// A slider on a tag of the simulated PLC: what the drag puts in the tag is in the PLC's memory at
// once, as a typed value is. With the PLC's communication switched off a drag leaves the tag as it
// was, says so once however many steps wrote, the knob goes back to the tag's value, and the PLC
// gets nothing of it when it is back.

#include "SliderTestSupport.h"

#include "tests/platform/lq/OperatorPlc.h"

namespace {

constexpr const char* kNotWritten = "The value entered could not be written to the PLC";

class SliderPlcTest : public SliderFixture::SliderScreen {
protected:
    // The knob's left edge in pixels, relative to the slider.
    static int KnobLeft(Slider& slider) { return slider.Knob().GetRelRect().x1 / SliderFixture::kPx; }

    LqTest::OperatorPlc plc;
};

TEST_F(SliderPlcTest, ADragEndsWithThePlcHoldingTheRoundedValueAtOnce)
{
    NumericValue<int16_t>* tag = MakeTag<int16_t>(1, 0);
    plc.Place(*tag, 8);
    ASSERT_TRUE(plc.Start());

    // 0 to 100 over 200 px of travel: 200 track steps per unit, so positions between units occur.
    AddSlider({20, 20, 240, 50}, 1, SliderFixture::SliderBytes{}.Range(0, 100));
    ASSERT_TRUE(Show());
    Drag(30, 35, {{97, 35}});
    // Pointer 77 px into the track, less half a knob: 67 of 200 px, 33.5 units.
    EXPECT_EQ(tag->GetValue(), 34);
    EXPECT_EQ(plc.At(8), 34) << "written with the release, not left for the communication's next cycle";
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(SliderPlcTest, ADragThePlcDidNotTakeLeavesTheTagIsSaidOnceAndIsNotWrittenLater)
{
    NumericValue<int16_t>* tag = MakeTag<int16_t>(1, 0);
    plc.Place(*tag, 8);
    ASSERT_TRUE(plc.Start());
    // Written at every step of the drag.
    AddSlider({20, 20, 240, 50}, 1, SliderFixture::SliderBytes{}.Range(0, 100), 0x81);
    ASSERT_TRUE(Show());
    Slider* slider = dynamic_cast<Slider*>(shown->GetChild(0));
    ASSERT_NE(slider, nullptr);
    const int knobBefore = KnobLeft(*slider);

    ASSERT_TRUE(plc.Off());
    Drag(30, 35, {{60, 35}, {97, 35}, {150, 35}});
    EXPECT_EQ(tag->GetValue(), 0) << "the tag keeps the value its PLC has";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNotWritten}) << "one message for the whole drag";
    EXPECT_EQ(KnobLeft(*slider), knobBefore) << "the knob shows the tag's value again";

    ASSERT_TRUE(plc.On());
    plc.Cycle();
    EXPECT_EQ(plc.At(8), 0) << "nothing of the drag arrives later";

    // The next drag is a touch of its own: with the PLC back it writes.
    Drag(30, 35, {{97, 35}});
    EXPECT_EQ(tag->GetValue(), 34);
    EXPECT_EQ(plc.At(8), 34);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

} // namespace
