// Sliders read from a screen file through the object factory, operated by touches on the headless
// display: range and scale, rounding between position and value, the write-back to the tag (and
// through it to the PLC), the tag's limits, the look, and records that name tags the project does
// not have.

#include "SliderTestSupport.h"

#include "controls/valuefields/TypedSlider.h"
#include "tags/DisplayableValue.h"

#include <cmath>
#include <limits>

using namespace SliderFixture;

namespace {

constexpr uint32_t kFill = 0xFF00A000u;
constexpr uint32_t kKnobFrame = 0xFF000000u; // the control style's border colour

class SliderTest : public SliderScreen {
protected:
    // A horizontal slider of 220 x 30 pixels at (20, 20) whose 20-pixel knob travels 200 pixels.
    Slider* ShowHorizontal(uint32_t tagId, SliderBytes bytes, uint8_t objectFlags = 1)
    {
        // In the flags passed by these tests, 1 lets a plain press take the knob, 2 asks for a
        // long click and 3 for a double tap. Adding 0x80 writes the tag at every step of the drag.
        AddSlider({20, 20, 240, 50}, tagId, bytes, objectFlags);
        EXPECT_TRUE(Show());
        return SliderAt(0);
    }
    // The knob's left edge on the screen, in pixels.
    static int KnobLeft(Slider& slider) { return slider.Knob().GetAbsXPos() / kPx; }
};

TEST_F(SliderTest, RangeIsSpreadOverTheTrackByItsLength)
{
    // The track's maximum is the range times the scale: 100 x 200 and 40000 x 0.5 both give 20000
    // steps, while a range of 1000 is kept at one step per unit.
    struct Case {
        int64_t maximum;
        double scale;
        int32_t trackMaximum;
    };
    for (const Case& c : {Case{100, 200.0, 20000}, Case{1000, 1.0, 1000}, Case{40000, 0.5, 20000}}) {
        SCOPED_TRACE(c.maximum);
        MakeTag<int32_t>(1);
        // Each case starts from an empty screen file. Otherwise the sliders of earlier cases would
        // stay in it and SliderAt(0) would find the first one again.
        screen = ProjectWriter::ScreenFile();
        screen.Settings().rect = {0, 0, 320, 240};
        screen.Settings().kind = 2;
        Slider* slider = ShowHorizontal(1, SliderBytes{}.Range(0, c.maximum));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetTypeId(), 1016);
        // The knob needs its own 20 pixels within the 220, which leaves 200 for its left edge to
        // travel.
        EXPECT_EQ(slider->Track().GetMaxPos() - slider->Track().GetMinPos(), 200 * kPx);
        EXPECT_DOUBLE_EQ(slider->Scale(), c.scale);
        EXPECT_EQ(slider->Track().GetMinimum(), 0);
        EXPECT_EQ(slider->Track().GetMaximum(), c.trackMaximum);
        // The shown slider is removed before the next case sets up tag 1 anew, so none stays
        // attached to the previous tag.
        root.DeleteAllObjects();
    }
}

TEST_F(SliderTest, DraggingTheKnobWritesTheValueUnderThePointerOnRelease)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 0);
    Slider* slider = ShowHorizontal(1, SliderBytes{}.Range(0, 100));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(KnobLeft(*slider), 20);
    // The knob covers 20 to 40, so this press takes it at its middle, 10 pixels from the left
    // edge. That offset is kept during the drag: with the pointer at 80 the edge is at 70.
    display.TouchDown(30, 35);
    Steps();
    display.TouchMove(80, 35);
    Steps();
    EXPECT_EQ(tag->GetValue(), 0) << "without write-while-dragging the tag waits for the release";
    EXPECT_EQ(KnobLeft(*slider), 70) << "the knob follows the pointer, held where it was grabbed";
    display.TouchMove(130, 35);
    Steps();
    display.TouchUp(130, 35);
    Steps();
    // Pointer 110 px into the track, less half a knob: 100 of 200 px.
    EXPECT_EQ(tag->GetValue(), 50);
    // The knob rests at the place of the written value: 20 for the slider's left edge plus 100
    // pixels of travel.
    EXPECT_EQ(KnobLeft(*slider), 120);
    EXPECT_FALSE(slider->IsDragging());
}

