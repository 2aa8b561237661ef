// The manager's definitions, cache and error reporting, and the registry of recipe views.

#include "tests/recipes/RecipeFixture.h"

#include "project/RecipeViews.h"
#include "tags/SectionSource.h"

namespace {

using namespace RecipeTest;
using RecipeManagerTest = RecipeFixture;

// Checks the recipe manager in isolated cases, each with a manager built from hand-made definition
// records, and at the end the registry of recipe lists on its own. The fixture holds what the
// cases share: text ids resolve through names, user messages collect in messages, and tags are
// reached with Tag. Recipes are mostly addressed by their index in the definition list, while a
// few calls take the recipe number, which is 3 for the standard batch. Acquire and release calls
// count uses of one cached recipe, so they must come in pairs.
TEST_F(RecipeManagerTest, DefinitionsAsTheProjectHoldsThem)
{
    ProjectWriter::RecipeDefinitionRecord first = BatchDefinition();
    // The two ranges overlap in entries 15 to 19. The first depends on the speed tag, the second
    // has no tag (-1).
    first.ranges = {{10, 19, static_cast<std::int32_t>(kSpeed), true, 0xFF0000, -1}, {15, 30, -1, false, 0x00FF00, -1}};
    first.keyboards[1] = 7;
    ProjectWriter::RecipeDefinitionRecord second = BatchDefinition(0);
    second.folderTextId = 102;
    // This folder already ends in a separator and is kept as it is; the third one lacks it and
    // gets a slash appended.
    names[102] = "\\\\card\\recipes\\";
    ProjectWriter::RecipeDefinitionRecord third = BatchDefinition(0);
    third.number = 4;
    third.folderTextId = 103;
    names[103] = "cards/recipes";
    auto manager = MakeManager({first, second, third});

    EXPECT_EQ(manager->FindRecipeIndex(3), 0) << "the lower index of two with one number";
    EXPECT_EQ(manager->FindRecipeIndex(4), 2);
    EXPECT_EQ(manager->FindRecipeIndex(9), -1);
    EXPECT_EQ(manager->GetConfirmationKeyboard(0, 1), 7);
    EXPECT_EQ(manager->GetDefinition(0)->GetConfirmationKeyboard(12), 0xFFFF);
    EXPECT_EQ(manager->GetDefinition(1)->GetStorageFolder(), "\\\\card\\recipes\\");
    EXPECT_EQ(manager->GetDefinition(2)->GetStorageFolder(), "cards/recipes/");
    EXPECT_EQ(manager->GetDefinition(0)->GetEntryNumberTag(), &Tag(kEntryNumber));

    const Recipes::RecipeDefinition& ranged = *manager->GetDefinition(0);
    // Entry 12 lies in the first range only, so the unmet condition forbids the change. Entry 16
    // lies in both: the change is allowed, and the colour is still that of the first range. Entry
    // 40 lies in neither: the change is allowed and the colour stays at the 0 set before the call.
    Tag(kSpeed).SetFromInt16(0); // the protect condition (true) does not hold
    const struct {
        std::int32_t entry;
        bool allowed;
        std::uint32_t colour;
    } cases[] = {{12, false, 0xFF0000}, {16, true, 0xFF0000}, {40, true, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ranged.MayChangeProtection(c.entry, true), c.allowed) << c.entry;
        std::uint32_t colour = 0;
        ranged.GetRangeColour(c.entry, colour);
        EXPECT_EQ(colour, c.colour) << c.entry;
    }
}

// The section is offered too short and then with too high a count, and each read must throw
// instead of running past the end. The same manager then reads it correctly, so a failed read must
// not spoil a later one.
TEST_F(RecipeManagerTest, ASectionThatEndsEarlyFailsTheRead)
{
    ProjectWriter::RecipeSection section;
    ProjectWriter::RecipeDefinitionRecord record = BatchDefinition();
    record.ranges = {{0, 4}};
    section.Add(record);
    const std::vector<std::uint8_t> bytes = section.Bytes(0);
    Recipes::RecipeManager manager(Environment());
    for (const std::size_t size : {std::size_t{51}, bytes.size() - 1}) {
        EXPECT_THROW(manager.ParseDefinitions(bytes.data(), size, 1), SectionFormatError) << size;
    }
    // All bytes are there this time, but the count asks for a second record behind the only one.
    EXPECT_THROW(manager.ParseDefinitions(bytes.data(), bytes.size(), 2), SectionFormatError);
    EXPECT_NO_THROW(manager.ParseDefinitions(bytes.data(), bytes.size(), 1));
    EXPECT_EQ(manager.GetDefinition(0)->GetRanges().size(), 1u);
}

TEST_F(RecipeManagerTest, TheCacheKeepsARecipeWhileItIsUsed)
{
    auto manager = MakeBatch();
    Recipes::Recipe* first = manager->AcquireRecipe(0);
    EXPECT_EQ(manager->AcquireRecipe(0), first);
    // The copy source marks this one object. Comparing pointers would not show a rebuild, as a new
    // recipe may get the old address.
    first->SetCopySource(2);
    manager->ReleaseRecipe(0);
    EXPECT_EQ(first->GetCopySource(), 2) << "still used once";
    // This ends the second and last use, so first must not be touched from here on.
    manager->ReleaseRecipe(0);
    manager->ReleaseRecipe(0); // an empty slot: nothing
    EXPECT_EQ(manager->AcquireRecipe(0)->GetCopySource(), -1) << "built anew";
    manager->ReleaseRecipe(0);
    EXPECT_EQ(manager->AcquireRecipe(5), nullptr) << "no such recipe";
}

// The access counts as one use of the cached recipe for as long as it lives, which the copy source
// makes visible: 2 while the access exists, -1 once it is gone.
TEST_F(RecipeManagerTest, ARecipeListsAccessHoldsTheCachedRecipeUntilItGoes)
{
    auto manager = MakeBatch();
    std::unique_ptr<RecipeAccessAbs> access = manager->AcquireRecipeAccess(0);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->GetEntryName(1), "Evening");
    access->SetCopySource(2);
    EXPECT_EQ(manager->AcquireRecipe(0)->GetCopySource(), 2) << "the same cached recipe";
    // Gives back only the use taken in the line above; the access still holds its own.
    manager->ReleaseRecipe(0);
    access.reset();
    EXPECT_EQ(manager->AcquireRecipe(0)->GetCopySource(), -1) << "released with the access";
    manager->ReleaseRecipe(0);
    EXPECT_EQ(manager->AcquireRecipeAccess(5), nullptr) << "no such recipe";
}

