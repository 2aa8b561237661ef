/*
 * Checks which draw calls the frames, backgrounds and state conditions of a control produce, and
 * when a control joins or leaves the blink set. A test attaches painters, items or a BindingRecord
 * to the object's Common part, draws into a RecordingCanvas and compares the recorded calls
 * instead of pixels. States come from tags, which are made before the record that refers to them
 * is loaded, or from the pressed object in the event handler. That handler is shared by the whole
 * program, so it is reset after use. The blink tests pass tag changes to BlinkConditions by hand.
 */
#include "tests/objects/support/ObjectsTestSupport.h"

#include "objects/core/ScreenObjectBases.h"
#include "objects/shapes/BlinkConditions.h"
#include "objects/style/ColourBinding.h"
#include "objects/style/ColourSource.h"
#include "objects/style/FrameStyleHolder.h"
#include "objects/style/FrameStyles.h"
#include "platform/kit/CGUIEventHandler.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ObjectsTest;

// A control style with distinct colours and the line widths 1 (normal) and 3 (pressed).
ControlDefaults Style()
{
    ControlDefaults style;
    // The values tell which entry a painter used: 0xFF00BB00 is the normal line, 0xFFAA0000 the
    // pressed line and 0xFF0000CC the pressed fill of the plain style. The widths at the end work
    // the same way, with 2 for the 3D border, 3 for the pressed line and 4 for the pressed plain
    // style.
    style.fields = {0xFF000001, 0xFF000002, 0xFFAA0000, 0xFF00BB00, 0xFF000004, 0xFFEEEEEE,
                    0xFF000006, 0xFF333333, 0xFF0000CC, 2,          1,          1,
                    1,          3,          4};
    return style;
}

// Provides one object of 30 x 40 px at (10, 20), so its right and bottom edges are 40 and 60. The
// object is declared last and therefore destroyed first, while the tags, services and binder still
// exist.
class PaintersTest : public ::testing::Test {
protected:
    PaintersTest()
    {
        object = std::make_unique<ScreenObjectBase>(nullptr, &binder);
        SetObjectRect(*object, CGUIRect::FromSize(10 * kPx, 20 * kPx, 30 * kPx, 40 * kPx));
    }
    // Clears the shared pressed object even when a test stops early, so that the next test does
    // not start with a pressed control.
    ~PaintersTest() override { CGUIEventHandler::GetInstance().Reset(); }

    // Disables the object through a state condition of the kind (tag 1 must be 0).
    static void DisableWithKind(ScreenObjectBase& o, uint8_t kind)
    {
        BindingRecord record;
        record.stateCount = 1;
        // Unused places hold -1, and stateCount says that just the first one counts. Tag 1 has to
        // exist with the value 0 before this is called, or the condition does not hold.
        record.stateTags = {1, -1, -1, -1};
        record.stateKinds = {kind, 0, 0, 0};
        o.Common().LoadItems(false, record, {});
    }

    TagTable tags;
    RecordingServices services;
    DirectBinder binder;
    std::unique_ptr<ScreenObjectBase> object;
};

// One painter style in one state, with the call it must record. The border width is checked even
// where nothing is drawn, because it does not depend on a frame being visible.
struct PainterCase {
    const char* name;
    uint8_t style;
    enum { Normal, Pressed, DisabledKind2, DisabledKind5 } state;
    DrawCall expected; // the frame painter's one call; what "" means nothing drawn
    int32_t borderWidth;
};