TEST_F(SliderTest, WriteWhileDraggingSetsTheTagAtEveryStep)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 0);
    Slider* slider = ShowHorizontal(1, SliderBytes{}.Range(0, 100), 0x81);
    ASSERT_NE(slider, nullptr);
    display.TouchDown(30, 35);
    Steps();
    display.TouchMove(80, 35);
    Steps();
    // The knob's edge is at 70, which is 50 of 200 pixels and so a quarter of the range.
    EXPECT_EQ(tag->GetValue(), 25);
    display.TouchMove(400, 35);
    Steps();
    EXPECT_EQ(tag->GetValue(), 100) << "past the end the value is the end's";
    // The slider ends at 240, and the 20-pixel knob must fit inside it, so 220 is the furthest its
    // left edge can go.
    EXPECT_EQ(KnobLeft(*slider), 220) << "and the knob stays inside the track";
    display.TouchUp(400, 35);
    Steps();
    EXPECT_EQ(tag->GetValue(), 100);
}

TEST_F(SliderTest, ADirectionRunningFromTheRightWritesTheMinimumPastTheRightEnd)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 100);
    SliderBytes bytes = SliderBytes{}.Range(0, 100);
    bytes.direction = 3;
    Slider* slider = ShowHorizontal(1, bytes);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Track().GetBase(), 1);
    ASSERT_EQ(KnobLeft(*slider), 20) << "the maximum lies at the left end";
    // Half of the travel gives 50 in either direction, so the two drags to the ends below are what
    // prove the reversed order.
    Drag(30, 35, {{130, 35}});
    EXPECT_EQ(tag->GetValue(), 50);
    Drag(130, 35, {{300, 35}});
    EXPECT_EQ(tag->GetValue(), 0);
    // After the drag before, the knob covers 220 to 240, so the press at 225 hits it. The pointer
    // then goes beyond the left end, where this direction has its maximum.
    Drag(225, 35, {{0, 35}});
    EXPECT_EQ(tag->GetValue(), 100);
}

TEST_F(SliderTest, AVerticalSliderHasItsMinimumAtTheBottom)
{
    NumericValue<uint8_t>* tag = MakeTag<uint8_t>(1, 0);
    SliderBytes bytes = SliderBytes{}.Range(0, 200);
    bytes.direction = 0;
    // 220 pixels of height less the 20-pixel knob leave 200 of travel for 200 units, so one pixel
    // is one unit.
    AddSlider({20, 20, 50, 240}, 1, bytes);
    ASSERT_TRUE(Show());
    Slider* slider = SliderAt(0);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Knob().GetAbsYPos() / kPx, 220) << "value 0 at the bottom";
    // The track puts the knob's centre under the pointer: 110 px from the top is 100 of 200 px.
    Drag(35, 225, {{35, 130}});
    // The press at 225 was 5 pixels below the knob's top. If the knob were held there, as a
    // horizontal one is, its top would stop at 125 and the value would be 95; centring puts the
    // top at 120 and gives 100.
    EXPECT_EQ(tag->GetValue(), 100);
    // The knob now covers 120 to 140, so this press takes it again. The pointer's end lies below
    // the slider and is held to the minimum.
    Drag(35, 130, {{35, 400}});
    EXPECT_EQ(tag->GetValue(), 0);
}

