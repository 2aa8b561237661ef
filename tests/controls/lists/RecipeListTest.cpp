// The recipe entry list over a recipe of the manager: its construction messages, the entry
// operations the manager hands it with what they log, and the marks that a change made through
// one list leaves on the other lists of the recipe.

#include "controls/lists/RecipeList.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/RecipeManagerAbs.h"
#include "tags/UserLoggerAbs.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ObjectsTest::kPx;

// The recipe's entries as plain names; operations succeed unless `fail` is set.
struct FakeRecipeData {
    std::vector<std::string> names{"Morning", "Evening", "", "Night"};
    std::vector<bool> protectedEntries = std::vector<bool>(4, false);
    bool loaded = true;
    bool fail = false;
    int32_t loadedEntry = -1;
    int32_t current = -1;
    int32_t copySource = -1;
    int32_t found = -1;
    std::vector<std::string> calls;
};

class FakeRecipeAccess final : public RecipeAccessAbs {
public:
    explicit FakeRecipeAccess(FakeRecipeData& data) : m_data(data) {}
    bool IsLoaded() const override { return m_data.loaded; }
    int32_t GetEntryCount() const override { return static_cast<int32_t>(m_data.names.size()); }
    uint16_t GetNameWidth() const override { return 16; }
    std::string GetEntryName(int32_t entry) const override
    {
        return InRange(entry) ? m_data.names[static_cast<std::size_t>(entry)] : std::string();
    }
    std::string GetCurrentEntryName() const override { return GetEntryName(m_data.current); }
    bool GetEntryRecord(int32_t entry, bool& isProtected, int32_t& number, std::string& name) const override
    {
        if (!InRange(entry)) {
            return false;
        }
        isProtected = m_data.protectedEntries[static_cast<std::size_t>(entry)];
        number = entry + 1;
        name = GetEntryName(entry);
        return true;
    }
    bool GetRangeColour(int32_t, uint32_t&) const override { return false; }
    int32_t GetLoadedEntry() const override { return m_data.loadedEntry; }
    void SetCurrentEntry(int32_t entry) override { m_data.current = entry; }
    bool ReadRecipeData(int32_t entry, bool) override
    {
        m_data.calls.push_back("load " + std::to_string(entry));
        if (m_data.fail) {
            return false;
        }
        m_data.loadedEntry = entry;
        return true;
    }
    bool SaveRecipeData(int32_t entry, int mode) override
    {
        m_data.calls.push_back("save " + std::to_string(entry) + " mode " + std::to_string(mode));
        return !m_data.fail;
    }
    bool SaveEntryNamed(int, int32_t entry, const std::string& name) override { return Name(entry, name); }
    bool SaveEntryNamedMode2(int, int32_t entry, const std::string& name) override { return Name(entry, name); }
    bool RenameEntry(int32_t entry, const std::string& name) override { return Name(entry, name); }
    bool CopyEntry(int32_t source, int32_t target) override
    {
        if (m_data.fail || !InRange(source) || !InRange(target)) {
            return false;
        }
        m_data.names[static_cast<std::size_t>(target)] = m_data.names[static_cast<std::size_t>(source)];
        return true;
    }
    bool ToggleEntryProtection(int32_t entry) override
    {
        if (m_data.fail || !InRange(entry)) {
            return false;
        }
        m_data.protectedEntries[static_cast<std::size_t>(entry)] = !m_data.protectedEntries[static_cast<std::size_t>(entry)];
        return true;
    }
    void MarkEntryCopied(int32_t entry, bool) override { m_data.copySource = entry; }
    int32_t GetCopySource() const override { return m_data.copySource; }
    void SetCopySource(int32_t entry) override { m_data.copySource = entry; }
    int32_t FindFreeEntry(int) override { return 2; }
    bool SearchFirstMatch(const std::string& text, bool) override
    {
        for (std::size_t i = 0; i < m_data.names.size(); ++i) {
            if (!text.empty() && m_data.names[i].find(text) != std::string::npos) {
                m_data.found = static_cast<int32_t>(i);
                return true;
            }
        }
        return false;
    }
    bool SearchNextMatch(bool) override { return false; }
    int32_t GetSearchPosition() const override { return m_data.found; }

private:
    bool InRange(int32_t entry) const { return entry >= 0 && entry < GetEntryCount(); }
    bool Name(int32_t entry, const std::string& name)
    {
        if (m_data.fail || !InRange(entry)) {
            return false;
        }
        m_data.names[static_cast<std::size_t>(entry)] = name;
        return true;
    }
    FakeRecipeData& m_data;
};

