/*
 * Carries out the recipe functions by turning a call into a recipe index and an entry and passing
 * both to the recipe manager. The entry comes from the list shown for that recipe, or, where a
 * function works without a list, from the current entry, argument 2 or the PLC's word. Operator
 * calls may first open a confirmation dialog; its answer runs the same function again from the
 * top, so the code before MustConfirm runs twice. Typed names take one step more, as the list's
 * keyboard delivers the name after the call has returned.
 */
#include "specialfunctions/RecipeFunctions.h"

#include "project/ProjectRoot.h"
#include "project/RecipeManagerAbs.h"
#include "specialfunctions/ServiceContext.h"

#include <string>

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
// Indexes 5, 6, 9 and 10 belong to the typed-name operations and stand in NameStepOf.
constexpr std::uint16_t kConfirmLoadActive = 11;
// Where save-as-next starts looking for a free entry.
constexpr std::int32_t kFirstNextEntry = 10;
// The keyboard screen for typed names and search texts.
constexpr std::uint16_t kTextKeyboard = 65200;

// The recipe named by the call's first argument; -1 without one.
std::int32_t RecipeOf(const RecipeServices& s, const Call& call)
{
    // A missing manager looks like an unknown recipe, so callers that stop on a negative index may
    // use s.recipes afterwards without a test of their own.
    return s.recipes != nullptr ? s.recipes->FindRecipeIndex(call.first.Word()) : RecipeManagerAbs::kNoRecipe;
}

std::uint16_t CurrentEntryOf(const RecipeServices& s, std::uint16_t index)
{
    // Needs a valid index and a manager. A negative answer must not be cast, as -1 would become
    // entry 65535; the manager's own marker for the current entry is passed instead.
    const std::int32_t current = s.recipes->GetCurrentEntry(index);
    return current < 0 ? RecipeManagerAbs::kCurrentEntry : static_cast<std::uint16_t>(current);
}