TEST_F(SliderTest, InLongClickModeOnlyAHeldKnobCanBeDragged)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 0);
    Slider* slider = ShowHorizontal(1, SliderBytes{}.Range(0, 100), 2);
    ASSERT_NE(slider, nullptr);
    Drag(30, 35, {{130, 35}});
    EXPECT_EQ(tag->GetValue(), 0) << "a plain press does not take the knob";
    EXPECT_EQ(KnobLeft(*slider), 20);

    display.TouchDown(30, 35);
    Steps();
    // The pointer has to rest on the knob while the time passes; only then does the press count as
    // a long click and the following move drag the knob.
    world.clock.Advance(1000);
    Steps();
    display.TouchMove(130, 35);
    Steps();
    display.TouchUp(130, 35);
    Steps();
    EXPECT_EQ(tag->GetValue(), 50);
    // The release ends the long click, so the next drag needs a new one.
    EXPECT_FALSE(slider->Common().IsLongClickActive());
}

TEST_F(SliderTest, InDoubleClickModeADoubleTapTakesTheKnobByItsLeadingEdge)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 0);
    Slider* slider = ShowHorizontal(1, SliderBytes{}.Range(0, 100), 3);
    ASSERT_NE(slider, nullptr);
    Drag(30, 35, {{130, 35}});
    EXPECT_EQ(tag->GetValue(), 0) << "a single press does not take the knob";

    // The clock isn't advanced between the taps and they lie one pixel apart, so they count as one
    // double tap. The second press is left down, and the move that follows drags the knob.
    display.TouchDown(30, 35);
    display.TouchUp(30, 35);
    display.TouchDown(31, 35);
    Steps();
    display.TouchMove(130, 35);
    Steps();
    EXPECT_EQ(KnobLeft(*slider), 130) << "the knob's left edge jumps to the pointer";
    display.TouchUp(130, 35);
    Steps();
    // The release reckons from the knob's middle again: 130 less 20 for the slider's edge and 10
    // for half a knob is 100 of 200 pixels. That is why the knob settles at 120 after being drawn
    // at 130.
    EXPECT_EQ(tag->GetValue(), 50);
    EXPECT_EQ(KnobLeft(*slider), 120);
    EXPECT_FALSE(slider->Common().IsDoubleClickActive());
}

TEST_F(SliderTest, ResizingLaysTheKnobOutAgainAndKeepsTheValue)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 50);
    Slider* slider = ShowHorizontal(1, SliderBytes{}.Range(0, 100));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(KnobLeft(*slider), 120);
    // The new width leaves 100 pixels of travel. The value 50 is halfway, so the knob's left edge
    // goes to 20 + 50 = 70 while the tag stays untouched.
    slider->SetWidth(120 * kPx);
    EXPECT_EQ(slider->Track().GetWidth(), 120 * kPx);
    EXPECT_EQ(slider->Track().GetMaxPos() - slider->Track().GetMinPos(), 100 * kPx);
    EXPECT_EQ(KnobLeft(*slider), 70);
    EXPECT_EQ(tag->GetValue(), 50);
}

TEST_F(SliderTest, AHoldingStateConditionOfTheHeaderDisablesTheSlider)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 0);
    NumericValue<int32_t>* released = MakeTag<int32_t>(5, 0);
    ProjectWriter::ObjectRecord& record = AddSlider({20, 20, 240, 50}, 1, SliderBytes{}.Range(0, 100));
    // The condition has to be in the record before Show reads the screen. It holds while tag 5 is
    // 0, which disables the slider, and setting the tag to 1 lifts it.
    record.Header().stateTags[0] = 5;
    record.Header().stateBytes[0] = 2;
    record.Header().stateTagCount = 1;
    ASSERT_TRUE(Show());
    Slider* slider = SliderAt(0);
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->Disabled);
    Drag(30, 35, {{130, 35}});
    EXPECT_EQ(tag->GetValue(), 0);

    released->SetFromInt32(1);
    Steps();
    EXPECT_FALSE(slider->Disabled);
    // This is the same drag that had no effect above, so the lifted condition alone makes the
    // difference.
    Drag(30, 35, {{130, 35}});
    EXPECT_EQ(tag->GetValue(), 50);
}