// Recipe number 7 is index 0.
class FakeRecipeManager final : public RecipeManagerNull {
public:
    int32_t FindRecipeIndex(uint16_t number) const override { return number == 7 ? 0 : kNoRecipe; }
    std::unique_ptr<RecipeAccessAbs> AcquireRecipeAccess(uint16_t index) override
    {
        return index == 0 ? std::make_unique<FakeRecipeAccess>(data) : nullptr;
    }
    FakeRecipeData data;
};

class LogRecorder final : public UserLoggerAbs {
public:
    bool IsLoggingTagChanges() const override { return false; }
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string&, const std::string&) override {}
    void LogClearRecipe(const std::string& text) override { lines.push_back("<Clear Recipe> " + text); }
    void LogPasteRecipeEntry(const std::string& text) override { lines.push_back("<Paste Recipe Entry> " + text); }
    void LogRecipeCopyToNext(const std::string& text) override { lines.push_back("<Recipe Copy to Next> " + text); }
    void LogRestoreRecipe(const std::string& text) override { lines.push_back("<Restore Recipe> " + text); }
    std::vector<std::string> lines;
};

class RecipeListTest : public testing::Test {
protected:
    RecipeListTest() { UserLoggerAbs::Install(&log); }
    ~RecipeListTest() override { UserLoggerAbs::Install(nullptr); }

    RecipeList& Make(uint16_t recipeId = 7, int32_t selectedTag = -1)
    {
        RecipeListRecord record;
        record.raw[0] = static_cast<uint8_t>(recipeId & 0xFF);
        record.raw[1] = static_cast<uint8_t>(recipeId >> 8);
        record.raw[3] = 0x07;
        for (std::size_t i = 0; i < 4; ++i) {
            record.raw[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(selectedTag) >> (8 * i));
            record.raw[8 + i] = 0xFF;
            record.raw[12 + i] = 0xFF;
        }
        record.raw[17] = 1;
        RecipeList::Services services;
        services.views = &views;
        return *new RecipeList(&root, nullptr, CGUIRect(0, 0, 200 * kPx, 100 * kPx), 1, 1, ControlDefaults{}, record,
                               manager, services);
    }

    TestSupport::MessageRecorder messages;
    LogRecorder log;
    FakeRecipeManager manager;
    RecipeViews views;
    CGUICompositeObject root{nullptr, 0, 0, 400 * kPx, 300 * kPx};
};

TEST_F(RecipeListTest, ConstructionReportsAMissingRecipeAndAMissingSelectionTagAndStillBuildsTheList)
{
    struct Case {
        const char* name;
        uint16_t recipe;
        int32_t tag;
        bool loaded;
        std::string message;
        int rows;
    };
    const Case cases[] = {
        {"unknown recipe", 9, -1, true, "Recipe with id < 9 > not found", 0},
        {"table not read", 7, -1, false, "Recipe with id < 7 > not found", 0},
        {"unknown selection tag", 7, 0x7FFFFF, true, "Recipe System string tag creation failed", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.data.loaded = c.loaded;
        const std::size_t before = messages.Texts().size();
        RecipeList& list = Make(c.recipe, c.tag);
        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size(), before + 1);
        EXPECT_EQ(texts.back(), c.message);
        EXPECT_EQ(list.Source().ItemCount(), c.rows);
    }
}

TEST_F(RecipeListTest, RowsShowTheMarkTheNumberAndTheName)
{
    manager.data.protectedEntries[1] = true;
    RecipeList& list = Make();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(list.Source().ItemText(1, 0), "*");
    EXPECT_EQ(list.Source().ItemText(0, 0), " ");
    EXPECT_EQ(list.Source().ItemText(3, 1), "4");
    EXPECT_EQ(list.Source().ItemText(3, 2), "Night");
    EXPECT_EQ(list.Source().ItemText(4, 2), "");
}

TEST_F(RecipeListTest, LoadingWithTheSelectFlagSelectsTheEntryAndMakesItCurrent)
{
    RecipeList& list = Make();
    EXPECT_TRUE(list.LoadEntry(3, false));
    EXPECT_EQ(list.LoadedEntryValue(), 3);
    EXPECT_NE(list.GetSelectedEntry(), 3);
    EXPECT_TRUE(list.LoadEntry(3, true));
    EXPECT_EQ(list.GetSelectedEntry(), 3);
    EXPECT_EQ(manager.data.current, 3);
    manager.data.fail = true;
    EXPECT_FALSE(list.LoadEntry(1, true));
    EXPECT_EQ(list.GetSelectedEntry(), 3) << "a failed load leaves the selection";
}

