// The recipe entry list's texts and colours over a fake list: the three columns of an entry, empty
// cells beyond the entries, the recipe's row colours and the state colour of a disabled list.

#include "objects/periphery/RecipeEntryTextSource.h"

#include "objects/core/ScreenObjectBases.h"
#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/CGUIEventHandler.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using ObjectsTest::kPx;

// Entries and row colours are plain containers that a test fills after the source was built, which
// works because the source asks the list again at each call.
class FakeRecipeList final : public RecipeEntryListAbs {
public:
    explicit FakeRecipeList(ObjectsTest::DirectBinder& binder) : object(nullptr, &binder)
    {
        SetObjectRect(object, CGUIRect::FromSize(0, 0, 100 * kPx, 50 * kPx));
    }
    bool GetEntryRecord(int32_t row, RecipeEntryRecord& record) const override
    {
        // A false result leaves the record untouched, so the caller has to go by the return value.
        if (row < 0 || static_cast<std::size_t>(row) >= entries.size()) {
            return false;
        }
        record = entries[static_cast<std::size_t>(row)];
        return true;
    }
    bool GetRowColour(int32_t row, uint32_t& colour) const override
    {
        // A lookup with find adds nothing to the map; a row without a colour reports false, which
        // sends the source to its fallback colours.
        const auto found = rowColours.find(row);
        if (found == rowColours.end()) {
            return false;
        }
        colour = found->second;
        return true;
    }
    const ScreenObjectCommon& GetListCommon() const override { return object.Common(); }

    mutable ScreenObjectBase object;
    std::vector<RecipeEntryRecord> entries;
    std::map<int32_t, uint32_t> rowColours;
};

class RecipeEntryTextTest : public testing::Test {
protected:
    // The event handler is a singleton that outlives the fixture. This body runs while list and
    // binder still exist, before the members are destroyed.
    ~RecipeEntryTextTest() override { CGUIEventHandler::GetInstance().Reset(); }

    ObjectsTest::TagTable tags;
    ObjectsTest::RecordingServices services;
    ObjectsTest::DirectBinder binder;
    // The order of these members matters: the list is built on the binder and the source on the
    // list.
    FakeRecipeList list{binder};
    RecipeEntryTextSource source{list, 0xFF112233u, 0xFF445566u};
};

} // namespace

TEST_F(RecipeEntryTextTest, CellsShowTheProtectionMarkTheValueAndTheName)
{
    list.entries = {{true, -42, "Dough"}, {false, 7, "Crust"}};
    struct Case {
        int32_t row;
        int32_t column;
        const char* text;
    };
    // An unprotected entry shows one space, not an empty text. Column 5 reads like column 2, the
    // name. Rows 2 and -1 lie outside the two entries and give empty cells.
    const Case cases[] = {
        {0, 0, "*"}, {0, 1, "-42"}, {0, 2, "Dough"}, {1, 0, " "}, {1, 1, "7"}, {1, 2, "Crust"},
        {1, 5, "Crust"}, {2, 0, ""}, {2, 2, ""}, {-1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        EXPECT_EQ(source.GetCellText(c.row, c.column), c.text);
    }
}

TEST_F(RecipeEntryTextTest, RowColoursComeFromTheRecipeElseFromTheListAndItsState)
{
    list.rowColours = {{1, 0xFF00FF00u}};
    EXPECT_EQ(source.GetTextColour(1), 0xFF00FF00u);
    EXPECT_EQ(source.GetTextColour(0), 0xFF112233u);
    EXPECT_EQ(source.GetBackgroundColour(0), 0xFF445566u);

    // A state of kind 1 disables the list and gives its rows the state's value as background.
    tags.Make(1, 0);
    BindingRecord record;
    record.stateCount = 1;
    record.stateTags = {1, -1, -1, -1};
    record.stateKinds = {1, 0, 0, 0};
    // The colour's top bit is set, so it doesn't fit an int32_t and the braces would refuse it
    // without the cast.
    record.stateValues = {int32_t(0xFF0A0B0C), 0, 0, 0};
    list.object.Common().LoadItems(false, record, {});
    ASSERT_TRUE(list.object.Disabled);
    // Row 3 has neither an entry nor a colour of its own, so the state's value applies to the list
    // as a whole.
    EXPECT_EQ(source.GetBackgroundColour(3), 0xFF0A0B0Cu);
    EXPECT_EQ(source.GetTextColour(1), 0xFF00FF00u) << "the recipe's colour is not the state's";
}
