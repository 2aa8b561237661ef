/*
 * Checks how the common member of a screen object turns tag values and pages into what the object
 * shows: disabled, hidden, half transparent, moved, mirrored or blinking. The binding tests fill a
 * BindingRecord, hand it to LoadItems, then change tags and run the GUI calls before they read the
 * object again. The page tests add items that write each call into a shared log, so the order of
 * the calls can be compared as well as the result. The remaining tests cover the way from a kit
 * pointer to the screen item interface, deletion, the touch modes of the header and the container
 * object.
 */
#include "tests/objects/support/ObjectsTestSupport.h"

#include "objects/core/ScreenObjectBases.h"
#include "objects/style/StatePainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ObjectsTest;

// A child item that notes what the common member tells it.
class NotingItem final : public BoundItem {
public:
    NotingItem(ScreenObjectCommon* owner, std::string name, std::vector<std::string>& log, bool text = false)
        : BoundItem(owner, false), m_name(std::move(name)), m_log(log), m_text(text) {}
    bool Draw(ObjectCanvas&) override
    {
        m_log.push_back(m_name + ":draw");
        return true;
    }
    void OnPageShown() override { m_log.push_back(m_name + ":shown"); }
    void SetActive(bool on) override
    {
        active = on;
        m_log.push_back(m_name + (on ? ":on" : ":off"));
    }
    // Decides whether showing a page calls RefreshText on the item; an item that answers false
    // gets no ":text" entry in the log.
    bool IsText() const override { return m_text; }
    bool RefreshText() override
    {
        m_log.push_back(m_name + ":text");
        return true;
    }
    // Kept beside the log so that a test can ask for the present state after the log was cleared.
    bool active = false;

private:
    std::string m_name;
    // A reference, so that the items of a test write into one vector and the order between items
    // is visible. The vector has to live as long as the items are told anything.
    std::vector<std::string>& m_log;
    bool m_text;
};

class ScreenObjectCommonTest : public ::testing::Test {
protected:
    // The object hangs under root and the fixture has no delete for it. The design place of 10,20
    // with size 30 x 40 pixels is what the geometry tests calculate from.
    ScreenObjectCommonTest() : root(nullptr, CGUIRect(0, 0, 800 * kPx, 600 * kPx))
    {
        object = new ScreenObjectBase(&root, &binder);
        SetObjectRect(*object, CGUIRect::FromSize(10 * kPx, 20 * kPx, 30 * kPx, 40 * kPx));
    }
    ScreenObjectCommon& Common() { return object->Common(); }
    // RunGuiCalls belongs to the change: the tests read the object right after Set and expect it
    // to have reacted.
    void Set(TagValue* tag, int32_t value)
    {
        tag->SetFromInt32(value);
        RunGuiCalls();
    }
    // The right and bottom edges come from position plus size, so a wrong width shows up in GetX2
    // even when the position is right.
    CGUIRect Pixels() const
    {
        return CGUIRect(object->XPos / kPx, object->YPos / kPx, (object->XPos + object->Width) / kPx,
                        (object->YPos + object->Height) / kPx);
    }

    TagTable tags;
    RecordingServices services;
    // Declared before root and therefore destroyed after it, so the binder is still there for
    // whatever unbinds its tags while root goes.
    DirectBinder binder;
    CGUICompositeObject root;
    ScreenObjectBase* object = nullptr;
};

// Shared by the state and the visibility test. The visibility test reads `disabled` as "hidden"
// and ignores `state`; in the state test 255 stands for no holding condition.
struct ConditionCase {
    const char* name;
    bool invert0, invert1;
    int32_t value0, value1;
    bool disabled;
    uint8_t state;
};

