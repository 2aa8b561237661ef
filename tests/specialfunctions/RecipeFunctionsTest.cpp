// The recipe functions reach the recipes only through the manager's interface: which recipe,
// which entry and when, for the operator and for the PLC.

#include "RegistryFixture.h"

#include "project/RecipeManagerAbs.h"
#include "specialfunctions/ConfirmationAnswers.h"

#include <map>

namespace {

// Recipe number 3 is index 0, with confirmation keyboard 6 for saving; entry 4 is current; the
// first free entry from 10 on is 12.
class FakeRecipes final : public RecipeManagerNull {
public:
    // Any number but 3 is an unknown recipe; the tests use 5 for that.
    std::int32_t FindRecipeIndex(std::uint16_t number) const override { return number == 3 ? 0 : kNoRecipe; }
    // Looks up the keyboard for the kind of confirmation k. A kind missing from the map gives
    // 0xFFFF, which stands for no confirmation, and the function then acts at once.
    std::uint16_t GetConfirmationKeyboard(std::uint16_t, std::uint16_t k) const override
    {
        const auto named = confirmations.find(k);
        return named != confirmations.end() ? named->second : 0xFFFF;
    }
    // Answers only for a search that starts at 10, so a function that starts elsewhere finds no
    // free entry. A test sets freeFrom10 to -1 for a full recipe.
    std::int32_t FindFreeEntryFrom(std::uint16_t, std::int32_t from, int) override { return from == 10 ? freeFrom10 : -1; }
    std::int32_t GetCurrentEntry(std::uint16_t) const override { return 4; }
    // False does not hold an operation back: the tests see the entry operations go ahead with this
    // answer.
    bool CheckEntryOperation(std::uint16_t, std::uint16_t, std::uint16_t) override { return false; }
    bool SaveEntry(std::uint16_t index, std::uint16_t entry) override { return Note("Save", index, entry); }
    bool LoadEntry(std::uint16_t index, std::uint16_t entry) override
    {
        // Keeps the filter as it is during the load. It may be set back right afterwards, so
        // looking at it after the call would not show it.
        filters.push_back(filter);
        return Note("Load", index, entry);
    }
    bool ToggleProtection(std::uint16_t index, std::uint16_t entry) override { return Note("Toggle", index, entry); }
    bool CopyEntry(std::uint16_t index, std::uint16_t entry) override { return Note("Copy", index, entry); }
    bool PasteEntry(std::uint16_t index, std::uint16_t entry) override { return Note("Paste", index, entry); }
    bool ClearEntry(std::uint16_t index, std::uint16_t entry) override { return Note("Clear", index, entry); }
    bool DefaultEntry(std::uint16_t index, std::uint16_t entry) override { return Note("Default", index, entry); }
    bool CopyNextEntry(std::uint16_t index, std::uint16_t entry) override { return Note("CopyNext", index, entry); }
    bool SaveAsEntry(std::uint16_t index, std::uint16_t entry, const std::string& name) override
    {
        return Note(("SaveAs '" + name + "'").c_str(), index, entry);
    }
    // A reload concerns the whole recipe, so the entry is noted as a fixed 0.
    bool ReloadRecipe(std::uint8_t, std::uint16_t index) override { return Note("Reload", index, 0); }
    // The list is returned for any index, so a test for another recipe depends on FindRecipeIndex
    // turning its number down first.
    RecipeListAbs* FindShownList(std::uint16_t) const override { return list; }
    std::uint8_t GetReportFilter() const override { return filter; }
    void SetReportFilter(std::uint8_t value) override { filter = value; }