TEST_F(RecipeListTest, EntryOperationsLogWhatTheyDidAndAFailedPasteOnlyItsAttempt)
{
    RecipeList& list = Make();
    list.MarkEntryCopied(0, true);
    EXPECT_EQ(list.Core().Marked(), 0);
    EXPECT_TRUE(list.PasteEntry(2));
    EXPECT_EQ(manager.data.names[2], "Morning");
    std::string name;
    EXPECT_TRUE(list.CopyEntryTo(1, 3, name));
    EXPECT_EQ(name, "Evening");
    EXPECT_TRUE(list.ClearEntry(1));
    EXPECT_TRUE(list.DefaultEntry(0));
    EXPECT_EQ(manager.data.copySource, -1) << "the clear forgets the copied entry";
    manager.data.fail = true;
    list.MarkEntryCopied(0, false);
    EXPECT_FALSE(list.PasteEntry(1));
    EXPECT_FALSE(list.ClearEntry(1));
    const std::vector<std::string> expected{
        "<Recipe Copy to Next> Morning", "<Paste Recipe Entry> Morning", "<Recipe Copy to Next> Evening",
        "<Clear Recipe> Evening",        "<Restore Recipe> Morning",     "<Paste Recipe Entry> Evening",
    };
    EXPECT_EQ(log.lines, expected);
}

TEST_F(RecipeListTest, ClearingReloadsTheSelectedEntryOnlyWhileItIsTheLoadedOne)
{
    RecipeList& list = Make();
    list.LoadEntry(1, true);
    manager.data.calls.clear();
    list.ClearEntry(1);
    EXPECT_EQ(manager.data.calls, (std::vector<std::string>{"save 1 mode 3", "load 1"}));
    list.SelectIndex(2);
    manager.data.calls.clear();
    list.DefaultEntry(2);
    EXPECT_EQ(manager.data.calls, (std::vector<std::string>{"save 2 mode 2"}));
}

TEST_F(RecipeListTest, ARenameMarksTheRecipesOtherListsWhichRefreshWhenShown)
{
    RecipeList& first = Make();
    RecipeList& second = Make();
    first.RestoreListState();
    EXPECT_EQ(views.FindShown(0), &first) << "only the shown list takes the operations";
    EXPECT_TRUE(first.RenameEntry(2, "Noon"));
    EXPECT_FALSE(views.IsDirty(&first));
    EXPECT_TRUE(views.IsDirty(&second)) << "not refreshed at once";
    EXPECT_EQ(second.Source().ItemText(2, 2), "Noon");
    second.RestoreListState();
    EXPECT_FALSE(views.IsDirty(&second)) << "showing it refreshes it";
    manager.data.fail = true;
    EXPECT_FALSE(second.RenameEntry(0, "X"));
    EXPECT_TRUE(views.IsDirty(&first)) << "a failed rename marks the others too";
}

TEST_F(RecipeListTest, SearchAndScrollingSelectTheCurrentEntryAndAMissSelectsNothingNew)
{
    RecipeList& list = Make();
    EXPECT_TRUE(list.Search("Nig", false));
    EXPECT_EQ(list.GetSelectedEntry(), 3);
    EXPECT_EQ(manager.data.current, 3);
    EXPECT_FALSE(list.Search("Zzz", false));
    EXPECT_EQ(list.GetSelectedEntry(), 3);
    EXPECT_EQ(list.GetEntryName(3), "Night");
    EXPECT_EQ(list.GetEntryName(9), "");
    list.ScrollSelection(RecipeListAbs::Scroll::First);
    EXPECT_EQ(list.GetSelectedEntry(), 0);
    EXPECT_EQ(manager.data.current, 0) << "a scrolled selection is the current entry";
    list.ScrollSelection(RecipeListAbs::Scroll::Previous);
    EXPECT_EQ(list.GetSelectedEntry(), 0) << "the first row stays";
}

TEST_F(RecipeListTest, AListGoneLeavesTheViews)
{
    RecipeList* list = &Make();
    list->RestoreListState();
    ASSERT_EQ(views.FindShown(0), list);
    delete list;
    EXPECT_EQ(views.FindShown(0), nullptr);
}

} // namespace