TEST_F(ScreenObjectCommonTest, StateConditionsDisableByTheFirstHoldingConditionInOrder)
{
    const ConditionCase cases[] = {
        {"first holds while its tag is 0", false, false, 0, 1, true, 0},
        {"second holds, first does not", false, false, 1, 0, true, 1},
        {"both hold: the first wins", false, false, 0, 0, true, 0},
        {"neither holds", false, false, 1, 1, false, 255},
        {"inverted first holds while its tag is not 0", true, false, 7, 1, true, 0},
        {"inverted first with tag 0 does not hold", true, true, 0, 0, false, 255},
        {"inverted second holds", false, true, 1, -3, true, 1},
    };
    for (const ConditionCase& c : cases) {
        // A new table for each case, so ids 1 and 2 can be made again with other values. It is
        // declared before the object, which is thus destroyed first and unbinds while the tags
        // still exist.
        TagTable table;
        TagValue* a = table.Make(1, c.value0);
        TagValue* b = table.Make(2, c.value1);
        ScreenObjectBase o(nullptr, &binder);
        BindingRecord record;
        record.stateCount = 2;
        // The count says how many slots are used; the slots after it are filled with -1.
        record.stateTags = {1, 2, -1, -1};
        // One flag byte belongs to one slot and serves both kinds of condition: 0x40 inverts the
        // state condition, 0x80 the visibility condition of the same slot.
        record.flags = {uint8_t(c.invert0 ? 0x40 : 0), uint8_t(c.invert1 ? 0x40 : 0), 0, 0};
        record.stateKinds = {2, 2, 0, 0};
        o.Common().LoadItems(false, record, {});
        EXPECT_EQ(o.Disabled, c.disabled) << c.name;
        EXPECT_EQ(o.Common().GetCurrentState(), c.state) << c.name;
        // The same answer when the tags change afterwards, in either order of changes.
        a->SetFromInt32(c.value0 == 0 ? 1 : 0);
        // Both tags take the opposite truth value and return in the other order. In the first case
        // tag 1 goes 0, 1, 0 and tag 2 goes 1, 0, 1, so the end values are the loaded ones and the
        // answer has to be the same as before.
        b->SetFromInt32(c.value1 == 0 ? 1 : 0);
        b->SetFromInt32(c.value1);
        a->SetFromInt32(c.value0);
        RunGuiCalls();
        EXPECT_EQ(o.Disabled, c.disabled) << c.name << " after changes";
        EXPECT_EQ(o.Common().GetCurrentState(), c.state) << c.name << " after changes";
        (void)a;
    }
}

TEST_F(ScreenObjectCommonTest, VisibilityConditionsHideWhileAnyHolds)
{
    const ConditionCase cases[] = {
        {"tag 0 hides", false, false, 0, 1, true, 0},
        {"both true: visible", false, false, 1, 1, false, 0},
        {"inverted: a true tag hides", true, false, 1, 1, true, 0},
        {"second inverted holds", false, true, 1, 5, true, 0},
        {"both inverted and 0: visible", true, true, 0, 0, false, 0},
    };
    for (const ConditionCase& c : cases) {
        TagTable table;
        TagValue* a = table.Make(1, c.value0);
        table.Make(2, c.value1);
        ScreenObjectBase o(nullptr, &binder);
        BindingRecord record;
        record.visibilityCount = 2;
        record.visibilityTags = {1, 2, -1, -1};
        record.flags = {uint8_t(c.invert0 ? 0x80 : 0), uint8_t(c.invert1 ? 0x80 : 0), 0, 0};
        o.Common().LoadItems(false, record, {});
        EXPECT_EQ(o.Invisible, c.disabled) << c.name;
        // The first condition stops holding: the second alone decides.
        a->SetFromInt32(c.invert0 ? 0 : 1);
        RunGuiCalls();
        // The second condition holds when the truth of its tag equals its invert flag. Value 1
        // without inversion compares true with false, so the object is visible; value 5 with
        // inversion compares true with true, so it stays hidden.
        EXPECT_EQ(o.Invisible, (c.value1 != 0) == c.invert1) << c.name << " after the change";
    }
}

