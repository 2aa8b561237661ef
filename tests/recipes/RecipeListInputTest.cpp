// Names and search texts typed on a recipe list's keyboard, through the real recipe manager and
// its table: a name reaches the entry's row, a refused one is reported and leaves the file as it
// was, and a search selects the first entry that matches.

#include "tests/recipes/RecipeFixture.h"

#include "controls/lists/RecipeList.h"
#include "gui/ScreenCommands.h"
#include "platform/kit/CGUICompositeObject.h"
#include "tags/DisplayableValue.h"

#include <algorithm>

namespace {

using namespace RecipeTest;

constexpr std::int32_t kInputPx = 0x10000;

class RecipeListInput : public RecipeFixture {
protected:
    // The Batch recipe (number 3) shown in a list, the list taking the manager's operations.
    RecipeList& ShowList(Recipes::RecipeManager& recipes)
    {
        recipes.Environment().findList = [this](std::uint16_t index) { return views.FindShown(index); };
        RecipeListRecord record;
        record.raw[0] = 3;
        record.raw[3] = 0x07;
        for (std::size_t i = 4; i < 16; ++i) {
            record.raw[i] = 0xFF;
        }
        RecipeList::Services services;
        services.views = &views;
        services.openKeyboard = [this](const KeyboardCommandRequest& request) { openings.push_back(request); };
        auto* list = new RecipeList(&screen, nullptr, CGUIRect(0, 0, 300 * kInputPx, 120 * kInputPx), 1, 1,
                                    ControlDefaults{}, record, recipes, services);
        list->RestoreListState();
        return *list;
    }
    // What the operator types on the keyboard the list opened last, then Enter.
    void Type(const std::string& text)
    {
        ASSERT_FALSE(openings.empty());
        openings.back().value->SetFromText(text);
        openings.back().completion->Accepted();
    }
    bool Reported(const std::string& text) const
    {
        const auto texts = messages.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    RecipeViews views;
    std::vector<KeyboardCommandRequest> openings;
    // Outlives the screen, whose lists hold its recipe.
    std::shared_ptr<Recipes::RecipeManager> manager;
    CGUICompositeObject screen{nullptr, 0, 0, 400 * kInputPx, 300 * kInputPx};
};

TEST_F(RecipeListInput, ATypedNameReachesTheEntryAndARefusedOneLeavesTheFile)
{
    manager = MakeBatch(0x03);
    RecipeList& list = ShowList(*manager);
    list.SelectIndex(1);

    const std::string before = TableText();
    list.PrepareNameInput({1, 65200, false, RecipeListAbs::kSaveAs, {}});
    EXPECT_EQ(openings.back().value->GetText(), "Evening");
    Type("  ");
    EXPECT_TRUE(Reported("Can't save recipe with empty name !"));
    list.PrepareNameInput({1, 65200, false, RecipeListAbs::kSaveAs, {}});
    Type("morning");
    EXPECT_TRUE(Reported("The recipe name 'morning' already exist ! Choose another name."));
    EXPECT_EQ(TableText(), before);
    EXPECT_EQ(list.GetEntryName(1), "Evening") << "a refused name is put back";

    Tag(kSpeed).SetFromInt32(55);
    list.PrepareNameInput({1, 65200, false, RecipeListAbs::kSaveAs, {}});
    Type("Dusk");
    EXPECT_EQ(list.GetEntryName(1), "Dusk");
    EXPECT_NE(TableText().find("Dusk            \t    55\t"), std::string::npos) << "saved with the PLC's values";

    list.PrepareNameInput({1, 65200, false, RecipeListAbs::kSaveAsNext, {}});
    Type("Night");
    EXPECT_EQ(list.GetEntryName(3), "Night") << "the first free entry";
    EXPECT_EQ(list.GetSelectedEntry(), 3);
    EXPECT_NE(TableText().find("Night           \t    55\t"), std::string::npos);
}

TEST_F(RecipeListInput, ASearchTextSelectsTheFirstEntryThatContainsIt)
{
    manager = MakeBatch(0x03);
    RecipeList& list = ShowList(*manager);
    list.SelectIndex(0);
    list.PrepareSearchInput(false, 65200, RecipeListAbs::kSearch);
    Type("ven");
    EXPECT_EQ(list.GetSelectedEntry(), 1);
    list.PrepareSearchInput(false, 65200, RecipeListAbs::kSearchFromStart);
    Type("ven");
    EXPECT_EQ(list.GetSelectedEntry(), 1) << "no name starts with it: the selection stays";
    list.PrepareSearchInput(false, 65200, RecipeListAbs::kSearchFromStart);
    Type("Lo");
    EXPECT_EQ(list.GetSelectedEntry(), 2);
}

} // namespace
