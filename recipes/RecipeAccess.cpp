/*
 * Passes calls on one recipe through to the Recipe object and ties the manager's acquire and
 * release to the lifetime of a small wrapper. Acquire asks the manager for the recipe and wraps
 * it; the destructor hands it back under the same index. In between, the methods forward to the
 * recipe, its table or its definition and keep nothing themselves, so the current entry, the copy
 * source and the search position live behind the recipe and not here.
 */
#include "recipes/RecipeAccess.h"

#include "recipes/Recipe.h"
#include "recipes/RecipeDefinition.h"
#include "recipes/RecipeManager.h"
#include "recipes/RecipeTable.h"

#include <memory>

namespace Recipes {

// The definition is checked first, so an index without one never reaches AcquireRecipe. Both null
// returns leave before a wrapper exists, so no release follows them. On success the caller owns
// the wrapper, and destroying it releases the recipe.
std::unique_ptr<RecipeAccessAbs> RecipeAccess::Acquire(RecipeManager& manager, std::uint16_t index)
{
    if (manager.GetDefinition(index) == nullptr) {
        return nullptr;
    }
    Recipe* recipe = manager.AcquireRecipe(index);
    if (recipe == nullptr) {
        return nullptr;
    }
    return std::make_unique<RecipeAccess>(manager, index, *recipe);
}

// Acquires nothing itself: the recipe passed in must already have been acquired under this index,
// because the destructor releases it unconditionally.
RecipeAccess::RecipeAccess(RecipeManager& manager, std::uint16_t index, Recipe& recipe)
    : m_manager(manager), m_index(index), m_recipe(recipe)
{
}

RecipeAccess::~RecipeAccess() { m_manager.ReleaseRecipe(m_index); }

bool RecipeAccess::IsLoaded() const { return m_recipe.IsLoaded(); }

std::int32_t RecipeAccess::GetEntryCount() const { return static_cast<std::int32_t>(m_recipe.GetEntryCount()); }

std::uint16_t RecipeAccess::GetNameWidth() const { return m_recipe.GetTable().GetNameWidth(); }

std::string RecipeAccess::GetEntryName(std::int32_t entry) const { return m_recipe.GetEntryName(entry); }

std::string RecipeAccess::GetCurrentEntryName() const { return m_recipe.GetCurrentEntryName(); }

// Goes through a local record, so the three outputs are written only on success; after false they
// still hold what the caller put there.
bool RecipeAccess::GetEntryRecord(std::int32_t entry, bool& isProtected, std::int32_t& number, std::string& name) const
{
    RecipeEntry record;
    if (!m_recipe.GetEntryRecord(entry, record)) {
        return false;
    }
    isProtected = record.isProtected;
    number = record.number;
    name = record.name;
    return true;
}

bool RecipeAccess::GetRangeColour(std::int32_t entry, std::uint32_t& colour) const
{
    return m_recipe.GetRangeColour(entry, colour);
}

// Answers -1 when the recipe has no definition, which keeps that case apart from entry 0.
std::int32_t RecipeAccess::GetLoadedEntry() const
{
    const RecipeDefinition* definition = m_recipe.GetDefinition();
    return definition != nullptr ? static_cast<std::int32_t>(definition->GetCurrentEntry()) : -1;
}

void RecipeAccess::SetCurrentEntry(std::int32_t entry) { m_recipe.SetCurrentEntry(entry); }

bool RecipeAccess::ReadRecipeData(std::int32_t entry, bool select) { return m_recipe.ReadRecipeData(entry, select); }

bool RecipeAccess::SaveRecipeData(std::int32_t entry, int mode) { return m_recipe.SaveRecipeData(entry, mode); }

bool RecipeAccess::SaveEntryNamed(int logKind, std::int32_t entry, const std::string& name)
{
    return m_recipe.SaveEntryNamed(logKind, entry, name);
}

bool RecipeAccess::SaveEntryNamedMode2(int logKind, std::int32_t entry, const std::string& name)
{
    return m_recipe.SaveEntryNamedMode2(logKind, entry, name);
}

bool RecipeAccess::RenameEntry(std::int32_t entry, const std::string& name) { return m_recipe.RenameEntry(entry, name); }

bool RecipeAccess::CopyEntry(std::int32_t source, std::int32_t target) { return m_recipe.CopyEntry(source, target); }

bool RecipeAccess::ToggleEntryProtection(std::int32_t entry) { return m_recipe.ToggleEntryProtection(entry); }

void RecipeAccess::MarkEntryCopied(std::int32_t entry, bool log) { m_recipe.MarkEntryCopied(entry, log); }

std::int32_t RecipeAccess::GetCopySource() const { return m_recipe.GetCopySource(); }

void RecipeAccess::SetCopySource(std::int32_t entry) { m_recipe.SetCopySource(entry); }

std::int32_t RecipeAccess::FindFreeEntry(int operation) { return m_recipe.FindFreeEntry(operation); }

bool RecipeAccess::SearchFirstMatch(const std::string& text, bool prefix) { return m_recipe.SearchFirstMatch(text, prefix); }

// Takes no text of its own: it continues from what the recipe kept, so SearchFirstMatch has to
// come before it.
bool RecipeAccess::SearchNextMatch(bool prefix) { return m_recipe.SearchNextMatch(prefix); }

std::int32_t RecipeAccess::GetSearchPosition() const { return m_recipe.GetSearchPosition(); }

} // namespace Recipes