TEST_F(ScreenObjectCommonTest, StateKindsSetAlphaAndStatePainters)
{
    // The three tags start at 1, so no condition holds after loading and each Set to 0 below
    // switches exactly one condition on.
    TagValue* fade = tags.Make(1, 1);
    TagValue* hatch = tags.Make(2, 1);
    TagValue* colour = tags.Make(3, 1);
    BindingRecord record;
    record.stateCount = 3;
    record.stateTags = {1, 2, 3, -1};
    // The slot index is the state number: fade is state 0 with kind 5, hatch is state 1 with kind
    // 3, colour is state 2 with kind 1.
    record.stateKinds = {5, 3, 1, 0};
    record.stateValues = {0, int32_t(0xFF00FF00), int32_t(0xFF0000FF), 0};
    std::vector<std::string> log;
    Common().SetPageSize(1);
    Common().AddBoundItem(std::make_unique<NotingItem>(&Common(), "bg", log));
    Common().LoadItems(false, record, {});
    ASSERT_FALSE(object->Disabled);

    Set(fade, 0);
    EXPECT_TRUE(object->Disabled);
    EXPECT_EQ(Common().GetAlpha(), 128);
    EXPECT_EQ(Common().GetItem(0)->GetAlpha(), 128) << "kind 5 draws items half transparent";
    // Only the alpha byte changes, from 0xFF to 0x80, which is the 128 of GetAlpha; the colour
    // part 123456 is kept.
    EXPECT_EQ(Common().ResolveColour(0xFF123456), 0x80123456u);
    EXPECT_EQ(Common().ResolveColour(0x00123456), 0x00123456u) << "transparent stays";

    // Hatch starts to hold while fade still does, and fade wins as the earlier slot. Only when
    // fade goes back to 1 does state 1 take over, so the object passes from state to state without
    // being enabled in between.
    Set(hatch, 0);
    Set(fade, 1);
    EXPECT_EQ(Common().GetCurrentState(), 1);
    EXPECT_EQ(Common().StatePainterCount(), 1u);
    EXPECT_EQ(Common().GetItem(0)->GetAlpha(), 255) << "alpha back without kind 5";

    // The same overlap once more: hatch in slot 1 keeps the state until its tag returns to 1, then
    // slot 2 follows.
    Set(colour, 0);
    Set(hatch, 1);
    EXPECT_EQ(Common().GetCurrentState(), 2);
    EXPECT_EQ(Common().StatePainterCount(), 0u) << "kind 1 frees the hatch painter";
    EXPECT_EQ(Common().CurrentStateValue(), int32_t(0xFF0000FF));

    Set(colour, 1);
    EXPECT_FALSE(object->Disabled);
    EXPECT_EQ(Common().GetCurrentState(), ScreenObjectCommon::kNoState);
}

TEST_F(ScreenObjectCommonTest, ATagChangeOfAnotherTagChangesNothing)
{
    tags.Make(1, 1);
    tags.Make(2, 1);
    TagValue* other = tags.Make(3, 0);
    BindingRecord record;
    record.stateCount = 1;
    record.stateTags = {1, -1, -1, -1};
    record.visibilityCount = 1;
    record.visibilityTags = {2, -1, -1, -1};
    record.xTag = 1;
    Common().LoadItems(false, record, {});
    // The update methods are called directly with the data of a tag that no slot names. Each one
    // has to return false by itself, which a look at the unchanged object could not tell apart.
    EXPECT_FALSE(Common().UpdateStates(other->GetData(), false));
    EXPECT_FALSE(Common().UpdateVisibility(other->GetData(), false));
    EXPECT_FALSE(Common().UpdateGeometry(other->GetData(), false));
}

struct GeometryCase {
    const char* name;
    // In the braces of the cases the first value makes the size relative and the second the
    // position.
    GeometrySettings settings;
    int32_t x, width;
    CGUIRect expected; // whole pixels: left, top, right, bottom
    bool mirrored;
};

