// The recipe entry list over a recipe of the manager: its construction messages, the entry
// operations the manager hands it with what they log, and the marks that a change made through
// one list leaves on the other lists of the recipe.

#include "controls/lists/RecipeList.h"
#include "gui/ScreenCommands.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/RecipeManagerAbs.h"
#include "tags/DisplayableValue.h"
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
    // Entries are counted from 0. Entry 2 has no name and is also the one FindFreeEntry hands out,
    // so the tests use it as a target for pasting and renaming.
    std::vector<std::string> names{"Morning", "Evening", "", "Night"};
    // Has to stay as long as names: the range check looks at names alone and then indexes this
    // vector too.
    std::vector<bool> protectedEntries = std::vector<bool>(4, false);
    // When false, a list built on the recipe reports it as not found and shows no rows, although
    // the names are still here.
    bool loaded = true;
    bool fail = false;
    // The entry last read successfully, with -1 for none. It is separate from current because an
    // entry can be loaded without being selected.
    int32_t loadedEntry = -1;
    int32_t current = -1;
    int32_t copySource = -1;
    // The last search hit. A miss leaves it as it was, so it can still name an older match.
    int32_t found = -1;
    // A trace in order of the loads, the saves and the operations noted by the manager, in plain
    // text so that a test can compare whole sequences.
    std::vector<std::string> calls;
};