TEST_F(SliderTest, ATapOnTheTrackAwayFromTheKnobChangesNothing)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 20);
    Slider* slider = ShowHorizontal(1, SliderBytes{}.Range(0, 100));
    ASSERT_NE(slider, nullptr);
    const int before = KnobLeft(*slider);
    // Value 20 puts the knob at 60 to 80, so the tap hits the bare track.
    Tap(200, 35);
    EXPECT_EQ(tag->GetValue(), 20);
    EXPECT_EQ(KnobLeft(*slider), before);
    // 20 units at 200 track steps each.
    EXPECT_EQ(slider->Track().GetValue(), 4000);
}

TEST_F(SliderTest, TheKnobFollowsTheTagAndTheTagsLimitsNarrowTheRange)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 10);
    // The tag's limits lie inside the slider's own 0 to 100, so they win at both ends, and the
    // whole track then stands for 10 to 50.
    tag->SetMinimum(10);
    tag->SetMaximum(50);
    Slider* slider = ShowHorizontal(1, SliderBytes{}.Range(0, 100));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Minimum(), 10.0);
    EXPECT_EQ(slider->Maximum(), 50.0);
    EXPECT_EQ(KnobLeft(*slider), 20);
    tag->SetFromInt32(30);
    Steps();
    EXPECT_EQ(KnobLeft(*slider), 120) << "halfway between the tag's limits";
    // Pulling past the end stops at the tag's maximum of 50, not at the 100 in the slider's
    // record.
    Drag(125, 35, {{400, 35}});
    EXPECT_EQ(tag->GetValue(), 50);
}

TEST_F(SliderTest, ALimitThatIsATagReconfiguresTheRangeWhenItChanges)
{
    NumericValue<int32_t>* limit = MakeTag<int32_t>(2, 100);
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 50);
    tag->SetMinimum(0);
    // The tag's upper limit refers to the other tag instead of holding a number, so the limit tag
    // has to exist first.
    tag->GetLimits()[NumericValueBase<int32_t>::SlotMaximum] = TagLimit<int32_t>{0, limit, true};
    // The record's own range is left empty, so the maximum of 100 checked below can come only from
    // the tag's limits.
    SliderBytes bytes = SliderBytes{}.Range(0, 0);
    bytes.flags = SliderRecord::kTagLimits;
    Slider* slider = ShowHorizontal(1, bytes);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Maximum(), 100.0);
    EXPECT_EQ(KnobLeft(*slider), 120);
    limit->SetFromInt32(50);
    Steps();
    EXPECT_EQ(slider->Maximum(), 50.0);
    EXPECT_EQ(KnobLeft(*slider), 220) << "the same value is now the maximum";
}

TEST_F(SliderTest, PositionsRoundToTheNearestValueAwayFromZeroFromTheFifthDecimal)
{
    struct Case {
        double x;
        double rounded;
    };
    // 2.49999 still counts as a half and goes up, while 2.4999 goes down. Small errors from
    // dividing by the scale therefore don't push an exact half to the wrong side. Negative values
    // behave as mirror images.
    for (const Case& c : {Case{2.49999, 3}, Case{2.4999, 2}, Case{2.5, 3}, Case{-2.5, -3}, Case{-2.4999, -2},
                          Case{0.0, 0}}) {
        EXPECT_EQ(std::trunc(SliderRound(c.x)), c.rounded) << c.x;
    }
}