TEST_F(PaintersTest, TheFramePainterFollowsTheStyleAndTheState)
{
    const int32_t x1 = 10 * kPx, y1 = 20 * kPx, x2 = 40 * kPx, y2 = 60 * kPx;
    // In a "border" call the last number is the look: 1 raised, 0 sunken, 2 flat or disabled. In a
    // "frame" call it is the line width. Kind 5 keeps the normal look and halves the alpha of a
    // line, 0xFF00BB00 to 0x8000BB00. Kind 2 draws the 3D border in the disabled look and narrows
    // it from 2 px to 1.
    const PainterCase cases[] = {
        {"3D raised", 0, PainterCase::Normal, {"border", x1, y1, x2, y2, 0, 1}, 2 * kPx},
        {"3D sunken while pressed", 0, PainterCase::Pressed, {"border", x1, y1, x2, y2, 0, 0}, 2 * kPx},
        {"3D disabled look in kind 2", 0, PainterCase::DisabledKind2, {"border", x1, y1, x2, y2, 0, 2}, kPx},
        {"3D disabled in kind 5 stays raised", 0, PainterCase::DisabledKind5, {"border", x1, y1, x2, y2, 0, 1}, 2 * kPx},
        {"line border", 1, PainterCase::Normal, {"frame", x1, y1, x2, y2, 0xFF00BB00, kPx}, kPx},
        {"line border pressed", 1, PainterCase::Pressed, {"frame", x1, y1, x2, y2, 0xFFAA0000, 3 * kPx}, 3 * kPx},
        {"line border disabled shows no pressed look", 1, PainterCase::DisabledKind2,
         {"frame", x1, y1, x2, y2, 0xFF00BB00, kPx}, kPx},
        {"line border at alpha 128 in kind 5", 1, PainterCase::DisabledKind5,
         {"frame", x1, y1, x2, y2, 0x8000BB00, kPx}, kPx},
        {"flat 3D", 3, PainterCase::Pressed, {"border", x1, y1, x2, y2, 0, 2}, kPx},
        {"plain without fill", 5, PainterCase::Pressed, {}, 4 * kPx},
        {"plain fills while pressed", 7, PainterCase::Pressed, {"fill", x1, y1, x2, y2, 0xFF0000CC, 0}, 4 * kPx},
        {"plain, not pressed", 7, PainterCase::Normal, {}, 0},
    };
    // Set to 0 before the loop, so a state condition loaded inside it holds at once.
    tags.Make(1, 0);
    for (const PainterCase& c : cases) {
        // A new object for each case, so conditions and painters of earlier cases cannot add up.
        ScreenObjectBase o(nullptr, &binder);
        SetObjectRect(o, CGUIRect::FromSize(x1, y1, 30 * kPx, 40 * kPx));
        o.Common().SetFramePainter(FrameStyleFactory::Create(&o.Common(), Style(), c.style, false));
        // A transparent background: the plain style fills only behind transparent items.
        o.Common().AddBoundItem(std::make_unique<FrameStyleHolder>(&o.Common(), nullptr, 0x00FFFFFF, 0, false));
        if (c.state == PainterCase::Pressed) {
            CGUIEventHandler::GetInstance().SetPressedObject(&o);
        } else if (c.state == PainterCase::DisabledKind2) {
            DisableWithKind(o, 2);
        } else if (c.state == PainterCase::DisabledKind5) {
            DisableWithKind(o, 5);
        }
        RecordingCanvas canvas;
        // Calls the painter directly, so the canvas records the frame without the background item.
        // The result tells whether anything was drawn.
        const bool drew = o.Common().GetFrameStyle()->Draw(canvas);
        if (c.expected.what.empty()) {
            EXPECT_FALSE(drew) << c.name;
            EXPECT_TRUE(canvas.calls.empty()) << c.name;
        } else {
            EXPECT_TRUE(drew) << c.name;
            EXPECT_EQ(canvas.calls, std::vector<DrawCall>{c.expected}) << c.name;
        }
        EXPECT_EQ(o.Common().GetFrameStyle()->GetBorderWidth(), c.borderWidth) << c.name;
        // The handler still points to this case's object, which ends with the loop's body, so the
        // pointer is cleared first.
        CGUIEventHandler::GetInstance().Reset();
    }
}

TEST_F(PaintersTest, ABackgroundFillsInsideTheFrameAndTakesTheStateColourOfKind1)
{
    object->Common().SetFramePainter(FrameStyleFactory::Create(&object->Common(), Style(), 1, false));
    auto* frame = object->Common().GetFrameStyle();
    // Given the frame, the background keeps clear of its 1 px border: 10, 20, 40, 60 becomes 11,
    // 21, 39, 59.
    object->Common().AddBoundItem(std::make_unique<FrameStyleHolder>(&object->Common(), frame, 0xFF102030, 0, false));
    RecordingCanvas canvas;
    object->Common().Draw(canvas);
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0], (DrawCall{"fill", 11 * kPx, 21 * kPx, 39 * kPx, 59 * kPx, 0xFF102030, 0}));
    EXPECT_EQ(canvas.calls[1].what, "frame") << "decorations after the items";

    tags.Make(1, 0);
    BindingRecord record;
    record.stateCount = 1;
    record.stateTags = {1, -1, -1, -1};
    record.stateKinds = {1, 0, 0, 0};
    // State values are signed, so the cast carries the colour's bits over unchanged.
    record.stateValues = {int32_t(0xFF445566), 0, 0, 0};
    object->Common().LoadItems(false, record, {});
    canvas.calls.clear();
    // Draws the background item on its own, which leaves the frame out of the recording. A state
    // of kind 1 replaces the item's own colour.
    object->Common().GetItem(0)->Draw(canvas);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].colour, 0xFF445566u);
}