// Holds no state of its own: everything is read from and written to the data behind the reference.
// Several of these can exist at once and see each other's changes at once, which is what lets one
// list's rename appear in another list.
class FakeRecipeAccess final : public RecipeAccessAbs {
public:
    explicit FakeRecipeAccess(FakeRecipeData& data) : m_data(data) {}
    bool IsLoaded() const override { return m_data.loaded; }
    int32_t GetEntryCount() const override { return static_cast<int32_t>(m_data.names.size()); }
    uint16_t GetNameWidth() const override { return 16; }
    // An entry outside the list gives an empty text instead of a failure. That covers -1 as well,
    // so the current name is empty while no entry is current.
    std::string GetEntryName(int32_t entry) const override
    {
        return InRange(entry) ? m_data.names[static_cast<std::size_t>(entry)] : std::string();
    }
    std::string GetCurrentEntryName() const override { return GetEntryName(m_data.current); }
    // On a bad entry the three output arguments are left untouched, so they mean something only
    // when the result is true. The number shown to the user counts from 1: entry 3 gives 4.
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
        // Noted before the failure check, so an attempt that fails is in the trace too, while
        // loadedEntry moves only on success.
        m_data.calls.push_back("load " + std::to_string(entry));
        if (m_data.fail) {
            return false;
        }
        m_data.loadedEntry = entry;
        return true;
    }
    // Notes the entry and the mode but changes no name. After a clear, entry 1 is therefore still
    // called Evening, which later log lines rely on.
    bool SaveRecipeData(int32_t entry, int mode) override
    {
        m_data.calls.push_back("save " + std::to_string(entry) + " mode " + std::to_string(mode));
        return !m_data.fail;
    }
    // This and the next two operations differ only in how they are called; here all of them end in
    // Name, which replaces the text of the entry.
    bool SaveEntryNamed(int, int32_t entry, const std::string& name) override { return Name(entry, name); }
    bool SaveEntryNamedMode2(int, int32_t entry, const std::string& name) override { return Name(entry, name); }
    bool RenameEntry(int32_t entry, const std::string& name) override { return Name(entry, name); }
    bool CopyEntry(int32_t source, int32_t target) override
    {
        // Both ends are checked before anything is written, so a refused copy leaves the target's
        // name alone.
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
    // Fixed at 2 whatever the names hold, so the expected target of the operations on the next
    // free entry does not depend on earlier steps.
    int32_t FindFreeEntry(int) override { return 2; }
    bool SearchFirstMatch(const std::string& text, bool) override
    {
        for (std::size_t i = 0; i < m_data.names.size(); ++i) {
            // The empty text is ruled out first because find would report a match for it in the
            // very first name. The text may stand anywhere in the name and the flag is ignored:
            // "Nig" finds entry 3.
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
    // The one range test behind the indexed accesses; it refuses negative entries as well as the
    // count itself.
    bool InRange(int32_t entry) const { return entry >= 0 && entry < GetEntryCount(); }
    bool Name(int32_t entry, const std::string& name)
    {
        if (m_data.fail || !InRange(entry)) {
            return false;
        }
        m_data.names[static_cast<std::size_t>(entry)] = name;
        return true;
    }
    // A reference, so the data must outlive each access object. The manager owns the data and so
    // has to outlive the accesses it hands out.
    FakeRecipeData& m_data;
};

// Recipe number 7 is index 0. The typed-name operations note what they got.
class FakeRecipeManager final : public RecipeManagerNull {
public:
    // Recipe numbers and recipe indexes are different things: the record of a list carries 7,
    // while the calls and the views use 0.
    int32_t FindRecipeIndex(uint16_t number) const override { return number == 7 ? 0 : kNoRecipe; }
    // Each call makes a new access that belongs to the caller, yet all of them work on the
    // manager's one set of data. An index other than 0 gives null.
    std::unique_ptr<RecipeAccessAbs> AcquireRecipeAccess(uint16_t index) override
    {
        return index == 0 ? std::make_unique<FakeRecipeAccess>(data) : nullptr;
    }
    // The typed-name operations just note their arguments and report success. They ignore fail and
    // change no entry, so a test of them checks which call arrived, not its effect.
    bool SaveAsEntry(uint16_t index, uint16_t entry, const std::string& name) override
    {
        return Note("save as", index, entry, name);
    }
    bool SaveAsAndLoad(uint16_t index, uint16_t entry, const std::string& name) override
    {
        return Note("save as and load", index, entry, name);
    }
    bool RenameEntry(uint16_t index, uint16_t entry, const std::string& name) override
    {
        return Note("rename", index, entry, name);
    }
    bool SaveAsNextEntry(uint16_t index, uint16_t entry, const std::string& name) override
    {
        return Note("save as next", index, entry, name);
    }
    bool SaveAsNewEntry(uint16_t index, uint16_t entry, const std::string& name) override
    {
        return Note("new next", index, entry, name);
    }
    bool Search(uint16_t index, const std::string& text, bool prefix) override
    {
        Note(prefix ? "search start" : "search", index, 0, text);
        // The access is a temporary, but the hit it finds is stored in the shared data and can be
        // read through another access afterwards.
        return FakeRecipeAccess(data).SearchFirstMatch(text, prefix);
    }
    // Writes the operation, the recipe index, the entry and the quoted name, such as "save as 0/1
    // 'Dawn'". The constant true lets callers return the result directly.
    bool Note(const std::string& what, uint16_t index, uint16_t entry, const std::string& name)
    {
        data.calls.push_back(what + " " + std::to_string(index) + "/" + std::to_string(entry) + " '" + name + "'");
        return true;
    }
    FakeRecipeData data;
};

// Puts the name of the kind before each message and keeps them all in one vector, so a test can
// check the order across different kinds of log line.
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
    // The logger is installed globally while log is a member of this fixture. The destructor body
    // runs before members are destroyed, so the pointer is withdrawn while the object still
    // exists.
    ~RecipeListTest() override { UserLoggerAbs::Install(nullptr); }

    // Builds a list from raw record bytes, so the offsets used here are those the list itself
    // decodes. The defaults give the known recipe and a selection tag of -1, which draws no
    // message.
    RecipeList& Make(uint16_t recipeId = 7, int32_t selectedTag = -1)
    {
        RecipeListRecord record;
        // The low byte comes first: recipe 7 becomes 07 00.
        record.raw[0] = static_cast<uint8_t>(recipeId & 0xFF);
        record.raw[1] = static_cast<uint8_t>(recipeId >> 8);
        record.raw[3] = 0x07;
        for (std::size_t i = 0; i < 4; ++i) {
            // The tag is made unsigned before it is shifted, then stored from its lowest byte up:
            // 0x7FFFFF becomes FF FF 7F 00, and -1 becomes four FF bytes. The two groups of four
            // bytes after it get that same all-ones pattern.
            record.raw[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(selectedTag) >> (8 * i));
            record.raw[8 + i] = 0xFF;
            record.raw[12 + i] = 0xFF;
        }
        record.raw[17] = 1;
        RecipeList::Services services;
        services.views = &views;
        // No keyboard is opened; the request is kept, and the test then plays the keyboard by
        // setting the value and calling the completion. The function captures the fixture, so it
        // must not be called after the fixture is gone.
        services.openKeyboard = [this](const KeyboardCommandRequest& request) { openings.push_back(request); };
        return *new RecipeList(&root, nullptr, CGUIRect(0, 0, 200 * kPx, 100 * kPx), 1, 1, ControlDefaults{}, record,
                               manager, services);
    }

    TestSupport::MessageRecorder messages;
    LogRecorder log;
    FakeRecipeManager manager;
    RecipeViews views;
    std::vector<KeyboardCommandRequest> openings;
    // Declared last and therefore destroyed first, while the manager, the views and the logger
    // passed to the lists or installed for them still exist.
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
    // A missing recipe and one whose table was not read give the same message and no rows. A
    // missing selection tag costs only the tag: the four entries are still shown.
    const Case cases[] = {
        {"unknown recipe", 9, -1, true, "Recipe with id < 9 > not found", 0},
        {"table not read", 7, -1, false, "Recipe with id < 7 > not found", 0},
        {"unknown selection tag", 7, 0x7FFFFF, true, "Recipe System string tag creation failed", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.data.loaded = c.loaded;
        // The recorder keeps the messages of earlier cases, so each case is judged by what it
        // adds: exactly one.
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
    // The arguments are the row and the column: 0 is the protection mark, 1 the number and 2 the
    // name. Row 4 lies just past the last entry and gives an empty text.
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
    // Without the flag the entry is loaded and its value follows, but the selection stays where it
    // was.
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
    // With true the marking is logged as a copy; the later call with false marks the entry without
    // a log line.
    list.MarkEntryCopied(0, true);
    EXPECT_EQ(list.Core().Marked(), 0);
    EXPECT_TRUE(list.PasteEntry(2));
    EXPECT_EQ(manager.data.names[2], "Morning");
    std::string name;
    // The name handed back is the one of the source, entry 1.
    EXPECT_TRUE(list.CopyEntryTo(1, 3, name));
    EXPECT_EQ(name, "Evening");
    EXPECT_TRUE(list.ClearEntry(1));
    EXPECT_TRUE(list.DefaultEntry(0));
    EXPECT_EQ(manager.data.copySource, -1) << "the clear forgets the copied entry";
    // From here on copies and saves are refused by the fake, so names and protection no longer
    // change.
    manager.data.fail = true;
    list.MarkEntryCopied(0, false);
    EXPECT_FALSE(list.PasteEntry(1));
    EXPECT_FALSE(list.ClearEntry(1));
    // A paste logs the name its target has after the attempt. The first one turned the empty entry
    // 2 into Morning; the failed one left entry 1 as Evening, so Evening is logged although
    // Morning was the source. The failed clear adds no line.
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
    // Drops the load noted by the setup, so the comparison holds only what the clear causes.
    manager.data.calls.clear();
    list.ClearEntry(1);
    // The save comes before the load, so the reload picks up what was just written. The clear
    // saves with mode 3 and the default below with mode 2.
    EXPECT_EQ(manager.data.calls, (std::vector<std::string>{"save 1 mode 3", "load 1"}));
    // Selecting does not load: entry 1 stays the loaded one, and so restoring entry 2 saves it
    // without reading it back.
    list.SelectIndex(2);
    manager.data.calls.clear();
    list.DefaultEntry(2);
    EXPECT_EQ(manager.data.calls, (std::vector<std::string>{"save 2 mode 2"}));
}

TEST_F(RecipeListTest, ARenameMarksTheRecipesOtherListsWhichRefreshWhenShown)
{
    RecipeList& first = Make();
    RecipeList& second = Make();
    // Restoring its state is what registers a list as the shown one of recipe index 0; being
    // constructed is not enough.
    first.RestoreListState();
    EXPECT_EQ(views.FindShown(0), &first) << "only the shown list takes the operations";
    // This call goes through the access, which really changes the name. The rename typed on a
    // keyboard goes to the manager instead, which here only notes it.
    EXPECT_TRUE(first.RenameEntry(2, "Noon"));
    EXPECT_FALSE(views.IsDirty(&first));
    EXPECT_TRUE(views.IsDirty(&second)) << "not refreshed at once";
    // The text is already the new one while the list still counts as dirty, because both lists
    // draw on the same data.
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
    // The miss leaves the selection and the current entry on the earlier match instead of clearing
    // them.
    EXPECT_FALSE(list.Search("Zzz", false));
    EXPECT_EQ(list.GetSelectedEntry(), 3);
    EXPECT_EQ(list.GetEntryName(3), "Night");
    EXPECT_EQ(list.GetEntryName(9), "");
    list.ScrollSelection(RecipeListAbs::Scroll::First);
    EXPECT_EQ(list.GetSelectedEntry(), 0);
    EXPECT_EQ(manager.data.current, 0) << "a scrolled selection is the current entry";
    // At the first row the step back neither wraps round to the last entry nor clears the
    // selection.
    list.ScrollSelection(RecipeListAbs::Scroll::Previous);
    EXPECT_EQ(list.GetSelectedEntry(), 0) << "the first row stays";
}

// The keyboard the list opens edits its own name value and tells the list when it was accepted.
TEST_F(RecipeListTest, ANameTypedOnTheListsKeyboardRunsItsOperationOnTheEntry)
{
    RecipeList& list = Make();
    list.SelectIndex(1);
    struct Case {
        int operation;
        std::string typed;
        std::string call;
    };
    // The number after the slash is the target. The first three operations work on the selected
    // entry 1, the last two on entry 2, which FindFreeEntry supplies.
    const Case cases[] = {
        {RecipeListAbs::kSaveAs, "Dawn", "save as 0/1 'Dawn'"},
        {RecipeListAbs::kSaveAsAndLoad, "Dusk", "save as and load 0/1 'Dusk'"},
        {RecipeListAbs::kRename, "Noon", "rename 0/1 'Noon'"},
        {RecipeListAbs::kSaveAsNext, "Late", "save as next 0/2 'Late'"},
        {RecipeListAbs::kNewNext, "Fresh", "new next 0/2 'Fresh'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        openings.clear();
        manager.data.calls.clear();
        // The empty function at the end means that no confirmation is asked, so the operation runs
        // as soon as the input is accepted.
        list.PrepareNameInput({1, 65200, false, c.operation, {}});
        ASSERT_EQ(openings.size(), 1u);
        const KeyboardCommandRequest& opening = openings[0];
        EXPECT_EQ(opening.number, 65200);
        EXPECT_FALSE(opening.useTable);
        EXPECT_EQ(opening.target, &list);
        ASSERT_NE(opening.value, nullptr);
        EXPECT_EQ(opening.value->GetText(), "Evening") << "the keyboard starts from the selected entry's name";
        // The value has to be set before the completion is called, since the operation takes the
        // name from it at that moment.
        opening.value->SetFromText(c.typed);
        ASSERT_NE(opening.completion, nullptr);
        opening.completion->Accepted();
        EXPECT_EQ(manager.data.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(list.PendingInput(), RecipeList::kNoInput);
        // Puts the selection back on Evening, so each case starts from the same entry whatever the
        // operation before it selected.
        list.SelectIndex(1);
    }
    EXPECT_EQ(list.GetSelectedEntry(), 1);
    EXPECT_EQ(list.FreeEntryValue(), 2) << "the next free entry the last one went to";

    // A confirmation that is asked first holds the operation back; its answer runs it later.
    manager.data.calls.clear();
    openings.clear();
    int asked = 0;
    // The function returns true, as its counter becomes 1. That tells the list that the question
    // has been put, so the list drops its pending input and leaves the save undone.
    list.PrepareNameInput({1, 3, true, RecipeListAbs::kSaveAs, [&asked] { return ++asked > 0; }});
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_TRUE(openings[0].useTable);
    openings[0].completion->Accepted();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(manager.data.calls.empty());
    EXPECT_EQ(list.PendingInput(), RecipeList::kNoInput);
}

TEST_F(RecipeListTest, ASearchTextSelectsTheFirstMatchAndAnEmptyOneDoesNothing)
{
    RecipeList& list = Make();
    list.SelectIndex(0);
    list.PrepareSearchInput(true, 4, RecipeListAbs::kSearchFromStart);
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].number, 4);
    EXPECT_EQ(openings[0].value->GetText(), "") << "a search starts from an empty text";
    // Accepting an empty text starts no search and does not end the input, so the same request can
    // be completed again below with a real text.
    openings[0].completion->Accepted();
    EXPECT_TRUE(manager.data.calls.empty());
    EXPECT_EQ(list.PendingInput(), RecipeListAbs::kSearchFromStart) << "still waiting for a text";
    openings[0].value->SetFromText("Nig");
    openings[0].completion->Accepted();
    // The search from the start is passed on as a prefix search, and its hit, entry 3, becomes
    // both the selected and the current entry.
    EXPECT_EQ(manager.data.calls, std::vector<std::string>{"search start 0/0 'Nig'"});
    EXPECT_EQ(list.GetSelectedEntry(), 3);
    EXPECT_EQ(manager.data.current, 3) << "the found entry is the recipe's current one";
    EXPECT_EQ(list.GetNameText(), "Nig");
}

TEST_F(RecipeListTest, AListGoneLeavesTheViews)
{
    RecipeList* list = &Make();
    list->RestoreListState();
    // Without this check the test would also pass for a list that had never been registered as
    // shown.
    ASSERT_EQ(views.FindShown(0), list);
    // The views hold plain pointers to lists, so the destructor has to take the list out of them;
    // otherwise the lookup below would return a deleted object.
    delete list;
    EXPECT_EQ(views.FindShown(0), nullptr);
}

} // namespace
