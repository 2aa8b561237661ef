// The list box and its dropdown: where a dropdown's list goes (below, above, with fewer rows, or
// nowhere with its message), the index tag's range check, what reaches the index and target tags,
// the item texts of text mode, opening and closing.

#include "controls/lists/ListBox.h"
#include "controls/lists/ListBoxHeader.h"
#include "controls/lists/ListBoxList.h"
#include "platform/kit/CGUICompositeObject.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/StringTagValue.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/platform/lq/OperatorPlc.h"
#include "tests/services/RecordingObserver.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ObjectsTest::kPx;

// Stands in as the source of texts and puts the number asked for into the text, so an expected
// "text 12" proves which number the list looked up. It enters itself in the slot by address and
// takes itself out again, which is why it cannot be copied.
class NumberTexts final : public RunnerTextsAbs {
public:
    NumberTexts() { RunnerTextsSlot::Install(this); }
    ~NumberTexts() override { RunnerTextsSlot::Remove(this); }
    NumberTexts(const NumberTexts&) = delete;
    NumberTexts& operator=(const NumberTexts&) = delete;
    std::string GetText(std::int32_t number) const override { return "text " + std::to_string(number); }
    std::uint32_t GetImage(std::uint16_t, bool) override { return 0; }
};

CGUIRect Box(int x1, int y1, int x2, int y2) { return CGUIRect(x1 * kPx, y1 * kPx, x2 * kPx, y2 * kPx); }

class ListBoxTest : public testing::Test {
protected:
    ListBoxTest()
    {
        observer = std::make_shared<TestSupport::RecordingObserver>();
        SystemMessage::Dispatcher::AddObserver(observer);
        auto text = std::make_unique<StringTagValue>(40, DataModel::StrEncoding::Utf8);
        // The registry takes over the string tag two lines below; the plain pointer kept here is
        // for reading it in the tests and must not be deleted.
        target = text.get();
        TagRegistry::Instance().SetValue(3, TagRegistry::ValueWord::Owned(std::move(text)));
        index = tags.Make(2);
        value = tags.Make(4);
    }
    ~ListBoxTest() override
    {
        // The container goes first, with the box in it, while the tags and the texts that the box
        // uses still exist; as members they end after this body.
        delete container;
        SystemMessage::Dispatcher::RemoveObserver(observer.get());
    }

    // Builds a box as a screen would: record first, then the items, then FinishRead. The items are
    // 10, 11, 12 and so on, so item i shows as "text 1i" and an index can't be mistaken for a
    // value. A second call deletes the earlier container, so a reference from the first call must
    // not be used after it.
    ListBox& Make(const CGUIRect& rect, ListBoxRecord record, int items, int containerHeight = 300)
    {
        delete container;
        container = new CGUICompositeObject(nullptr, 0, 0, 400 * kPx, containerHeight * kPx);
        // A record that sets no row height gets 20 px here, on which the rows and click positions
        // in the tests rest.
        record.rowHeight = record.rowHeight == 0 ? 20 : record.rowHeight;
        auto* box = new ListBox(container, nullptr, rect, 1, ControlDefaults{}, record);
        for (int i = 0; i < items; ++i) {
            box->ReadItems(10.0 + i);
        }
        box->FinishRead();
        return *box;
    }
    // Counts messages with exactly this text since the fixture was built. They are not cleared
    // between the cases of a loop, so such tests compare with the count taken before.
    int Messages(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : observer->Messages()) {
            n += m.text == text ? 1 : 0;
        }
        return n;
    }
    static ListBoxRecord Dropdown(int rows)
    {
        ListBoxRecord record;
        // Bit 0x01 makes the box a dropdown. Without it the list stands open in the box's own
        // area, as the tests with other records use it.
        record.flags = 0x01;
        record.visibleRows = static_cast<uint8_t>(rows);
        return record;
    }

    ObjectsTest::TagTable tags;
    NumberTexts texts;
    std::shared_ptr<TestSupport::RecordingObserver> observer;
    CGUICompositeObject* container = nullptr;
    TagValue* index = nullptr;
    TagValue* value = nullptr;
    TagValue* target = nullptr;
};