TEST_F(PaintersTest, ABlinkingBackgroundAlternatesItsColoursOnTheBlinkPhase)
{
    // The two colours are those of the two phases, and the last argument turns blinking on.
    // Without a frame there is no border to keep clear of.
    object->Common().AddBoundItem(
        std::make_unique<FrameStyleHolder>(&object->Common(), nullptr, 0xFF00FF00, 0xFFFF0000, true));
    EXPECT_TRUE(services.blink.members.contains(object.get())) << "joins the blink set when its page is shown";
    std::vector<uint32_t> colours;
    // The phase is set by hand, so no time has to pass: false shows the first colour and true the
    // second.
    for (bool phase : {false, true, false, true}) {
        services.blink.phase = phase;
        RecordingCanvas canvas;
        object->Common().Draw(canvas);
        ASSERT_EQ(canvas.calls.size(), 1u);
        colours.push_back(canvas.calls[0].colour);
    }
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFF00FF00, 0xFFFF0000, 0xFF00FF00, 0xFFFF0000}));
}

TEST_F(PaintersTest, AStateOfKind4FillsAtAlpha192AndKind3HatchesBelowTheText)
{
    tags.Make(1, 0);
    BindingRecord record;
    record.stateCount = 1;
    record.stateTags = {1, -1, -1, -1};
    record.stateKinds = {4, 0, 0, 0};
    record.stateValues = {int32_t(0xFF112233), 0, 0, 0};
    object->Common().LoadItems(false, record, {});
    RecordingCanvas canvas;
    // The object has neither items nor a frame, so the one recorded fill comes from the state.
    // Alpha 192 is 0xC0, which turns 0xFF112233 into 0xC0112233.
    object->Common().Draw(canvas);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0], (DrawCall{"fill", 10 * kPx, 20 * kPx, 40 * kPx, 60 * kPx, 0xC0112233, 0}));

    auto hatched = std::make_unique<ScreenObjectBase>(nullptr, &binder);
    SetObjectRect(*hatched, CGUIRect::FromSize(0, 0, 12 * kPx, 6 * kPx));
    // Reuses the record with another kind. Tag 1 is still 0, so the condition holds for the new
    // object too.
    record.stateKinds = {3, 0, 0, 0};
    hatched->Common().LoadItems(false, record, {});
    canvas.calls.clear();
    hatched->Common().Draw(canvas);
    ASSERT_EQ(canvas.calls.size(), 1u);
    // x from -6 px in steps of 6 px while left of 12 px: three steps, two segments each.
    EXPECT_EQ(canvas.calls[0], (DrawCall{"segments", 0, 0, 0, 0, 0xFF112233, 6}));
}