// True when the operator must answer first (the dialog is open, or the answer was Cancel).
bool MustConfirm(const RecipeServices& s, const Call& call, std::uint16_t index, std::uint16_t k)
{
    // Calls in another mode and services without a confirmation record go ahead unasked.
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
// The word 0x0123 gives recipe number 3 and entry 0x012, that is 18. Twelve bits remain for the
// entry, so 4095 is the highest. The number is looked up like an id and may yield a negative
// index, which the caller has to test.
PlcAddress FromPlcWord(const RecipeServices& s, std::uint16_t word)
{
    const std::int32_t index =
        s.recipes != nullptr ? s.recipes->FindRecipeIndex(static_cast<std::uint16_t>(word & 0x000F)) : RecipeManagerAbs::kNoRecipe;
    return {index, static_cast<std::uint16_t>(word >> 4)};
}

// The shown list of recipe `index` and the entry it selects.
struct ShownList {
    RecipeListAbs* list = nullptr;
    std::uint16_t entry = RecipeManagerAbs::kCurrentEntry;
};
// A null list tells the caller that the recipe is not on screen. A shown list without a selection
// keeps the marker for the current entry, so the two cases stay apart.
ShownList ShownListOf(const RecipeServices& s, std::uint16_t index)
{
    ShownList shown{s.recipes->FindShownList(index), RecipeManagerAbs::kCurrentEntry};
    if (shown.list != nullptr && shown.list->GetSelectedEntry() >= 0) {
        shown.entry = static_cast<std::uint16_t>(shown.list->GetSelectedEntry());
    }
    return shown;
}

// True on the re-run that an answer to a confirmation dialog started.
bool AnswerPending(const RecipeServices& s)
{
    // RequestConfirmation sets the state back to NoAnswer, so this has to be asked before
    // MustConfirm in the same run.
    return s.confirmation.pending != nullptr && s.confirmation.pending->state != PendingConfirmation::NoAnswer;
}

// Which confirmation and which list operation a typed-name function stands for.
struct NameStepKind {
    std::uint16_t confirmation;
    int operation;
};
// The two ids of a pair share confirmation and operation; they differ in where the keyboard comes
// from, which NameStep decides. The default serves the rename function.
NameStepKind NameStepOf(std::uint16_t id)
{
    switch (id) {
    case 0x080F:
    case 0x0817: return {5, RecipeListAbs::kSaveAs};
    case 0x0813:
    case 0x0818: return {6, RecipeListAbs::kSaveAsAndLoad};
    case 0x081D:
    case 0x081E: return {10, RecipeListAbs::kSaveAsNext};
    case 0x081F:
    case 0x0820: return {9, RecipeListAbs::kNewNext};
    default: return {kConfirmRename, RecipeListAbs::kRename};
    }
}

// The operation with the typed name, through the manager (which acts through the shown list).
bool RunNamed(RecipeManagerAbs& recipes, int operation, std::uint16_t index, std::uint16_t entry, const std::string& name)
{
    switch (operation) {
    case RecipeListAbs::kSaveAs: return recipes.SaveAsEntry(index, entry, name);
    case RecipeListAbs::kSaveAsAndLoad: return recipes.SaveAsAndLoad(index, entry, name);
    case RecipeListAbs::kSaveAsNext: return recipes.SaveAsNextEntry(index, entry, name);
    case RecipeListAbs::kNewNext: return recipes.SaveAsNewEntry(index, entry, name);
    default: return recipes.RenameEntry(index, entry, name);
    }
}

// The name step of the save-as, rename and new-next functions on a shown list: the first call
// opens the list's name keyboard, whose accepted name runs the operation once the definition's
// confirmation allows it; the confirmation's answer runs the function again, and that run takes
// the typed name.
std::int32_t NameStep(const RecipeServices& s, const Call& call, std::uint16_t index, const ShownList& shown)
{
    // The answer 1 means that the step was taken up: the keyboard was prepared, or the dialog is
    // open or was cancelled. The result of the operation itself shows in the answer of the
    // confirmed re-run alone.
    RecipeManagerAbs& recipes = *s.recipes;
    const NameStepKind kind = NameStepOf(call.id);
    std::uint16_t entry = shown.entry;
    const bool toFreeEntry = kind.operation == RecipeListAbs::kSaveAsNext || kind.operation == RecipeListAbs::kNewNext;
    if (toFreeEntry) {
        // Save-as-next takes the first free entry from 10 on, as its by-tag variant does; the new
        // entry takes the one the list finds (and shows, or reports that there is none).
        const std::int32_t free = kind.operation == RecipeListAbs::kSaveAsNext
                                      ? recipes.FindFreeEntryFrom(index, kFirstNextEntry, kind.operation)
                                      : shown.list->FindFreeEntry();
        // No free entry: the function ends before a keyboard is prepared.
        if (free < 0) {
            return 0;
        }
        entry = static_cast<std::uint16_t>(free);
    }
    // CheckEntryOperation answers true when the function must stop. Rename and new-next go on
    // without this check.
    if (kind.operation != RecipeListAbs::kRename && kind.operation != RecipeListAbs::kNewNext &&
        recipes.CheckEntryOperation(index, entry, call.id)) {
        return 0;
    }
    // Comes before the keyboard or the operation, so that both work with this list.
    shown.list->NotifyOwner();
    // On the re-run the keyboard step is already done. MustConfirm now closes the dialog and
    // reports a Cancel, and the name is the text the list still holds. The entry was worked out
    // anew above, not kept from the first run.
    if (AnswerPending(s)) {
        if (MustConfirm(s, call, index, kind.confirmation)) {
            return 1;
        }
        return RunNamed(recipes, kind.operation, index, entry, shown.list->GetNameText()) ? 1 : 0;
    }
    // These ids use the fixed text keyboard. The others name theirs in argument 2: 0x0818 with
    // argument 3 sets useTable and keyboard 3.
    const bool firstOfPair =
        call.id == 0x0807 || call.id == 0x080F || call.id == 0x0813 || call.id == 0x081D || call.id == 0x081F;
    RecipeListAbs::NameInput input;
    input.entry = entry;
    input.useTable = !firstOfPair;
    input.keyboard = firstOfPair ? kTextKeyboard : call.second.Word();
    input.operation = kind.operation;
    // The confirmation is tied to the accepted name instead of being asked here, since there is no
    // name to confirm yet. When mustWait runs it records this call, and the dialog's answer brings
    // the function back to the AnswerPending branch above.
    if (call.mode == ModeOperator && s.confirmation.pending != nullptr) {
        const std::uint16_t keyboard = recipes.GetConfirmationKeyboard(index, kind.confirmation);
        if (keyboard != NoConfirmation) {
            // The call's arguments are copied: the name comes after the call has returned.
            input.mustWait = [handle = s.confirmation, keyboard, id = call.id, caller = call.caller,
                              first = call.first, second = call.second] {
                return RequestConfirmation(handle, keyboard, id, caller, first, second);
            };
        }
    }
    shown.list->PrepareNameInput(input);
    return 1;
}

} // namespace

RecipeServices RecipeServices::From(const ServiceContext& context)
{
    return {context.recipes, context.Confirmation(), context.root};
}