// A negative width makes x the right edge: x 10 with width -50 covers -40 to 10. Clamping works on
// the edges: offset 32767 on design x 10 gives 32777, so left and right both end at 32767 and the
// object has no width. With x -32768 and width -10 both edges meet at -32768, and the object does
// not count as mirrored.
TEST_F(ScreenObjectCommonTest, GeometryTagsPlaceRelativeOrAbsoluteMirroredAndClamped)
{
    // Designed at 10,20 with size 30 x 40.
    const GeometryCase cases[] = {
        {"absolute", {}, 100, 50, CGUIRect(100, 20, 150, 60), false},
        {"relative position is an offset", {false, true}, 5, 50, CGUIRect(15, 20, 65, 60), false},
        {"relative size is added", {true, false}, 100, 5, CGUIRect(100, 20, 135, 60), false},
        {"negative width mirrors", {}, 10, -50, CGUIRect(-40, 20, 10, 60), true},
        {"past the 16-bit range is clamped", {false, true}, 32767, 30, CGUIRect(32767, 20, 32767, 60), false},
        {"below the 16-bit range is clamped", {}, -32768, -10, CGUIRect(-32768, 20, -32768, 60), false},
    };
    for (const GeometryCase& c : cases) {
        TagTable table;
        table.Make(1, c.x);
        table.Make(2, c.width);
        ScreenObjectBase o(nullptr, &binder);
        SetObjectRect(o, CGUIRect::FromSize(10 * kPx, 20 * kPx, 30 * kPx, 40 * kPx));
        BindingRecord record;
        record.xTag = 1;
        record.widthTag = 2;
        o.Common().LoadItems(false, record, c.settings);
        // Coordinates are 16.16 values, so shifting by 16 gives whole pixels. The clamped limits
        // -32768 and 32767 are the outermost whole pixels that such a value holds in 32 bits.
        const CGUIRect px(o.XPos >> 16, o.YPos >> 16, (o.XPos + o.Width) >> 16, (o.YPos + o.Height) >> 16);
        EXPECT_EQ(px.GetX1(), c.expected.GetX1()) << c.name;
        EXPECT_EQ(px.GetX2(), c.expected.GetX2()) << c.name;
        EXPECT_EQ(px.GetY1(), 20) << c.name << ": the height stays";
        EXPECT_EQ(px.GetY2(), 60) << c.name;
        EXPECT_EQ(o.Common().IsXMirrored(), c.mirrored) << c.name;
    }
}

TEST_F(ScreenObjectCommonTest, AMirroredObjectKeepsItsWidthWhenOnlyXChanges)
{
    TagValue* x = tags.Make(1, 10);
    tags.Make(2, -50);
    BindingRecord record;
    record.xTag = 1;
    record.widthTag = 2;
    Common().LoadItems(false, record, {});
    ASSERT_EQ(Pixels().GetX1(), -40);
    // No new width arrives here. The object has to remember that it is mirrored and 50 wide, so
    // the left edge becomes 100 - 50 = 50; without that it would run from 100 to 150.
    Set(x, 100);
    EXPECT_EQ(Pixels().GetX1(), 50);
    EXPECT_EQ(Pixels().GetX2(), 100) << "x is the right edge while mirrored";
    EXPECT_TRUE(Common().IsXMirrored());
}

TEST_F(ScreenObjectCommonTest, PagesOfSizeZeroOneAndTwo)
{
    struct PageCase {
        uint32_t pageSize;
        std::vector<bool> activeAfterAdding; // items 0..2
        // Only full pages count: 3 items at page size 2 give 3 / 2 = 1, though item 2 is stored
        // too.
        uint32_t pageCount;
    };
    const PageCase cases[] = {
        {0, {true, false, false}, 3}, // the first item makes the page size 1
        {1, {true, false, false}, 3},
        {2, {true, true, false}, 1},
    };
    for (const PageCase& c : cases) {
        std::vector<std::string> log;
        ScreenObjectBase o(nullptr, &binder);
        // Plain pointers for looking only: the items belong to the object once AddBoundItem has
        // taken them, so the pointers are valid no longer than `o`.
        std::vector<NotingItem*> items;
        o.Common().SetPageSize(c.pageSize);
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_unique<NotingItem>(&o.Common(), "i" + std::to_string(i), log, i == 1);
            items.push_back(item.get());
            o.Common().AddBoundItem(std::move(item));
        }
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(items[i]->active, c.activeAfterAdding[i]) << "page size " << c.pageSize << " item " << i;
        }
        EXPECT_EQ(o.Common().PageCount(), c.pageCount) << c.pageSize;
        EXPECT_EQ(o.Common().CurrentPage(), 0u);

        log.clear();
        o.Common().ShowPage(0);
        EXPECT_TRUE(log.empty()) << "the current page again does nothing";

        // Page 7 lies beyond the end for each page size here. ShowPage does not refuse it but
        // leaves no item active, unlike ControlTagBinding, which keeps the old page for such a
        // value.
        o.Common().ShowPage(7);
        for (NotingItem* item : items) {
            EXPECT_FALSE(item->active) << "beyond the end nothing is active, page size " << c.pageSize;
        }
        EXPECT_EQ(o.Common().LastItemOfPage(7), nullptr);
        RecordingCanvas canvas;
        // Cleared again because leaving page 0 has just written ":off" entries; what is in the log
        // afterwards can only come from Draw.
        log.clear();
        o.Common().Draw(canvas);
        EXPECT_TRUE(log.empty()) << "nothing of a page beyond the end is drawn";
    }
}

