// A list box keeps its selection and scroll position when its screen is read anew for another
// language; another list starts at its initial item.

#include "controls/lists/ListBox.h"
#include "controls/lists/ListBoxList.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tools/projectwriter/ControlRecords.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

// Each test builds screens that hold one list box, shows them through the manager and looks the
// box up again after every rereading. Reloading replaces the control, so a pointer from
// ShownListBox serves only until the next reload or screen change; what has to survive is the
// selection and the offset, which are compared as plain numbers.
class ListPositionsTest : public testing::Test, public ScreensFixture {
protected:
    // Works for ids 1 and 2: 3 - id turns 1 into 2 and 2 into 1, so the two screens refer to each
    // other, and the object numbers become 33 and 34, distinct across the screens.
    void AddListScreen(std::uint16_t id)
    {
        ProjectWriter::ScreenFile file;
        file.Settings().rect = {0, 0, static_cast<std::int16_t>(kWidth), static_cast<std::int16_t>(kHeight)};
        ProjectWriter::ControlRecords::ListBoxFields list;
        list.flags = 0x02;
        list.rowHeight = 20;
        list.initialIndex = 1;
        list.pairs.resize(1);
        for (int i = 0; i < 20; ++i) {
            list.items.push_back(i);
        }
        ProjectWriter::ObjectRecord record = ProjectWriter::ControlRecords::ListBox({10, 10, 110, 110}, list);
        record.Header().objectNumber = 32u + id;
        file.Add(std::move(record));
        project.AddScreenFile(id, std::move(file), {{static_cast<std::uint16_t>(3 - id), 255, 10}});
    }
    ListBox* ShownListBox()
    {
        for (CGUIObject* child : Manager().GetCurrentScreen()->GetChildren()) {
            if (auto* box = dynamic_cast<ListBox*>(child)) {
                return box;
            }
        }
        return nullptr;
    }
};

TEST_F(ListPositionsTest, SelectionAndOffsetSurviveTheLanguageChange)
{
    AddListScreen(1);
    AddListScreen(2);
    ASSERT_EQ(Manager().ChangeScreen(1, 0, false, false), 1);
    ListBox* before = ShownListBox();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->List().Core()->Selected(), 1);
    // Row 12 starts 12 * 20 = 240 down, below the bottom of the box, so selecting it has to
    // scroll. Scrolling down makes the offset negative; without that assertion, the later
    // comparison could pass with 0 on both sides.
    before->SelectIndexFromTag(12);
    const int offset = before->List().Core()->TotalOffset();
    ASSERT_LT(offset, 0);

    Manager().ReloadCurrentScreen();
    ListBox* again = ShownListBox();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, before) << "read anew";
    EXPECT_EQ(again->List().Core()->Selected(), 12);
    EXPECT_EQ(again->List().Core()->TotalOffset(), offset);

    // Both lists start at index 1, so finding 1 here, and not 12, shows that the kept position
    // belongs to the first list alone.
    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    EXPECT_EQ(ShownListBox()->List().Core()->Selected(), 1) << "another list starts at its initial item";
}

} // namespace