// The project has no recipe at index 4, so each operation must return false instead of reaching
// for a missing recipe.
TEST_F(RecipeManagerTest, OperationsWithoutARecipeDoNothing)
{
    auto manager = MakeBatch();
    const struct {
        const char* what;
        std::function<bool()> operation;
    } cases[] = {
        {"save", [&] { return manager->SaveEntry(4, 0); }},
        {"save current", [&] { return manager->SaveCurrentEntry(4); }},
        {"rename", [&] { return manager->RenameEntry(4, 0, "x"); }},
        {"save as", [&] { return manager->SaveAsEntry(4, 0, "x"); }},
        {"save as next", [&] { return manager->SaveAsNextEntry(4, 0, "x"); }},
        {"load selected", [&] { return manager->LoadSelectedEntry(4); }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.operation()) << c.what;
    }
}

TEST_F(RecipeManagerTest, ErrorsReachTheUserOnlyThroughTheirFilter)
{
    auto manager = MakeBatch();
    // With filter 7 error 4 stays silent; with 255 errors 11 and 2 both come through, in the order
    // they were raised.
    manager->SetReportFilter(7);
    manager->RaiseError(4);
    EXPECT_TRUE(messages.Texts().empty());
    manager->SetReportFilter(255);
    manager->RaiseError(11, "a", "b");
    manager->RaiseError(2, "x.tab");
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Error can't copy file (a to b)!", "Can't find or read from file 'x.tab' !"}));
    // SetError only stores the error and RaisePendingError raises it. This comes after the
    // comparison of the texts, so a further message cannot disturb that.
    manager->SetError(11, "a", true, "b");
    EXPECT_NO_THROW(manager->RaisePendingError()) << "only the disk-space message ends the runtime";
}