TEST_F(ScreenObjectCommonTest, ShowingAPageActivatesItAndRefreshesItsTexts)
{
    std::vector<std::string> log;
    Common().SetPageSize(2);
    for (int i = 0; i < 4; ++i) {
        Common().AddBoundItem(std::make_unique<NotingItem>(&Common(), "i" + std::to_string(i), log, i % 2 == 1));
    }
    log.clear();
    Common().ShowPage(1);
    // With page size 2, page 1 holds items 2 and 3. The old page is switched off before the new
    // one is switched on, texts are refreshed once the whole page is active, and OnPageShown comes
    // last. Only i3 has a ":text" entry because odd items are the text items.
    EXPECT_EQ(log, (std::vector<std::string>{"i0:off", "i1:off", "i2:on", "i3:on", "i3:text", "i2:shown", "i3:shown"}));
    EXPECT_EQ(Common().CurrentPage(), 1u);
}

// The object blinks while an item of the shown page blinks: items of other pages, added after
// the shown page's, neither make it blink nor stop it.
TEST_F(ScreenObjectCommonTest, OnlyTheShownPagesItemsDecideWhetherTheObjectBlinks)
{
    class BlinkingItem final : public BoundItem {
    public:
        BlinkingItem(ScreenObjectCommon* owner, bool blinks) : BoundItem(owner, false), m_blinks(blinks) {}
        bool Draw(ObjectCanvas&) override { return false; }
        void OnPageShown() override
        {
            if (m_blinks) {
                // The first GetOwner leads to the common member, the second to the screen object:
                // the set holds the object and not the item, so one blinking item makes the whole
                // object a member.
                ScreenServicesSlot::Get().GetBlinkSet().Add(GetOwner()->GetOwner());
            }
        }

    private:
        bool m_blinks;
    };
    struct BlinkCase {
        std::vector<bool> blinks; // items of pages 0, 1 and 2, two a page
        bool blinkingOnPage0;
        bool blinkingOnPage1;
    } const cases[] = {
        {{false, true, false, false, false, false}, true, false},
        {{false, false, false, true, true, false}, false, true},
        {{false, false, false, false, true, true}, false, false},
        {{true, false, false, true, false, false}, true, true},
    };
    for (const BlinkCase& c : cases) {
        services.blink.Clear();
        ScreenObjectBase o(&root, &binder);
        o.Common().SetPageSize(2);
        for (const bool blinks : c.blinks) {
            o.Common().AddBoundItem(std::make_unique<BlinkingItem>(&o.Common(), blinks));
        }
        // No ShowPage was called so far: adding the items of page 0 has to be enough to make the
        // object blink.
        EXPECT_EQ(services.blink.members.count(&o), c.blinkingOnPage0 ? 1u : 0u)
            << ::testing::PrintToString(c.blinks);
        // The change of page has to work both ways: in the first case the object leaves the set
        // because page 1 has no blinking item, in the second it enters the set.
        o.Common().ShowPage(1);
        EXPECT_EQ(services.blink.members.count(&o), c.blinkingOnPage1 ? 1u : 0u)
            << ::testing::PrintToString(c.blinks);
        // The object ends with this pass, so no pointer to it may stay in the set, which all cases
        // share.
        services.blink.Clear();
    }
}

TEST_F(ScreenObjectCommonTest, TheObjectTagTellsScreenObjectsApart)
{
    CGUIObject plain(nullptr, CGUIRect(0, 0, kPx, kPx));
    EXPECT_EQ(AsScreenItem(&plain), nullptr);
    EXPECT_EQ(AsScreenItem(nullptr), nullptr);
    ScreenItemInterface* item = AsScreenItem(object);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetObjectTag(), ScreenItemInterface::kObjectTag);
    Common().SetHeaderValues(true, 2, 77);
    EXPECT_EQ(item->GetObjectId(), 77);
}