TEST_F(SliderTest, TrackPositionsBecomeValuesOfTheTagsType)
{
    NumericValue<int8_t>* small = MakeTag<int8_t>(1, 0);
    NumericValue<float>* real = MakeTag<float>(2, 0.0f);
    // The range starts at -50, so position 0 is -50 and position 10000 is value 0. The expected
    // values follow from position / 200 - 50, as in 10499 / 200 - 50 = 2.495, which rounds to 2.
    AddSlider({20, 20, 240, 50}, 1, SliderBytes{}.Range(-50, 50));
    AddSlider({20, 60, 240, 90}, 2, SliderBytes{}.RangeDouble(0.0, 1.0));
    ASSERT_TRUE(Show());
    Slider* integer = SliderAt(0);
    Slider* floating = SliderAt(1);
    ASSERT_NE(integer, nullptr);
    ASSERT_NE(floating, nullptr);

    struct Case {
        int32_t position;
        int8_t value;
    };
    // Scale 200: position 9500 is -2.5 units, 9501 is -2.495.
    for (const Case& c : {Case{9500, -3}, Case{9501, -2}, Case{10500, 3}, Case{10499, 2}, Case{20000, 50}}) {
        integer->Track().SetValue(c.position);
        // The position is set and written directly, without touches, which allows positions that
        // no whole pixel would give.
        integer->WriteValueFromPosition(true);
        EXPECT_EQ(small->GetValue(), c.value) << c.position;
    }
    EXPECT_EQ(floating->Track().GetMaximum(), 20000);
    // The range of 1 is spread over 20000 steps, so 5001 / 20000 is 0.25005.
    floating->Track().SetValue(5001);
    floating->WriteValueFromPosition(true);
    EXPECT_FLOAT_EQ(real->GetValue(), 0.25005f) << "float values are not rounded";
}

TEST_F(SliderTest, AWholeDoubleRangeIsPrescaled)
{
    MakeTag<double>(1, 0.0);
    // The difference between these two ends is too large for a double and would become infinite.
    // With both ends divided by 10 first, the range is 0.2 times the largest double, which is the
    // divisor expected in the scale.
    Slider* slider = ShowHorizontal(
        1, SliderBytes{}.RangeDouble(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Prescale(), 10.0);
    EXPECT_DOUBLE_EQ(slider->Scale(), 20000.0 / (std::numeric_limits<double>::max() * 0.2));
    EXPECT_NEAR(slider->Track().GetMaximum(), 20000, 1);
    EXPECT_NEAR(slider->Track().GetValue(), 10000, 1) << "0 in the middle";
}

TEST_F(SliderTest, TheFillAndTheKnobAreDrawnWhereTheValuePutsThem)
{
    MakeTag<int32_t>(1, 50);
    SliderBytes bytes = SliderBytes{}.Range(0, 100);
    bytes.flags = SliderRecord::kBackgroundFill;
    bytes.fillColour = kFill;
    ASSERT_NE(ShowHorizontal(1, bytes), nullptr);
    // The fill is checked on both sides of the knob, so it covers the whole track and doesn't stop
    // at the value.
    EXPECT_EQ(Pixel(25, 35), kFill) << "fill at the minimum end";
    EXPECT_EQ(Pixel(235, 35), kFill) << "fill at the maximum end";
    EXPECT_EQ(Pixel(120, 35), kKnobFrame) << "knob frame's left edge at value 50";
    // The knob is 20 pixels wide from 120 on, so its last column is 139.
    EXPECT_EQ(Pixel(139, 35), kKnobFrame) << "knob frame's right edge";
    EXPECT_EQ(Pixel(130, 20), kKnobFrame) << "knob frame's top edge";
    EXPECT_EQ(Pixel(130, 35), kKnobColour) << "inside the knob its page's background";
    EXPECT_EQ(Pixel(10, 35), 0xFFFFFFFFu) << "the screen beside the slider";

    Drag(130, 35, {{30, 35}});
    EXPECT_EQ(Pixel(20, 35), kKnobFrame) << "the knob moved to the minimum";
    EXPECT_EQ(Pixel(30, 35), kKnobColour);
    // The place the knob left must be painted again; without that, its old frame would stay on the
    // screen.
    EXPECT_EQ(Pixel(120, 35), kFill) << "its old place shows the fill again";
}

TEST_F(SliderTest, ARangeEndNamingAMissingTagUsesTheTagsOwnLimitAndIsReported)
{
    NumericValue<int32_t>* tag = MakeTag<int32_t>(1, 0);
    tag->SetMinimum(-20);
    tag->SetMaximum(80);
    SliderBytes bytes;
    bytes.flags = SliderRecord::kMinimumIsTag | SliderRecord::kMaximumIsTag;
    const uint32_t missing = 39;
    // With these flags set, the bytes of a range end hold a tag id instead of a number. Ids this
    // small fit in the first byte, so the maximum below is set with a single assignment.
    std::memcpy(bytes.minimum.data(), &missing, 4);
    bytes.maximum[0] = 38;
    Slider* slider = ShowHorizontal(1, bytes);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Minimum(), -20.0) << "not the tag id read as a number";
    EXPECT_EQ(slider->Maximum(), 80.0);
    const auto texts = messages.Texts();
    // Each missing tag is reported once, the minimum's before the maximum's.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("tag 39"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("tag 38"), std::string::npos) << texts[1];
}