// Saves the list's selected entry, or the recipe's current entry when no list is shown. The entry
// is checked before the operator is asked, so no dialog opens for an entry that is refused.
std::int32_t SaveRecipeEntry::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    const ShownList shown = ShownListOf(m_s, index);
    const std::uint16_t entry = shown.list != nullptr ? shown.entry : CurrentEntryOf(m_s, index);
    if (m_s.recipes->CheckEntryOperation(index, entry, call.id)) {
        return 0;
    }
    // Without a list to notify, the project is told the recipe number instead; either way this
    // happens before the dialog opens.
    if (shown.list != nullptr) {
        shown.list->NotifyOwner();
    } else if (m_s.root != nullptr) {
        m_s.root->SetActiveRecipeNumber(call.first.Word());
    }
    // The answer is 1 both while the dialog is open and after Cancel; nothing has been saved in
    // either case.
    if (MustConfirm(m_s, call, index, kConfirmSave)) {
        return 1;
    }
    return m_s.recipes->SaveEntry(index, entry) ? 1 : 0;
}

// With a shown list its selected entry is loaded and argument 2 is ignored; without one, argument
// 2 is the entry number.
std::int32_t LoadRecipeEntry::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    const ShownList shown = ShownListOf(m_s, index);
    if (shown.list == nullptr) {
        // The load by number asks nothing.
        return m_s.recipes->LoadEntry(index, call.second.Word()) ? 1 : 0;
    }
    // The shown list's selected entry, after the definition's confirmation: the one for recipes
    // with active elements when the definition names it, else the plain load's.
    shown.list->NotifyOwner();
    // One dialog at most is asked for: if index 11 names a keyboard it replaces index 0 and does
    // not come on top of it.
    const bool activeConfirmation = m_s.recipes->GetConfirmationKeyboard(index, kConfirmLoadActive) != NoConfirmation;
    if (MustConfirm(m_s, call, index, activeConfirmation ? kConfirmLoadActive : kConfirmLoad)) {
        return 1;
    }
    return m_s.recipes->LoadEntry(index, shown.entry) ? 1 : 0;
}

// Toggles the protection of the selected or current entry. It follows the same order as the save,
// but without CheckEntryOperation.
std::int32_t ChangeRecipeProtection::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    const ShownList shown = ShownListOf(m_s, index);
    if (shown.list != nullptr) {
        shown.list->NotifyOwner();
    } else if (m_s.root != nullptr) {
        m_s.root->SetActiveRecipeNumber(call.first.Word());
    }
    if (MustConfirm(m_s, call, index, kConfirmProtection)) {
        return 1;
    }
    return m_s.recipes->ToggleProtection(index, shown.list != nullptr ? shown.entry : CurrentEntryOf(m_s, index)) ? 1
                                                                                                                  : 0;
}

// A shown list leads to the typed name of NameStep. Without a list the new name comes from the
// recipe's name tag and the entry number from argument 2, so a recipe without such a tag answers
// 0.
std::int32_t ChangeRecipeEntryName::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    if (const ShownList shown = ShownListOf(m_s, index); shown.list != nullptr) {
        return NameStep(m_s, call, index, shown);
    }
    if (!m_s.recipes->HasEntryNameTag(index)) {
        return 0;
    }
    const std::uint16_t entry = call.second.Word();
    if (m_s.recipes->CheckEntryOperation(index, entry, call.id)) {
        return 0;
    }
    if (MustConfirm(m_s, call, index, kConfirmRename)) {
        return 1;
    }
    // The tag is read after the confirmation, so the entry gets the name the tag gives at that
    // moment, not the one from when the dialog opened.
    return m_s.recipes->RenameEntry(index, entry, m_s.recipes->ReadEntryNameTag(index)) ? 1 : 0;
}

std::int32_t RecipeEntrySearchNext::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    // The index test must stand first: a negative index can also mean that there is no manager to
    // call.
    return found >= 0 && m_s.recipes->SearchNext(static_cast<std::uint16_t>(found), call.id == 0x081B) ? 1 : 0;
}

std::int32_t SaveAsRecipeEntryVar::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    // Works without a shown list and opens no dialog here; the call's id goes along so that the
    // manager knows which function asked.
    const bool saved = m_next ? m_s.recipes->SaveAsNextEntryNamedByTag(index, call.id, call.second.Value())
                              : m_s.recipes->SaveAsEntryNamedByTag(index, call.id, call.second.Value());
    return saved ? 1 : 0;
}

std::int32_t RecipeNameFunction::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    const ShownList shown = ShownListOf(m_s, index);
    // The name keyboard and the typed text belong to the list, so without one there is nothing to
    // run.
    return shown.list != nullptr ? NameStep(m_s, call, index, shown) : 0;
}

