// 0x1600 to 0x1607 move the selection of the list box named by its object id; a missing list box
// is reported and answers 0.

#include "controls/lists/ListBox.h"
#include "controls/lists/ListBoxList.h"
#include "platform/kit/CGUICompositeObject.h"
#include "specialfunctions/ListBoxFunctions.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Coordinates are scaled by 65536, so 100 * kBoxPx is a side of 100 pixels; the record's row
// height is given unscaled.
constexpr int32_t kBoxPx = 0x10000;

class OneListBox final : public SF::ScreenOperationsNull {
public:
    // Id 12 is the only one that resolves; 13 in the test takes the path of the missing list box.
    ListBox* FindListBox(std::uint32_t objectId) override { return objectId == 12 ? box : nullptr; }
    ListBox* box = nullptr;
};

class ListBoxFunctionsTest : public testing::Test {
protected:
    ListBoxFunctionsTest()
    {
        // The registry is shared by the whole process, so a fresh one is made before tag 5 gets
        // its value 7, which the 0x1607 case reads.
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, 10);
        TagRegistry::Instance().SetValue(5, TagRegistry::ValueWord::Owned(MakeNumericValueS32(7)));
        ListBoxRecord record;
        record.rowHeight = 20;
        screens.box = new ListBox(&container, nullptr, CGUIRect(0, 0, 100 * kBoxPx, 100 * kBoxPx), 1,
                                  ControlDefaults{}, record);
        // Twenty items give the indexes 0 to 19, hence the 19 expected of 0x1601.
        for (int i = 0; i < 20; ++i) {
            screens.box->ReadItems(i);
        }
        screens.box->FinishRead();
    }
    ~ListBoxFunctionsTest() override { TagRegistry::DestroyInstance(); }

    std::int32_t Run(std::uint16_t id, std::uint32_t objectId, std::uint32_t second = 0)
    {
        const SF::Argument first = SF::Argument::FromValue(SF::Argument::KindWord, objectId);
        const SF::Argument two = SF::Argument::FromValue(SF::Argument::KindWord, second);
        SF::Completion completion;
        const SF::Call call{id, first, two, nullptr, -1, 0, &completion};
        return SF::ListBoxScroll(&screens)(call);
    }
    int Selected() { return screens.box->List().Core()->Selected(); }

    CGUICompositeObject container{nullptr, 0, 0, 400 * kBoxPx, 300 * kBoxPx};
    OneListBox screens;
};

TEST_F(ListBoxFunctionsTest, EachIdMovesTheSelectionOfTheListBoxItNames)
{
    // The second argument matters to the last two rows: 0x1606 takes 3 as the index itself, while
    // 0x1607 takes 5 as a tag number and selects the 7 stored in that tag.
    struct Case {
        std::uint16_t id;
        std::uint32_t second;
        int selected;
    };
    // From item 10, with 4 rows showing and a page of 3.
    const Case cases[] = {{0x1600, 0, 0},  {0x1601, 0, 19}, {0x1602, 0, 9},  {0x1603, 0, 11},
                          {0x1604, 0, 6},  {0x1605, 0, 14}, {0x1606, 3, 3},  {0x1607, 5, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case leaves the selection elsewhere, 0x1601 on 19 for instance, so every round
        // starts again from 10.
        screens.box->SelectIndexFromTag(10);
        EXPECT_EQ(Run(c.id, 12, c.second), 1);
        EXPECT_EQ(Selected(), c.selected);
    }
    EXPECT_EQ(Run(0x1600, 13), 0) << "no list box of that id";
}

} // namespace