TEST_F(SliderTest, ARangeEndNamingATagFollowsIt)
{
    MakeTag<int32_t>(1, 0);
    NumericValue<int32_t>* maximum = MakeTag<int32_t>(2, 40);
    SliderBytes bytes;
    bytes.flags = SliderRecord::kMaximumIsTag;
    // This is the id of tag 2. The maximum expected below is 40, that tag's value, and not the 2
    // itself.
    bytes.maximum[0] = 2;
    Slider* slider = ShowHorizontal(1, bytes);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Maximum(), 40.0);
    maximum->SetFromInt32(60);
    Steps();
    EXPECT_EQ(slider->Maximum(), 60.0);
    EXPECT_TRUE(messages.Texts().empty()) << testing::PrintToString(messages.Texts());
}

TEST_F(SliderTest, ASliderOnAMissingOrNonNumericTagIsLeftOutAndTheScreenStillReads)
{
    MakeTag<int32_t>(1, 0);
    // Tag 2 exists but holds a truth value, which sets it apart from tag 30, which doesn't exist
    // at all. The two get different messages.
    TagRegistry::Instance().SetValue(2, TagRegistry::ValueWord::Owned(MakeNumericValueBool(false)));
    AddSlider({20, 20, 240, 50}, 30, SliderBytes{}.Range(0, 100));
    AddSlider({20, 60, 240, 90}, 2, SliderBytes{}.Range(0, 100));
    AddSlider({20, 100, 240, 130}, SliderRecord::kNoTag, SliderBytes{}.Range(0, 100));
    AddSlider({20, 140, 240, 170}, 1, SliderBytes{}.Range(0, 100));
    ASSERT_TRUE(Show());
    // Only the last of the four records becomes an object, so it is child 0. The three before it
    // are skipped without ending the reading of the screen.
    ASSERT_EQ(shown->GetNumberOfChildren(), 1u);
    EXPECT_NE(SliderAt(0), nullptr);
    const auto texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u) << "no slider wanted: no message";
    EXPECT_NE(texts[0].find("tag 30 does not exist"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("tag 2 is not a number"), std::string::npos) << texts[1];
}

TEST_F(SliderTest, AKnobSizeBeyondWhatTheKitHoldsIsCutAndTheSliderStillWorks)
{
    // 65535 pixels in 16.16 would wrap round to a knob of negative width.
    MakeTag<int32_t>(1, 50);
    SliderBytes bytes = SliderBytes{}.Range(0, 100);
    // The largest size the field can hold. The exact size after cutting is left open: the test
    // asks only that the edges are in order.
    bytes.knobSize = 0xFFFF;
    Slider* slider = ShowHorizontal(1, bytes);
    ASSERT_NE(slider, nullptr);
    const CGUIRect knob = slider->Knob().GetRelRect();
    EXPECT_GE(knob.x2, knob.x1) << "the knob's right edge lies right of its left edge";
    EXPECT_GE(knob.y2, knob.y1);
    // No result is checked after these touches; they only have to run through with a knob larger
    // than the slider.
    Drag(130, 35, {{30, 35}});
    Tap(200, 35);
}

} // namespace