std::int32_t RecipeEntrySearch::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    RecipeListAbs* list = found >= 0 ? m_s.recipes->FindShownList(static_cast<std::uint16_t>(found)) : nullptr;
    if (list == nullptr) {
        return 0;
    }
    // Two independent choices lie in the id. 0x0814 uses the fixed keyboard and kSearch, 0x0819
    // the keyboard of argument 2 and kSearch, 0x081A the fixed keyboard and kSearchFromStart;
    // other ids take argument 2 and kSearchFromStart.
    const bool fromTable = call.id != 0x0814 && call.id != 0x081A;
    const int operation =
        call.id == 0x0814 || call.id == 0x0819 ? RecipeListAbs::kSearch : RecipeListAbs::kSearchFromStart;
    list->PrepareSearchInput(fromTable, fromTable ? call.second.Word() : kTextKeyboard, operation);
    return 1;
}

std::int32_t RecipeRefreshLabels::operator()(const Call& call) const
{
    const std::int32_t found = RecipeOf(m_s, call);
    if (found < 0) {
        return 0;
    }
    const auto index = static_cast<std::uint16_t>(found);
    // The list serves as a condition here: a recipe that is not on screen is not reloaded.
    if (m_s.recipes->FindShownList(index) == nullptr) {
        return 0;
    }
    const std::uint8_t filter = m_s.root != nullptr ? m_s.root->GetRecipeModeByte() : std::uint8_t{0};
    return m_s.recipes->ReloadRecipe(filter, index) ? 1 : 0;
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
    // Read once per call, so the check and the operation below work on the same entry.
    const std::int32_t selected = list->GetSelectedEntry();
    const std::uint16_t entry = selected < 0 ? RecipeManagerAbs::kCurrentEntry : static_cast<std::uint16_t>(selected);
    // The operations that change the entry: check it, let the keyboards read this list, confirm.
    const auto changing = [&](std::uint16_t k, auto operation) -> std::int32_t {
        if (recipes.CheckEntryOperation(index, entry, call.id)) {
            return 0;
        }
        list->NotifyOwner();
        // Opening the dialog and Cancel both answer 1 without running the operation; the confirmed
        // re-run gets past this point.
        if (MustConfirm(m_s, call, index, k)) {
            return 1;
        }
        return operation() ? 1 : 0;
    };
    switch (call.id) {
    // Both copy functions bypass the check and the confirmation.
    case 0x0803: return recipes.CopyEntry(index, entry) ? 1 : 0;
    case 0x0804: return changing(kConfirmPaste, [&] { return recipes.PasteEntry(index, entry); });
    case 0x0805: return changing(kConfirmClear, [&] { return recipes.ClearEntry(index, entry); });
    case 0x0806: return changing(kConfirmDefault, [&] { return recipes.DefaultEntry(index, entry); });
    case 0x0821: return recipes.CopyNextEntry(index, entry) ? 1 : 0;
    case 0x080E: return list->SelectCurrentEntry() ? 1 : 0;
    default: break;
    }
    if (call.id >= 0x0808 && call.id <= 0x080D) {
        // The offset from 0x0808 is the Scroll value, so 0x080A scrolls with value 2. The
        // enumerators must keep the order of the ids. A scroll answers 0, as an unknown id does.
        list->ScrollSelection(static_cast<RecipeListAbs::Scroll>(call.id - 0x0808));
    }
    return 0;
}

// Serves calls from the PLC: the recipe and the entry come from argument 2 alone, and neither a
// shown list nor a confirmation is involved.
std::int32_t RecipeFunctionByPlc::operator()(const Call& call) const
{
    const PlcAddress address = FromPlcWord(m_s, call.second.Word());
    if (address.index < 0) {
        return 0;
    }
    RecipeManagerAbs& recipes = *m_s.recipes;
    const auto index = static_cast<std::uint16_t>(address.index);
    // The function is chosen by the id stored in this object, not by the id in the call.
    switch (m_id) {
    case 0x0800: return recipes.ToggleProtection(index, address.entry) ? 1 : 0;
    case 0x0801: return recipes.SaveEntry(index, address.entry) ? 1 : 0;
    case 0x0802: {
        // Errors of a load the PLC asked for are always shown.
        const std::uint8_t filter = recipes.GetReportFilter();
        recipes.SetReportFilter(255);
        const bool loaded = recipes.LoadEntry(index, address.entry);
        // The result is kept in a variable so that the former filter is back before returning,
        // after a failed load too.
        recipes.SetReportFilter(filter);
        return loaded ? 1 : 0;
    }
    case 0x0807: {
        if (!recipes.HasEntryNameTag(index)) {
            return 0;
        }
        const bool renamed = recipes.RenameEntry(index, address.entry, recipes.ReadEntryNameTag(index));
        // Runs after a failed rename as well, so the tag is written from the recipe in both cases.
        recipes.WriteCurrentNameToTag(index);
        return renamed ? 1 : 0;
    }
    default: return 0;
    }
}

} // namespace SF