TEST_F(RecipeManagerTest, NamesAndFoldersNeverLeadOutOfTheProject)
{
    // Sound files are in place, so a refusal below comes from the name or folder and not from
    // missing files.
    WriteRecipe(BatchReference(), BatchRows());
    const struct {
        const char* name;
        // "data/../../elsewhere" climbs from data to the project and on to its parent, where the
        // last check of this test looks for the folder.
        const char* folder;
    } cases[] = {{"../Batch", "data"}, {"Batch", "data/../../elsewhere"}, {"Batch", ".."}};
    for (const auto& c : cases) {
        names[kNameTextId] = c.name;
        names[kFolderTextId] = c.folder;
        // Messages pile up over the cases and building the manager may already report, so the
        // count is taken before that.
        const std::size_t before = messages.Texts().size();
        auto manager = MakeManager({BatchDefinition()});
        EXPECT_FALSE(manager->PrepareStorage(0, c.name)) << c.name << " in " << c.folder;
        EXPECT_FALSE(manager->SaveEntry(0, 0)) << c.name << " in " << c.folder;
        EXPECT_GT(messages.Texts().size(), before) << c.name << " in " << c.folder;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "elsewhere"));
}

TEST_F(RecipeManagerTest, TheKeyboardsReadTheListOfTheOpenKeyboard)
{
    auto manager = MakeBatch();
    std::int32_t selected = 1;
    // The list asks the callback for the selection at each use. Changing selected therefore moves
    // the same list from entry 1 to entry 2, and the variable must outlive the list.
    std::unique_ptr<CurrentRecipeListAbs> list = manager->MakeCurrentRecipeList(0, [&selected] { return selected; });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetEntryName(list->GetEntryIndex()), "Evening");
    selected = 2;
    EXPECT_EQ(list->GetCurrentValueText(), "Locked");
    EXPECT_EQ(list->GetCurrentEntryName(), "Morning") << "entry 0 is current";
    EXPECT_EQ(manager->MakeCurrentRecipeList(3, {}), nullptr);
    EXPECT_EQ(manager->GetCurrentEntryName(3), "Morning") << "by recipe number, for 2066";
}

TEST(RecipeViewsTest, OnlyTheOtherListsOfTheRecipeBecomeDirty)
{
    struct List : RecipeListAbs {
        bool IsOnTopScreen() const override { return top; }
        std::int32_t GetSelectedEntry() const override { return 0; }
        void SelectIndex(std::int32_t) override {}
        bool LoadEntry(std::int32_t, bool) override { return true; }
        bool RenameEntry(std::int32_t, const std::string&) override { return true; }
        bool SaveEntryAsNamed(std::int32_t, const std::string&) override { return true; }
        bool SaveEntryAs(const std::string&, std::int32_t) override { return true; }
        bool SaveEntryAsMode2(std::int32_t, const std::string&) override { return true; }
        bool ToggleProtection(std::int32_t) override { return true; }
        bool Search(const std::string&, bool) override { return true; }
        bool SearchNext(bool) override { return true; }
        bool ClearEntry(std::int32_t) override { return true; }
        bool DefaultEntry(std::int32_t) override { return true; }
        bool PasteEntry(std::int32_t) override { return true; }
        void MarkEntryCopied(std::int32_t, bool) override {}
        std::int32_t FindFreeEntry() override { return 0; }
        bool CopyEntryTo(std::int32_t, std::int32_t, std::string&) override { return true; }
        void RefreshAll() override {}
        void RefreshAfterPlc() override {}
        void MarkNeedsRefresh() override {}
        bool top = false;
    };
    List a, b, c, stranger;
    RecipeViews views;
    views.Register(&a, 3);
    views.Register(&b, 3);
    views.Register(&c, 4);
    views.Register(&a, 4); // keeps recipe 3
    // The result is the number of lists marked: b alone, since a is the caller and c shows recipe
    // 4.
    EXPECT_EQ(views.MarkOthersDirty(&a, 3), 1);
    EXPECT_FALSE(views.IsDirty(&a));
    EXPECT_TRUE(views.IsDirty(&b));
    EXPECT_FALSE(views.IsDirty(&c));
    EXPECT_FALSE(views.IsDirty(&stranger));
    // A list that was never registered may be cleared without harm.
    views.ClearDirty(&stranger);
    views.ClearDirty(&b);
    EXPECT_FALSE(views.IsDirty(&b));
    EXPECT_EQ(views.FindShown(3), nullptr);
    b.top = true;
    EXPECT_EQ(views.FindShown(3), &b);
    views.Unregister(&b);
    // b still says it is on top, but it is no longer registered, and a is not on top.
    EXPECT_EQ(views.FindShown(3), nullptr);
}

} // namespace