TEST_F(ListBoxTest, DropdownGoesBelowAboveWithFewerRowsOrNowhere)
{
    struct Case {
        const char* name;
        CGUIRect box;
        int containerHeight;
        int items;
        int rows;
        bool fits;
        bool below;
        int visibleRows;
    };
    // The rows in the record are no upper limit: 3 gives a list of five for ten items, while the
    // number of items is one, as 5 gives three for three items. In the case of fewer rows there
    // are 70 px below the box and 100 px above, so the list goes above; five rows of 20 px and the
    // frame do not fit there, four do.
    const Case cases[] = {
        {"below", Box(10, 10, 110, 40), 300, 10, 3, true, true, 5},
        {"above", Box(10, 250, 110, 280), 300, 10, 3, true, false, 5},
        {"three items show three rows", Box(10, 10, 110, 40), 300, 3, 5, true, true, 3},
        {"fewer rows", Box(10, 100, 110, 130), 200, 10, 3, true, false, 4},
        {"none", Box(10, 0, 110, 30), 30, 10, 3, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBox& box = Make(c.box, Dropdown(c.rows), c.items, c.containerHeight);
        EXPECT_EQ(box.HasNoSpace(), !c.fits);
        const int before = Messages(ListBox::kNoSpace);
        box.SetOpen(true);
        // Opening twice shows that SetOpen sets a state and does not toggle it: a list that fits
        // stays open, and one without space gives its message again.
        box.SetOpen(true);
        EXPECT_EQ(box.IsOpen(), c.fits);
        if (!c.fits) {
            EXPECT_EQ(Messages(ListBox::kNoSpace) - before, 2) << "at every open";
            continue;
        }
        const CGUIRect list = box.List().GetRelRect();
        EXPECT_EQ(box.List().VisibleRowCount(), c.visibleRows);
        if (c.below) {
            // Both rectangles are relative to the container, so equal edges mean that the list
            // touches the box without gap or overlap.
            EXPECT_EQ(list.y1, c.box.y2);
        } else {
            EXPECT_EQ(list.y2, c.box.y1);
        }
        EXPECT_FALSE(box.List().Invisible);
    }
}

TEST_F(ListBoxTest, ToggleTwiceClosesAgainAndAClosedDropdownIgnoresTouches)
{
    ListBox& box = Make(Box(10, 10, 110, 40), Dropdown(3), 10);
    box.Toggle();
    EXPECT_TRUE(box.IsOpen());
    // The catcher shows just while the list is open; it takes the touches beside the list.
    EXPECT_FALSE(box.Catcher()->Invisible);
    box.Toggle();
    EXPECT_FALSE(box.IsOpen());
    EXPECT_TRUE(box.List().Invisible);
    EXPECT_TRUE(box.Catcher()->Invisible);
    // A press, drag and click routed to the closed box neither scroll nor select; the special
    // function still moves it.
    EXPECT_TRUE(box.OnButtonDown(20 * kPx, 60 * kPx));
    EXPECT_TRUE(box.DoDrag(0, -40 * kPx, 20 * kPx, 20 * kPx));
    EXPECT_TRUE(box.DoClick(20 * kPx, 60 * kPx));
    EXPECT_EQ(box.List().Core()->Selected(), 0);
    EXPECT_EQ(box.List().Core()->TotalOffset(), 0);
    box.SelectNext();
    // From item 0 to item 1, whose value is 11.
    EXPECT_EQ(box.List().SelectedText(), "text 11");
    // The catcher closes an open dropdown.
    box.SetOpen(true);
    box.Catcher()->DoClick(300 * kPx, 250 * kPx);
    EXPECT_FALSE(box.IsOpen());
}

TEST_F(ListBoxTest, IndexOutsideTheItemsIsReportedAndChangesNothing)
{
    ListBoxRecord record;
    record.indexTag = 2;
    ListBox& box = Make(Box(10, 10, 110, 200), record, 5);
    // Item 3 is selected first so that an unchanged selection differs from a fall back to 0. The
    // bad values are the neighbours of the valid range 0 to 4.
    box.SelectIndexFromTag(3);
    for (const int bad : {-1, 5}) {
        SCOPED_TRACE(bad);
        const int before = Messages(ListBoxList::kIndexOutOfRange);
        EXPECT_FALSE(box.SelectIndexFromTag(bad));
        EXPECT_EQ(Messages(ListBoxList::kIndexOutOfRange) - before, 1);
        EXPECT_EQ(box.List().Core()->Selected(), 3);
    }
}

TEST_F(ListBoxTest, SelectionReachesTheIndexAndTargetTags)
{
    struct Case {
        const char* name;
        uint8_t flags;
        uint32_t targetTag;
        std::string text;
        double value;
    };
    // Tag 3 is the string tag and tag 4 the number tag, so each mode writes a target of its own
    // kind. Item 2 has the value 12 and gives "text 12" or 12.
    const Case cases[] = {
        {"text mode: the item's text", 0x00, 3, "text 12", 0.0},
        {"value mode: the item's value", 0x02, 4, "", 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBoxRecord record;
        record.flags = c.flags;
        record.indexTag = 2;
        record.targetTag = c.targetTag;
        ListBox& box = Make(Box(10, 10, 110, 200), record, 5);
        box.SelectIndexFromTag(2);
        EXPECT_EQ(index->AsInt32(), 2);
        if (c.flags == 0) {
            EXPECT_EQ(target->ToString(), c.text);
        } else {
            EXPECT_EQ(value->AsInt32(), static_cast<int32_t>(c.value));
        }
        // A click on the fourth row selects and writes it (rows of 20 px below a frame).
        const CGUIRect list = box.List().GetAbsRect();
        // 70 px down, less the frame, is in the fourth row as long as the frame is at most 10 px:
        // 60 to 70 divided by 20 gives index 3.
        box.List().DoClick(list.x1 + 5 * kPx, list.y1 + 70 * kPx);
        EXPECT_EQ(index->AsInt32(), 3);
    }
}

TEST_F(ListBoxTest, TextModeShowsTheTextOfTheWholeNumberAndNothingForNoNumber)
{
    ListBox& box = Make(Box(10, 10, 110, 200), ListBoxRecord{}, 0);
    // 12.7 is cut to 12, not rounded. The others have no 32-bit whole number: one is not a number,
    // 5e9 is above 2147483647 and -1e12 far below the lowest. Converting such a value in C++ is
    // undefined, so it has to be sorted out before the conversion and gives an empty text.
    const double items[] = {12.7, std::nan(""), 5e9, -1e12};
    for (const double item : items) {
        box.ReadItems(item);
    }
    EXPECT_EQ(box.List().ItemText(0), "text 12");
    EXPECT_EQ(box.List().ItemText(1), "");
    EXPECT_EQ(box.List().ItemText(2), "");
    EXPECT_EQ(box.List().ItemText(3), "");
}

} // namespace

namespace {

TEST_F(ListBoxTest, ShowingTheListFollowsTheIndexTagWithoutWritingAndAChangeOfItWritesTheTarget)
{
    // The tag is set before the box is built, since the list takes its first selection from it.
    // The target gets a text that no item has, so that any write would show.
    index->SetFromInt32(2);
    target->SetFromString("from the PLC");
    ListBoxRecord record;
    record.indexTag = 2;
    record.targetTag = 3;
    ListBox& box = Make(Box(10, 10, 110, 200), record, 5);
    EXPECT_EQ(box.List().Core()->Selected(), 2);
    box.RestoreListState();
    EXPECT_EQ(target->ToString(), "from the PLC");
    index->SetFromInt32(4);
    // The change is passed on by hand. Unlike the start and RestoreListState, it counts as a new
    // choice and so writes the text of item 4 to the target.
    box.List().OnTagChanged(index->GetData());
    EXPECT_EQ(box.List().Core()->Selected(), 4);
    EXPECT_EQ(target->ToString(), "text 14");
}

} // namespace

namespace {

// The index and the value target on a simulated PLC: the operator's choice, by a touch or a list
// key, is in the PLC at once; with the PLC's communication switched off it is said, the tags and
// the list's selection stay as they were, and the PLC gets nothing of it when it is back.
TEST_F(ListBoxTest, AChoiceThePlcDidNotTakeIsNeitherTheSelectionNorWrittenLater)
{
    LqTest::OperatorPlc plc;
    plc.Place(*index, 4);
    plc.Place(*value, 8);
    index->SetFromInt32(1);
    value->SetFromInt32(11);
    // The PLC's memory gets the same values as the tags before the start, so the first exchange
    // changes nothing. Index 1 and value 11 belong to the same item, which makes a half-written
    // choice visible.
    plc.plc->WriteU16("M", 4, 1);
    plc.plc->WriteU16("M", 8, 11);
    ASSERT_TRUE(plc.Start());
    ListBoxRecord record;
    record.flags = 0x02;
    record.indexTag = 2;
    record.targetTag = 4;
    ListBox& box = Make(Box(10, 10, 110, 200), record, 5);
    ASSERT_EQ(box.List().Core()->Selected(), 1);
    const CGUIRect list = box.List().GetAbsRect();
    // The fourth row is item 3 with the value 13, so a choice that is taken changes both tags.
    const auto clickFourthRow = [&] { box.List().DoClick(list.x1 + 5 * kPx, list.y1 + 70 * kPx); };
    const std::string notWritten = "The value entered could not be written to the PLC";

    ASSERT_TRUE(plc.Off());
    clickFourthRow();
    EXPECT_EQ(box.List().Core()->Selected(), 1) << "the list shows the row its tags hold";
    // One touch gives one message, although the choice has two tags to write.
    EXPECT_EQ(Messages(notWritten), 1);
    box.SelectNext();
    EXPECT_EQ(box.List().Core()->Selected(), 1);
    EXPECT_EQ(Messages(notWritten), 2) << "a list key is a touch of its own";
    EXPECT_EQ(index->AsInt32(), 1);
    EXPECT_EQ(value->AsInt32(), 11);
    ASSERT_TRUE(plc.On());
    // A cycle runs after the connection is back, so a write that had been kept waiting would reach
    // the PLC here.
    plc.Cycle();
    EXPECT_EQ(plc.At(4), 1) << "nothing of the choice arrives later";
    EXPECT_EQ(plc.At(8), 11);

    clickFourthRow();
    EXPECT_EQ(box.List().Core()->Selected(), 3);
    // No cycle runs between the click and this check: the write is done by the time the click
    // returns.
    EXPECT_EQ(plc.At(4), 3) << "the PLC holds the choice at once";
    EXPECT_EQ(plc.At(8), 13);
    EXPECT_EQ(Messages(notWritten), 2);
}

} // namespace