TEST_F(ScreenObjectCommonTest, DeletingThroughTheKitPointerUnbindsTheTags)
{
    tags.Make(1, 1);
    BindingRecord record;
    record.stateCount = 1;
    record.stateTags = {1, -1, -1, -1};
    Common().LoadItems(false, record, {});
    ASSERT_EQ(binder.bound, 1);
    // Deletes through the base type, so the destructors of the screen object have to run from
    // there. `object` dangles afterwards and Common() must not be called again in this test.
    CGUIObject* kit = object;
    delete kit;
    EXPECT_EQ(binder.unbound, 1);
    EXPECT_EQ(root.GetNumberOfChildren(), 0u);
}

TEST_F(ScreenObjectCommonTest, HeaderTouchModeSetsHitTestingAndClickModes)
{
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        ObjectHeader header;
        // The bit 0x40 is set in each pass while the mode runs from 0 to 3, so a comparison of the
        // whole byte with the mode would fail.
        header.touchByte = static_cast<uint8_t>(mode | 0x40);
        ScreenObjectBaseWithTagRef o(nullptr, &binder, header, nullptr);
        EXPECT_EQ(o.NotHitTestable != 0, mode == 0) << int(mode);
        EXPECT_EQ(o.Common().IsTouchable(), mode != 0) << int(mode);
        EXPECT_EQ(o.Common().IsLongClickMode(), mode == 2) << int(mode);
        EXPECT_EQ(o.Common().IsDoubleClickMode(), mode == 3) << int(mode);
    }
}

} // namespace

namespace {

// A container object (lists, sub-screen pages) takes touches only when operable, while its own
// children stay reachable; its item accessors answer what its common member holds.
TEST(CompositeScreenObjectTest, OnlyAnOperableContainerTakesTouchesAndItsAccessorsAnswerTheMembers)
{
    using ObjectsTest::kPx;
    ObjectsTest::DirectBinder binder;
    CGUICompositeObject root(nullptr, CGUIRect(0, 0, 100 * kPx, 100 * kPx));
    root.NotHitTestable = 1; // a touch that passes the object finds nothing
    struct Case {
        const char* name;
        // Functions instead of ready objects, so that each container exists under root only during
        // its own pass and cannot be hit in another one.
        std::function<CompositeScreenObject*()> make;
        bool takesTouches;
    };
    // The rectangle is given by its edges 10 and 50, the constructor from values by position 10
    // and size 40; both cover the same area, so one touch point serves all cases.
    const CGUIRect rect(10 * kPx, 10 * kPx, 50 * kPx, 50 * kPx);
    const Case cases[] = {
        {"operable", [&] { return new CompositeScreenObject(&root, &binder, rect, true, false, false); }, true},
        {"not operable", [&] { return new CompositeScreenObject(&root, &binder, rect, false, false, false); }, false},
        {"from values", [&] { return new CompositeScreenObject(&root, &binder, 10 * kPx, 10 * kPx, 40 * kPx, 40 * kPx); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompositeScreenObject* object = c.make();
        EXPECT_EQ(root.HitTest(20 * kPx, 20 * kPx), c.takesTouches ? object : nullptr);
        // The child's place is relative to the container: 5 to 15 becomes 15 to 25 on the root, so
        // the touch at 20,20 falls on it.
        auto* child = new CGUIObject(object, CGUIRect(5 * kPx, 5 * kPx, 15 * kPx, 15 * kPx));
        EXPECT_EQ(root.HitTest(20 * kPx, 20 * kPx), child) << "children stay hit-testable";
        object->Common().SetHeaderValues(false, 1101, 77);
        const ScreenItemInterface& item = *object;
        EXPECT_EQ(item.GetHeaderFlag(), object->Common().GetHeaderFlag());
        EXPECT_FALSE(item.GetHeaderFlag());
        EXPECT_EQ(item.GetTypeId(), 1101);
        EXPECT_EQ(item.GetObjectId(), 77);
        delete object;
    }
    EXPECT_EQ(root.GetNumberOfChildren(), 0u);
}

} // namespace
