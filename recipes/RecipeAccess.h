/*
 * Declares the scoped handle through which callers work on one recipe behind the RecipeAccessAbs
 * interface. Acquire is the way in: it yields a handle that already holds the recipe, and the
 * handle's end gives it back. The handle stores only references and an index, so the manager has
 * to outlive it.
 */
#pragma once
// A cached recipe as the recipe lists reach it: acquired from the manager when made and released
// when destroyed. GUI thread only.

#include "project/RecipeAccessAbs.h"

#include <memory>

namespace Recipes {

class Recipe;
class RecipeManager;

class RecipeAccess final : public RecipeAccessAbs {
public:
    // Null when the manager has no such recipe.
    static std::unique_ptr<RecipeAccessAbs> Acquire(RecipeManager& manager, std::uint16_t index);
    // Public because std::make_unique in Acquire must reach it; call Acquire instead, which pairs
    // the acquisition with the release.
    RecipeAccess(RecipeManager& manager, std::uint16_t index, Recipe& recipe);
    ~RecipeAccess() override;
    // A copy would release the same acquisition a second time when destroyed.
    RecipeAccess(const RecipeAccess&) = delete;
    RecipeAccess& operator=(const RecipeAccess&) = delete;

    bool IsLoaded() const override;
    std::int32_t GetEntryCount() const override;
    std::uint16_t GetNameWidth() const override;
    std::string GetEntryName(std::int32_t entry) const override;
    std::string GetCurrentEntryName() const override;
    bool GetEntryRecord(std::int32_t entry, bool& isProtected, std::int32_t& number, std::string& name) const override;
    bool GetRangeColour(std::int32_t entry, std::uint32_t& colour) const override;
    std::int32_t GetLoadedEntry() const override;
    void SetCurrentEntry(std::int32_t entry) override;
    bool ReadRecipeData(std::int32_t entry, bool select) override;
    bool SaveRecipeData(std::int32_t entry, int mode) override;
    bool SaveEntryNamed(int logKind, std::int32_t entry, const std::string& name) override;
    bool SaveEntryNamedMode2(int logKind, std::int32_t entry, const std::string& name) override;
    bool RenameEntry(std::int32_t entry, const std::string& name) override;
    bool CopyEntry(std::int32_t source, std::int32_t target) override;
    bool ToggleEntryProtection(std::int32_t entry) override;
    void MarkEntryCopied(std::int32_t entry, bool log) override;
    std::int32_t GetCopySource() const override;
    void SetCopySource(std::int32_t entry) override;
    std::int32_t FindFreeEntry(int operation) override;
    bool SearchFirstMatch(const std::string& text, bool prefix) override;
    bool SearchNextMatch(bool prefix) override;
    std::int32_t GetSearchPosition() const override;

private:
    RecipeManager& m_manager;
    // The key for the release; it must be the index the recipe was acquired with.
    std::uint16_t m_index;
    // Not owned; relied on only until the destructor releases it to the manager.
    Recipe& m_recipe;
};

} // namespace Recipes
