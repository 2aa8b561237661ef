// The recipe functions reach the recipes only through the manager's interface: which recipe,
// which entry and when, for the operator and for the PLC.

#include "RegistryFixture.h"

#include "project/RecipeManagerAbs.h"
#include "specialfunctions/ConfirmationAnswers.h"

namespace {

// Recipe number 3 is index 0, with confirmation keyboard 6 for saving; entry 4 is current.
class FakeRecipes final : public RecipeManagerNull {
public:
    std::int32_t FindRecipeIndex(std::uint16_t number) const override { return number == 3 ? 0 : kNoRecipe; }
    std::uint16_t GetConfirmationKeyboard(std::uint16_t, std::uint16_t k) const override { return k == 1 ? 6 : 0xFFFF; }
    std::int32_t GetCurrentEntry(std::uint16_t) const override { return 4; }
    bool CheckEntryOperation(std::uint16_t, std::uint16_t, std::uint16_t) override { return false; }
    bool SaveEntry(std::uint16_t index, std::uint16_t entry) override { return Note("Save", index, entry); }
    bool LoadEntry(std::uint16_t index, std::uint16_t entry) override
    {
        filters.push_back(filter);
        return Note("Load", index, entry);
    }
    bool ToggleProtection(std::uint16_t index, std::uint16_t entry) override { return Note("Toggle", index, entry); }
    std::uint8_t GetReportFilter() const override { return filter; }
    void SetReportFilter(std::uint8_t value) override { filter = value; }

    bool Note(const char* what, std::uint16_t index, std::uint16_t entry)
    {
        calls.push_back(std::string(what) + "(" + std::to_string(index) + "," + std::to_string(entry) + ")");
        return true;
    }
    std::vector<std::string> calls;
    std::vector<std::uint8_t> filters;
    std::uint8_t filter = 0;
};

class RecipeFunctionsTest : public SfTest::RegistryFixture {
public:
    RecipeFunctionsTest()
    {
        recipes = &fake;
        Build();
    }
    int Call(std::uint16_t id, std::uint16_t first, std::uint16_t second)
    {
        return registry->Execute(id, SF::Argument::FromValue(SF::Argument::KindWord, first),
                                 SF::Argument::FromValue(SF::Argument::KindWord, second), nullptr, SF::ModeOperator, -1);
    }
    int FromPlc(std::uint16_t id, std::uint16_t word)
    {
        return registry->ExecuteFromPlc(id, SF::Argument::FromValue(SF::Argument::KindWord, 0),
                                        SF::Argument::FromValue(SF::Argument::KindWord, word), 0, SF::Completion{});
    }
    FakeRecipes fake;
};

TEST_F(RecipeFunctionsTest, RecipesAndEntriesAsTheCallersNameThem)
{
    const struct {
        const char* what;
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
        fake.calls.clear();
        EXPECT_EQ(c.call(*this), c.result) << c.what;
        EXPECT_EQ(fake.calls, c.calls) << c.what;
    }
    EXPECT_EQ(fake.filters, (std::vector<std::uint8_t>{0, 255})) << "the PLC's load shows every error";
    EXPECT_EQ(fake.filter, 0);
}

TEST_F(RecipeFunctionsTest, SavingAsksFirstAndSavesOnlyAfterYes)
{
    EXPECT_EQ(Call(0x0801, 3, 0), 1);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(journal, std::vector<std::string>{"PostOpenKeyboard(6)"});
    screens.open = true;
    Run(0x04C2); // Cancel
    RunPostedCommands();
    EXPECT_TRUE(fake.calls.empty());

    EXPECT_EQ(Call(0x0801, 3, 0), 1);
    screens.open = true;
    Run(0x04C0); // Yes
    RunPostedCommands();
    EXPECT_EQ(fake.calls, std::vector<std::string>{"Save(0,4)"}) << "the current entry";
}

} // namespace