    // Notes the call as text, for example Save(0,4) for recipe index 0 and entry 4, and reports
    // success, so each operation built on it counts as done.
    bool Note(const char* what, std::uint16_t index, std::uint16_t entry)
    {
        calls.push_back(std::string(what) + "(" + std::to_string(index) + "," + std::to_string(entry) + ")");
        return true;
    }
    std::vector<std::string> calls;
    std::vector<std::uint8_t> filters;
    std::uint8_t filter = 0;
    RecipeListAbs* list = nullptr;
    // By default saving (kind 1) asks on keyboard 6 and saving under a typed name (kind 5) on
    // keyboard 8. Loading has no confirmation, so it runs at once.
    std::map<std::uint16_t, std::uint16_t> confirmations{{1, 6}, {5, 8}};
    std::int32_t freeFrom10 = 12;
};

// A shown list with entry 7 selected; it notes what the functions ask of it.
class FakeShownList final : public RecipeListAbs {
public:
    // Shares the vector of the fake recipes, so the order between calls to the list and calls to
    // the recipes can be checked in one comparison.
    explicit FakeShownList(std::vector<std::string>& calls) : m_calls(calls) {}
    bool IsOnTopScreen() const override { return true; }
    // Entry 7 differs from the current entry 4 and from the free entries 9 and 12, so the number
    // in a noted call tells where the entry came from.
    std::int32_t GetSelectedEntry() const override { return 7; }
    void SelectIndex(std::int32_t) override {}
    // The entry operations of the list answer false and leave no note, so a call to one of them
    // does not show up in the compared calls.
    bool LoadEntry(std::int32_t, bool) override { return false; }
    bool RenameEntry(std::int32_t, const std::string&) override { return false; }
    bool SaveEntryAsNamed(std::int32_t, const std::string&) override { return false; }
    bool SaveEntryAs(const std::string&, std::int32_t) override { return false; }
    bool SaveEntryAsMode2(std::int32_t, const std::string&) override { return false; }
    bool ToggleProtection(std::int32_t) override { return false; }
    bool Search(const std::string&, bool) override { return false; }
    bool SearchNext(bool) override { return false; }
    bool ClearEntry(std::int32_t) override { return false; }
    bool DefaultEntry(std::int32_t) override { return false; }
    bool PasteEntry(std::int32_t) override { return false; }
    void MarkEntryCopied(std::int32_t, bool) override {}
    // The list's own search for a free entry; its 9 is distinct from the 12 that the recipes give
    // for a search from 10 on.
    std::int32_t FindFreeEntry() override { return free; }
    bool CopyEntryTo(std::int32_t, std::int32_t, std::string&) override { return false; }
    void RefreshAll() override {}
    void RefreshAfterPlc() override {}
    void MarkNeedsRefresh() override {}
    bool SelectCurrentEntry() override
    {
        m_calls.push_back("list: select loaded");
        return true;
    }
    void NotifyOwner() override { m_calls.push_back("list: owner"); }
    void ScrollSelection(Scroll step) override { m_calls.push_back("list: scroll " + std::to_string(static_cast<int>(step))); }
    // Notes the operation first, then the entry and the keyboard, and keeps the whole input so
    // that a test can call its mustWait later, as if the name had been typed.
    void PrepareNameInput(const NameInput& input) override
    {
        m_calls.push_back("list: name " + std::to_string(input.operation) + " for " + std::to_string(input.entry) +
                          (input.useTable ? " on table entry " : " on keyboard ") + std::to_string(input.keyboard));
        pending = input;
    }
    void PrepareSearchInput(bool useTable, std::uint16_t keyboard, int operation) override
    {
        m_calls.push_back("list: search " + std::to_string(operation) + (useTable ? " on table entry " : " on keyboard ") +
                          std::to_string(keyboard));
    }
    // Stands for what the operator typed; it comes back in the noted SaveAs call.
    std::string GetNameText() const override { return "Typed"; }

