#pragma once
// The recipe functions (block 0x08xx): save, load, protect and rename entries, search on, and
// save under a name read from a tag, by the operator, a script or the PLC. They reach the
// recipes only through the recipe manager's interface. Argument 1 names the recipe by its
// number; the PLC names recipe and entry in one word (bits 0-3 the recipe number, bits 4-15 the
// entry). The functions that act on the entry a recipe list selects answer 0 while no recipe
// list shows the recipe.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/PendingConfirmation.h"

#include <cstdint>

class ProjectRoot;
class RecipeManagerAbs;

namespace SF {

struct ServiceContext;

struct RecipeServices {
    RecipeManagerAbs* recipes = nullptr;
    ConfirmationHandle confirmation;
    ProjectRoot* root = nullptr;

    static RecipeServices From(const ServiceContext& context);
};

// 0x0801: the PLC values into the recipe's current entry, after the confirmation of keyboard 1
// when the operator asked.
class SaveRecipeEntry {
public:
    explicit SaveRecipeEntry(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// 0x0802: entry (argument 2) of the recipe into the PLC.
class LoadRecipeEntry {
public:
    explicit LoadRecipeEntry(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// 0x0800: the protection of the recipe's current entry toggled, after the confirmation of
// keyboard 8 when the operator asked.
class ChangeRecipeProtection {
public:
    explicit ChangeRecipeProtection(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// 0x0807, 0x0816: with a shown recipe list its selected entry renamed to a name typed on its
// keyboard (as the save-as functions); without one, entry (argument 2) renamed to the text of
// the recipe's entry-name tag.
class ChangeRecipeEntryName {
public:
    explicit ChangeRecipeEntryName(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// 0x0815, 0x081B: the next entry whose name matches the search text (0x081B: by its start).
class RecipeEntrySearchNext {
public:
    explicit RecipeEntrySearchNext(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// 0x0823: the selected entry saved under the text of the tag of argument 2; 0x0824: the next
// free entry.
class SaveAsRecipeEntryVar {
public:
    SaveAsRecipeEntryVar(RecipeServices services, bool next) : m_s(services), m_next(next) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
    bool m_next;
};

// The functions on the entry a shown recipe list selects (0 without such a list): 0x0803 marks it
// copied, 0x0804 pastes into it, 0x0805 clears it, 0x0806 restores its defaults, 0x0821 copies it
// to the next free entry, 0x080E selects the loaded entry and 0x0808-0x080D move the selection.
// Paste, clear and default check the entry and ask the definition's confirmation first.
class RecipeListEntryFunction {
public:
    explicit RecipeListEntryFunction(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// The save-as functions with a name the operator types on a shown recipe list's keyboard (0
// without such a list): 0x080F/0x0817 save the PLC values into the selected entry under the
// name, 0x0813/0x0818 also load it, 0x081D/0x081E save them into the first free entry and
// 0x081F/0x0820 fill the first free entry with the default values. The first id of each pair
// opens the text keyboard, the second the keyboard-table entry of argument 2. The accepted name
// runs the operation after the definition's confirmation; the confirmation's Yes runs the
// function again, which then takes the typed name.
class RecipeNameFunction {
public:
    explicit RecipeNameFunction(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// 0x0814, 0x0819 (names containing the text) and 0x081A, 0x081C (names starting with it): a
// keyboard on a shown recipe list for the search text; the first match is selected. 0x0814 and
// 0x081A open the text keyboard, the others the keyboard-table entry of argument 2.
class RecipeEntrySearch {
public:
    explicit RecipeEntrySearch(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// 0x0825: the shown list's recipe read again from its table, its rows with it (0 without a list).
class RecipeRefreshLabels {
public:
    explicit RecipeRefreshLabels(RecipeServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
};

// The PLC's functions: 0x0800 toggles, 0x0801 saves, 0x0802 loads, 0x0807 renames by the
// entry-name tag read from the PLC.
class RecipeFunctionByPlc {
public:
    RecipeFunctionByPlc(RecipeServices services, std::uint16_t id) : m_s(services), m_id(id) {}
    std::int32_t operator()(const Call& call) const;

private:
    RecipeServices m_s;
    std::uint16_t m_id;
};

} // namespace SF