TEST_F(PaintersTest, NothingIsDrawnWhenTheDrawCheckDeclines)
{
    object->Common().AddBoundItem(std::make_unique<FrameStyleHolder>(&object->Common(), nullptr, 0xFF00FF00, 0, false));
    services.drawAllowed = false;
    RecordingCanvas canvas;
    // Returns true although nothing is recorded: a declined draw is not reported as a failure.
    EXPECT_TRUE(object->Common().Draw(canvas));
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(PaintersTest, ColourBindingsAndColourSources)
{
    TagValue* colour = tags.MakeU32(5, 0x80FF0000);
    // Kind 1 takes the last field as a tag id. The binding reads the tag at each Get, so the
    // change below shows without binding again.
    ColourBinding fromTag = ColourBinding::FromSpec(&object->Common(), nullptr, ColourSpec{1, 0xFFFF, 5});
    EXPECT_EQ(fromTag.Get(), 0x80FF0000u) << "the tag's value, alpha byte included";
    colour->SetFromUInt32(0x00FF00FF);
    EXPECT_EQ(fromTag.Get(), 0x00FF00FFu);
    ColourBinding constant = ColourBinding::FromSpec(&object->Common(), nullptr, ColourSpec{0, 0xFFFF, 5});
    EXPECT_EQ(constant.Get(), 5u) << "kind 0 takes the field as the colour, not as a tag";
    EXPECT_EQ(constant.GetTag(), nullptr);
    ColourBinding missing = ColourBinding::FromSpec(&object->Common(), nullptr, ColourSpec{1, 0xFFFF, 99});
    EXPECT_EQ(missing.Get(), 0u) << "an unknown tag gives transparent";

    // Without a control the source ignores both colours it was given and falls back to black text
    // on light grey.
    const ColourSource none(nullptr, 0xFF123456, 0xFF654321);
    EXPECT_EQ(none.GetTextColour(), 0xFF000000u);
    EXPECT_EQ(none.GetBackgroundColour(), 0xFFC0C0C0u);
    // Created before the state is loaded, yet it gives the changed alpha afterwards, so the state
    // is looked up when a colour is asked for.
    const ColourSource list(&object->Common(), 0xFF123456, 0xFF654321);
    tags.Make(1, 0);
    DisableWithKind(*object, 5);
    EXPECT_EQ(list.GetTextColour(), 0x80123456u) << "the control's state alpha";
    EXPECT_EQ(list.GetBackgroundColour(), 0x80654321u);
}

class BlinkConditionsTest : public PaintersTest {
protected:
    // Both conditions follow tags 11 and 12 and blink at value 1.
    void ResolveBoth()
    {
        // Fills the existing member in place. The tags 11 and 12 have to be made before Resolve,
        // which looks at their values and may start the blink at once.
        BlinkConditions::FromRecord(blink, &object->Common(), 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40, 11, 12);
        blink.Resolve();
    }
    void Change(TagValue* tag, int32_t value)
    {
        tag->SetFromInt32(value);
        // Changing the tag alone is not enough in these tests: the condition learns of it through
        // this call, which names the tag by its data.
        blink.OnTagChanged(tag->GetData());
    }
    BlinkConditions blink;
};

TEST_F(BlinkConditionsTest, AConditionWithoutTagBlinksForEver)
{
    // With -1 for both tags there is nothing to wait for, so Resolve alone puts the object into
    // the blink set.
    BlinkConditions::FromRecord(blink, &object->Common(), 0x02, -1, -1);
    blink.Resolve();
    EXPECT_TRUE(services.blink.members.contains(object.get()));
    EXPECT_TRUE(blink.IsActive1());
}

TEST_F(BlinkConditionsTest, TwoTagConditionsBlinkWhileEitherHoldsAndShowTheObjectAtTheEnd)
{
    TagValue* a = tags.Make(11, 0);
    TagValue* b = tags.Make(12, 0);
    ResolveBoth();
    EXPECT_FALSE(services.blink.members.contains(object.get()));
    Change(a, 1);
    Change(b, 1);
    EXPECT_TRUE(services.blink.members.contains(object.get()));
    // The object leaves the set only when neither condition holds, so the order in which the two
    // tags fall does not matter.
    Change(a, 0);
    EXPECT_TRUE(services.blink.members.contains(object.get())) << "b still holds";
    object->Invisible = true; // left hidden by the blink's off phase
    Change(b, 0);
    EXPECT_FALSE(services.blink.members.contains(object.get()));
    EXPECT_FALSE(object->Invisible);
}

TEST_F(BlinkConditionsTest, TheEndOfABlinkLeavesAnObjectHiddenThatItsVisibilityConditionHides)
{
    // Already 1 when the conditions are resolved, so the blink starts without any tag change.
    TagValue* a = tags.Make(11, 1);
    tags.Make(12, 0);
    TagValue* visible = tags.Make(13, 1);
    BindingRecord record;
    record.visibilityCount = 1;
    record.visibilityTags = {13, -1, -1, -1};
    object->Common().LoadItems(false, record, {});
    ResolveBoth();
    ASSERT_TRUE(services.blink.members.contains(object.get()));
    visible->SetFromInt32(0);
    // The visibility condition acts through a queued GUI call, so the object is hidden only after
    // this has run.
    RunGuiCalls();
    ASSERT_TRUE(object->Invisible);
    // Ends the blink, which would normally show the object again. The condition on tag 13 is asked
    // first and keeps it hidden.
    Change(a, 0);
    EXPECT_FALSE(services.blink.members.contains(object.get()));
    EXPECT_TRUE(object->Invisible) << "the visibility condition still hides it";
}

} // namespace
