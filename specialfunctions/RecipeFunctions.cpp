#include "specialfunctions/RecipeFunctions.h"

#include "project/ProjectRoot.h"
#include "project/RecipeManagerAbs.h"
#include "specialfunctions/ServiceContext.h"

namespace SF {

namespace {

// Keyboard indexes of the definition's confirmations.
constexpr std::uint16_t kConfirmLoad = 0;
constexpr std::uint16_t kConfirmSave = 1;
constexpr std::uint16_t kConfirmPaste = 2;
constexpr std::uint16_t kConfirmClear = 3;
constexpr std::uint16_t kConfirmDefault = 4;
constexpr std::uint16_t kConfirmRename = 7;
constexpr std::uint16_t kConfirmProtection = 8;

// The recipe named by the call's first argument; -1 without one.
std::int32_t RecipeOf(const RecipeServices& s, const Call& call)
{
    return s.recipes != nullptr ? s.recipes->FindRecipeIndex(call.first.Word()) : RecipeManagerAbs::kNoRecipe;
}

std::uint16_t CurrentEntryOf(const RecipeServices& s, std::uint16_t index)
{
    const std::int32_t current = s.recipes->GetCurrentEntry(index);
    return current < 0 ? RecipeManagerAbs::kCurrentEntry : static_cast<std::uint16_t>(current);
}

// True when the operator must answer first (the dialog is open, or the answer was Cancel).
bool MustConfirm(const RecipeServices& s, const Call& call, std::uint16_t index, std::uint16_t k)
{
    if (call.mode != ModeOperator || s.confirmation.pending == nullptr) {
        return false;
    }
    const std::uint16_t keyboard = s.recipes->GetConfirmationKeyboard(index, k);
    return keyboard != NoConfirmation &&
           RequestConfirmation(s.confirmation, keyboard, call.id, call.caller, call.first, call.second);
}

// The PLC's word: the recipe by its number in bits 0-3 and the entry in bits 4-15.
struct PlcAddress {
    std::int32_t index;
    std::uint16_t entry;
};
PlcAddress FromPlcWord(const RecipeServices& s, std::uint16_t word)
{
    const std::int32_t index =
        s.recipes != nullptr ? s.recipes->FindRecipeIndex(static_cast<std::uint16_t>(word & 0x000F)) : RecipeManagerAbs::kNoRecipe;
    return {index, static_cast<std::uint16_t>(word >> 4)};
}

} // namespace

RecipeServices RecipeServices::From(const ServiceContext& context)
{
    return {context.recipes, context.Confirmation(), context.root};
}

std::int32_t SaveRecipeEntry::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    const std::uint16_t entry = CurrentEntryOf(m_s, index);
    if (m_s.recipes->CheckEntryOperation(index, entry, call.id)) {
        return 0;
    }
    if (m_s.root != nullptr) {
        m_s.root->SetActiveRecipeNumber(call.first.Word());
    }
    if (MustConfirm(m_s, call, index, kConfirmSave)) {
        return 1;
    }
    return m_s.recipes->SaveEntry(index, entry) ? 1 : 0;
}

std::int32_t LoadRecipeEntry::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    (void)kConfirmLoad; // the load by number asks nothing; a recipe list's load confirms
    return m_s.recipes->LoadEntry(static_cast<std::uint16_t>(found), call.second.Word()) ? 1 : 0;
}

std::int32_t ChangeRecipeProtection::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    if (m_s.root != nullptr) {
        m_s.root->SetActiveRecipeNumber(call.first.Word());
    }
    if (MustConfirm(m_s, call, index, kConfirmProtection)) {
        return 1;
    }
    return m_s.recipes->ToggleProtection(index, CurrentEntryOf(m_s, index)) ? 1 : 0;
}