    std::int32_t free = 9;
    NameInput pending;

private:
    std::vector<std::string>& m_calls;
};

// Runs the functions through the registry, as the operator with Call or as the PLC with FromPlc,
// and compares what the fakes noted. No list is shown until a test calls ShowList, and the
// functions then take the list's selected entry.
class RecipeFunctionsTest : public SfTest::RegistryFixture {
public:
    RecipeFunctionsTest()
    {
        // Has to be set before Build, so that the functions are built on the fake recipes.
        recipes = &fake;
        Build();
    }
    // Both arguments are plain numbers: the recipe number first, then an entry or a keyboard table
    // entry, depending on the function.
    int Call(std::uint16_t id, std::uint16_t first, std::uint16_t second)
    {
        return registry->Execute(id, SF::Argument::FromValue(SF::Argument::KindWord, first),
                                 SF::Argument::FromValue(SF::Argument::KindWord, second), nullptr, SF::ModeOperator, -1);
    }
    // The PLC packs both values into one word: the lowest four bits are the recipe and the bits
    // above them the entry. 0x0123 is recipe 3 with entry 0x12, which is 18.
    int FromPlc(std::uint16_t id, std::uint16_t word)
    {
        return registry->ExecuteFromPlc(id, SF::Argument::FromValue(SF::Argument::KindWord, 0),
                                        SF::Argument::FromValue(SF::Argument::KindWord, word), 0, SF::Completion{});
    }
    // The list the recipe shows: it lives as long as the fake that points to it.
    FakeShownList& ShowList()
    {
        fake.list = &shown;
        return shown;
    }
    FakeRecipes fake;
    // Declared after fake, because it takes a reference to the calls of that object, which must
    // exist by then.
    FakeShownList shown{fake.calls};
};

TEST_F(RecipeFunctionsTest, RecipesAndEntriesAsTheCallersNameThem)
{
    const struct {
        const char* what;
        // Receives the fixture as an argument, so one table can mix calls of the operator and of
        // the PLC.
        std::function<int(RecipeFunctionsTest&)> call;
        int result; // the operator's calls answer that the function ran; the PLC's what it did
        std::vector<std::string> calls;
    } cases[] = {
        {"load without a list: argument 2's entry", [](auto& t) { return t.Call(0x0802, 3, 2); }, 1, {"Load(0,2)"}},
        {"an unknown recipe number", [](auto& t) { return t.Call(0x0802, 5, 2); }, 1, {}},
        {"the PLC toggles entry 0x12 of recipe 3", [](auto& t) { return t.FromPlc(0x0800, 0x0123); }, 1, {"Toggle(0,18)"}},
        {"the PLC saves", [](auto& t) { return t.FromPlc(0x0801, 0x0053); }, 1, {"Save(0,5)"}},
        {"the PLC loads", [](auto& t) { return t.FromPlc(0x0802, 0x0013); }, 1, {"Load(0,1)"}},
        {"a function of the list without one", [](auto& t) { return t.Call(0x0805, 3, 0); }, 1, {}},
        {"the PLC names no recipe", [](auto& t) { return t.FromPlc(0x0801, 0x0055); }, 0, {}},
    };
    for (const auto& c : cases) {
        // Only the calls are cleared. The filters add up over all cases, so the check after the
        // loop sees both loads: the operator's with 0 and the PLC's with 255.
        fake.calls.clear();
        EXPECT_EQ(c.call(*this), c.result) << c.what;
        // The PLC's save of 0x0053 is noted at once although saving has a confirmation keyboard:
        // the question is put to the operator only.
        EXPECT_EQ(fake.calls, c.calls) << c.what;
    }
    EXPECT_EQ(fake.filters, (std::vector<std::uint8_t>{0, 255})) << "the PLC's load shows every error";
    // The PLC's load changed the filter only for its own duration; the old value is back
    // afterwards.
    EXPECT_EQ(fake.filter, 0);
}

TEST_F(RecipeFunctionsTest, SavingAsksFirstAndSavesOnlyAfterYes)
{
    // The answer is 1 although nothing is saved yet, since it only says that the function ran.
    EXPECT_EQ(Call(0x0801, 3, 0), 1);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(journal, std::vector<std::string>{"PostOpenKeyboard(6)"});
    // The request to open the keyboard is only written to the journal, so the test itself marks it
    // as open before it presses a button.
    screens.open = true;
    Run(0x04C2); // Cancel
    RunPostedCommands();
    EXPECT_TRUE(fake.calls.empty());

    EXPECT_EQ(Call(0x0801, 3, 0), 1);
    screens.open = true;
    Run(0x04C0); // Yes
    // The button only posts what follows from the answer; the save happens when the posted
    // commands run.
    RunPostedCommands();
    // No list is shown here, so the entry is the 4 from GetCurrentEntry.
    EXPECT_EQ(fake.calls, std::vector<std::string>{"Save(0,4)"}) << "the current entry";
}

TEST_F(RecipeFunctionsTest, TheListFunctionsActOnTheShownListsSelectedEntry)
{
    ShowList();
    // Paste, clear and default tell the list's owner before they act; both copies, the selection
    // and scrolling do not. None of these ids has a confirmation in the default map, so they act
    // within the call.
    const struct {
        std::uint16_t id;
        std::vector<std::string> calls;
    } cases[] = {
        {0x0803, {"Copy(0,7)"}},
        {0x0804, {"list: owner", "Paste(0,7)"}},
        {0x0805, {"list: owner", "Clear(0,7)"}},
        {0x0806, {"list: owner", "Default(0,7)"}},
        {0x0821, {"CopyNext(0,7)"}},
        {0x080E, {"list: select loaded"}},
        {0x0808, {"list: scroll 0"}},
        {0x080D, {"list: scroll 5"}},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        Call(c.id, 3, 0);
        EXPECT_EQ(fake.calls, c.calls) << std::hex << c.id;
    }
    fake.calls.clear();
    // Recipe number 5 is unknown to the fake recipes, so the function stops before it reaches the
    // list.
    Call(0x0805, 5, 0);
    EXPECT_TRUE(fake.calls.empty()) << "another recipe's list is not shown";
}

// Save, load and protection on a shown list: the owner is told first, the definition's
// confirmation is asked, and only its Yes acts on the list's selected entry. The load asks the
// confirmation of recipes with active elements where the definition has one.
TEST_F(RecipeFunctionsTest, SaveLoadAndProtectionOfAShownListActOnItsSelectionAfterYes)
{
    ShowList();
    // The third case has both load confirmations, and keyboard 5 of kind 11 wins over keyboard 3
    // of kind 0. With kind 0 alone, as in the second case, keyboard 3 is asked.
    const struct {
        std::uint16_t id;
        std::map<std::uint16_t, std::uint16_t> confirmations;
        std::uint16_t keyboard;
        std::string operation;
    } cases[] = {
        {0x0801, {{1, 6}}, 6, "Save(0,7)"},
        {0x0802, {{0, 3}}, 3, "Load(0,7)"},
        {0x0802, {{0, 3}, {11, 5}}, 5, "Load(0,7)"},
        {0x0800, {{8, 4}}, 4, "Toggle(0,7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " on keyboard " + std::to_string(c.keyboard));
        fake.confirmations = c.confirmations;
        for (const bool yes : {false, true}) {
            fake.calls.clear();
            journal.clear();
            // The second argument names entry 2, but with a list shown the selected entry 7 is
            // used instead.
            EXPECT_EQ(Call(c.id, 3, 2), 1);
            EXPECT_EQ(fake.calls, std::vector<std::string>{"list: owner"}) << "nothing before the answer";
            EXPECT_EQ(journal, std::vector<std::string>{"PostOpenKeyboard(" + std::to_string(c.keyboard) + ")"});
            fake.calls.clear();
            screens.open = true;
            Run(yes ? 0x04C0 : 0x04C2);
            RunPostedCommands();
            // The answer runs the function a second time, so the owner is told again, after Cancel
            // as well; only Yes adds the operation.
            const std::vector<std::string> expected = yes ? std::vector<std::string>{"list: owner", c.operation}
                                                          : std::vector<std::string>{"list: owner"};
            EXPECT_EQ(fake.calls, expected) << (yes ? "Yes" : "Cancel");
        }
    }
}

// The name and search functions open the shown list's keyboard: which one, for which entry and
// operation.
TEST_F(RecipeFunctionsTest, NameAndSearchFunctionsOpenTheShownListsKeyboard)
{
    ShowList();
    // The ids come in pairs: one opens the fixed keyboard 65200, the other takes the second
    // argument as a table entry. Searching with 0x0814 ignores its 5, for example, and 0x0819 uses
    // it. Operation 10 works on the recipes' free entry 12, operation 9 on the list's free entry
    // 9, and the other names on the selected entry 7. 0x0825 opens no keyboard and reloads the
    // recipe.
    const struct {
        std::uint16_t id;
        std::uint16_t second;
        std::vector<std::string> calls;
    } cases[] = {
        {0x080F, 0, {"list: owner", "list: name 5 for 7 on keyboard 65200"}},
        {0x0817, 4, {"list: owner", "list: name 5 for 7 on table entry 4"}},
        {0x0813, 0, {"list: owner", "list: name 6 for 7 on keyboard 65200"}},
        {0x0818, 2, {"list: owner", "list: name 6 for 7 on table entry 2"}},
        {0x081D, 0, {"list: owner", "list: name 10 for 12 on keyboard 65200"}},
        {0x081F, 0, {"list: owner", "list: name 9 for 9 on keyboard 65200"}},
        {0x0820, 1, {"list: owner", "list: name 9 for 9 on table entry 1"}},
        {0x0807, 0, {"list: owner", "list: name 7 for 7 on keyboard 65200"}},
        {0x0816, 3, {"list: owner", "list: name 7 for 7 on table entry 3"}},
        {0x0814, 5, {"list: search 100 on keyboard 65200"}},
        {0x0819, 5, {"list: search 100 on table entry 5"}},
        {0x081A, 5, {"list: search 101 on keyboard 65200"}},
        {0x081C, 5, {"list: search 101 on table entry 5"}},
        {0x0825, 0, {"Reload(0,0)"}},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        EXPECT_EQ(Call(c.id, 3, c.second), 1) << std::hex << c.id;
        EXPECT_EQ(fake.calls, c.calls) << std::hex << c.id;
    }
    fake.calls.clear();
    // From here on the recipes report no free entry; the list's own 9 does not step in for it.
    fake.freeFrom10 = -1;
    Call(0x081D, 3, 0);
    EXPECT_TRUE(fake.calls.empty()) << "no free entry from 10 on: no keyboard";
    fake.list = nullptr;
    // The reload is among them: it too does nothing unless the recipe's list is shown.
    for (const int id : {0x080F, 0x0813, 0x081D, 0x081F, 0x0814, 0x0825}) {
        Call(static_cast<std::uint16_t>(id), 3, 0);
        EXPECT_TRUE(fake.calls.empty()) << std::hex << id << " without a shown list";
    }
}

// The typed name asks the definition's confirmation first; the answer runs the function again,
// which then saves under the name the list holds.
TEST_F(RecipeFunctionsTest, ATypedNameIsSavedOnlyAfterTheConfirmationsYes)
{
    // Entry 7 and the text Typed both come from this list when the function runs for the second
    // time.
    FakeShownList& list = ShowList();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "Cancel");
        fake.calls.clear();
        journal.clear();
        ASSERT_EQ(Call(0x080F, 3, 0), 1);
        // The function object is checked before it is called, because calling an empty
        // std::function throws.
        ASSERT_TRUE(list.pending.mustWait);
        // This call stands for the moment when the typed name is confirmed. It answers true
        // because kind 5 has a keyboard, and the journal then holds the request for keyboard 8.
        EXPECT_TRUE(list.pending.mustWait()) << "the list waits for the answer";
        EXPECT_EQ(journal, std::vector<std::string>{"PostOpenKeyboard(8)"});
        fake.calls.clear();
        screens.open = true;
        Run(yes ? 0x04C0 : 0x04C2);
        RunPostedCommands();
        // After Yes the owner is told and SaveAs gets the name from the list; after Cancel the
        // second run ends with telling the owner, and the name is dropped.
        const std::vector<std::string> expected =
            yes ? std::vector<std::string>{"list: owner", "SaveAs 'Typed'(0,7)"} : std::vector<std::string>{"list: owner"};
        EXPECT_EQ(fake.calls, expected);
    }
}

} // namespace