std::int32_t ChangeRecipeEntryName::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0 || !m_s.recipes->HasEntryNameTag(static_cast<std::uint16_t>(found))) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    const std::uint16_t entry = call.second.Word();
    if (m_s.recipes->CheckEntryOperation(index, entry, call.id)) {
        return 0;
    }
    if (MustConfirm(m_s, call, index, kConfirmRename)) {
        return 1;
    }
    return m_s.recipes->RenameEntry(index, entry, m_s.recipes->ReadEntryNameTag(index)) ? 1 : 0;
}

std::int32_t RecipeEntrySearchNext::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    return found >= 0 && m_s.recipes->SearchNext(static_cast<std::uint16_t>(found), call.id == 0x081B) ? 1 : 0;
}

std::int32_t SaveAsRecipeEntryVar::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    const bool saved = m_next ? m_s.recipes->SaveAsNextEntryNamedByTag(index, call.id, call.second.Value())
                              : m_s.recipes->SaveAsEntryNamedByTag(index, call.id, call.second.Value());
    return saved ? 1 : 0;
}

std::int32_t RecipeListEntryFunction::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    RecipeManagerAbs& recipes = *m_s.recipes;
    const auto index = static_cast<std::uint16_t>(found);
    RecipeListAbs* list = recipes.FindShownList(index);
    if (list == nullptr) {
        return 0;
    }
    const std::int32_t selected = list->GetSelectedEntry();
    const std::uint16_t entry = selected < 0 ? RecipeManagerAbs::kCurrentEntry : static_cast<std::uint16_t>(selected);
    // The operations that change the entry: check it, let the keyboards read this list, confirm.
    const auto changing = [&](std::uint16_t k, auto operation) -> std::int32_t {
        if (recipes.CheckEntryOperation(index, entry, call.id)) {
            return 0;
        }
        list->NotifyOwner();
        if (MustConfirm(m_s, call, index, k)) {
            return 1;
        }
        return operation() ? 1 : 0;
    };
    switch (call.id) {
    case 0x0803: return recipes.CopyEntry(index, entry) ? 1 : 0;
    case 0x0804: return changing(kConfirmPaste, [&] { return recipes.PasteEntry(index, entry); });
    case 0x0805: return changing(kConfirmClear, [&] { return recipes.ClearEntry(index, entry); });
    case 0x0806: return changing(kConfirmDefault, [&] { return recipes.DefaultEntry(index, entry); });
    case 0x0821: return recipes.CopyNextEntry(index, entry) ? 1 : 0;
    case 0x080E: return list->SelectCurrentEntry() ? 1 : 0;
    default: break;
    }
    if (call.id >= 0x0808 && call.id <= 0x080D) {
        list->ScrollSelection(static_cast<RecipeListAbs::Scroll>(call.id - 0x0808));
    }
    return 0;
}

std::int32_t RecipeFunctionByPlc::operator()(const Call& call) const
{
    const PlcAddress address = FromPlcWord(m_s, call.second.Word());
    if (address.index < 0) {
        return 0;
    }
    RecipeManagerAbs& recipes = *m_s.recipes;
    const auto index = static_cast<std::uint16_t>(address.index);
    switch (m_id) {
    case 0x0800: return recipes.ToggleProtection(index, address.entry) ? 1 : 0;
    case 0x0801: return recipes.SaveEntry(index, address.entry) ? 1 : 0;
    case 0x0802: {
        // Errors of a load the PLC asked for are always shown.
        const std::uint8_t filter = recipes.GetReportFilter();
        recipes.SetReportFilter(255);
        const bool loaded = recipes.LoadEntry(index, address.entry);
        recipes.SetReportFilter(filter);
        return loaded ? 1 : 0;
    }
    case 0x0807: {
        if (!recipes.HasEntryNameTag(index)) {
            return 0;
        }
        const bool renamed = recipes.RenameEntry(index, address.entry, recipes.ReadEntryNameTag(index));
        recipes.WriteCurrentNameToTag(index);
        return renamed ? 1 : 0;
    }
    default: return 0;
    }
}

} // namespace SF
