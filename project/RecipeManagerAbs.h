#pragma once
// The recipe service as the layers below the recipes reach it: the project read hands it the
// recipe definitions; the keyboards, the special functions, the PLC's recipe load and the recipe
// lists call its entry operations. A recipe is named by its definition index (0 to count - 1);
// the PLC and the project name it by its recipe number, which FindRecipeIndex turns into the
// index. Entries are 0-based. GUI thread only, except where a comment says otherwise. The
// do-nothing variant has no recipes and refuses every operation.

#include "project/CurrentRecipeListAbs.h"
#include "project/RecipeAccessAbs.h"
#include "project/RecipeViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ProjectRoot;
class ProjectSectionHeader;
class ProjectStream;

class RecipeManagerAbs {
public:
    static constexpr std::int32_t kNoRecipe = -1;
    // The entry argument that stands for the definition's current entry.
    static constexpr std::uint16_t kCurrentEntry = 0xFFFF;

    virtual ~RecipeManagerAbs() = default;
    // The project root that made the manager, once, right after it was made.
    virtual void AttachRoot(ProjectRoot&) {}
    virtual bool ReadDefinitions(ProjectStream& stream, const ProjectSectionHeader& header) = 0;
    // The name of the current entry of recipe `recipeNumber` as its definition keeps it; empty
    // for a recipe without a definition.
    virtual std::string GetCurrentEntryName(std::uint16_t /*recipeNumber*/) const { return {}; }

    // --- look-ups (any thread once the project is read: the definitions do not change) ---
    virtual std::int32_t FindRecipeIndex(std::uint16_t /*recipeNumber*/) const { return kNoRecipe; }
    virtual std::uint32_t GetDefinitionCount() const { return 0; }
    // Confirmation keyboard k (0 load, 1 save, ... 11 load of a recipe with active elements) of
    // the definition; 0xFFFF: none.
    virtual std::uint16_t GetConfirmationKeyboard(std::uint16_t /*index*/, std::uint16_t /*k*/) const { return 0xFFFF; }
    // The definition's current entry; -1 without a definition.
    virtual std::int32_t GetCurrentEntry(std::uint16_t /*index*/) const { return -1; }
    virtual std::uint8_t GetReportFilter() const { return 0; }
    virtual void SetReportFilter(std::uint8_t) {}

    // --- entry operations ---
    virtual bool SaveEntry(std::uint16_t, std::uint16_t) { return false; }
    virtual bool SaveCurrentEntry(std::uint16_t) { return false; }
    virtual bool LoadEntry(std::uint16_t, std::uint16_t) { return false; }
    virtual bool LoadSelectedEntry(std::uint16_t) { return false; }
    // True once after each completed transfer of an entry of the recipe to the PLC: the call
    // clears the mark. False for a recipe without a definition.
    virtual bool TakeLoadedFlag(std::uint16_t /*recipe*/) { return false; }
    virtual bool RenameEntry(std::uint16_t, std::uint16_t, const std::string&) { return false; }
    virtual bool SaveAsEntry(std::uint16_t, std::uint16_t, const std::string&) { return false; }
    virtual bool SaveAsNextEntry(std::uint16_t, std::uint16_t, const std::string&) { return false; }
    virtual bool SaveAsNewEntry(std::uint16_t, std::uint16_t, const std::string&) { return false; }
    virtual bool SaveAsAndLoad(std::uint16_t, std::uint16_t, const std::string&) { return false; }
    virtual bool SaveAsEntryNamedByTag(std::uint16_t, std::uint16_t /*functionId*/, std::uint32_t /*tagId*/) { return false; }
    virtual bool SaveAsNextEntryNamedByTag(std::uint16_t, std::uint16_t, std::uint32_t) { return false; }
    virtual bool CopyNextEntry(std::uint16_t, std::uint16_t) { return false; }
    virtual bool ToggleProtection(std::uint16_t, std::uint16_t) { return false; }
    virtual bool Search(std::uint16_t, const std::string&, bool) { return false; }
    virtual bool SearchNext(std::uint16_t, bool) { return false; }
    virtual bool ClearEntry(std::uint16_t, std::uint16_t) { return false; }
    virtual bool DefaultEntry(std::uint16_t, std::uint16_t) { return false; }
    virtual bool PasteEntry(std::uint16_t, std::uint16_t) { return false; }
    virtual bool CopyEntry(std::uint16_t, std::uint16_t) { return false; }
    virtual bool ReloadRecipe(std::uint8_t /*filter*/, std::uint16_t) { return false; }
    // True when the entry is missing or protected for the operation of the special function
    // (the refusal is reported).
    virtual bool CheckEntryOperation(std::uint16_t, std::uint16_t /*entry*/, std::uint16_t /*functionId*/) { return true; }
    // The first entry from `from` on with an empty name that is not protected; -1 when none, which
    // is reported as "No empty Recipe Entry" for the operation (an operation code of
    // RecipeListAbs::NameOperation).
    virtual std::int32_t FindFreeEntryFrom(std::uint16_t, std::int32_t /*from*/, int /*operation*/) { return -1; }
    // The definition's entry-name tag gets the current entry's name.
    virtual void WriteCurrentNameToTag(std::uint16_t) {}
    // Whether the definition has an entry-name tag; its text (empty without one).
    virtual bool HasEntryNameTag(std::uint16_t) const { return false; }
    virtual std::string ReadEntryNameTag(std::uint16_t) { return {}; }

    // The PLC's recipe load: entry `entry` of the recipe goes to the PLC and becomes current;
    // `done` runs when the transfer ended (successful or not). False (and `done` is not called)
    // when the recipe does not exist.
    virtual bool LoadForPlc(std::uint16_t /*index*/, std::uint16_t /*entry*/, std::function<void()> /*done*/) { return false; }

    // The recipe list that shows recipe `index` on the shown screen; null when none does.
    virtual RecipeListAbs* FindShownList(std::uint16_t /*index*/) const { return nullptr; }
    // Recipe `index` for a recipe list, held in the cache while the access lives; null without a
    // definition.
    virtual std::unique_ptr<RecipeAccessAbs> AcquireRecipeAccess(std::uint16_t /*index*/) { return nullptr; }

    // The recipe list whose name or search keyboard is open, over the recipe and its selected
    // entry (`selected`, read whenever asked); null without that recipe.
    virtual std::unique_ptr<CurrentRecipeListAbs> MakeCurrentRecipeList(std::uint16_t /*index*/,
                                                                        std::function<std::int32_t()> /*selected*/)
    {
        return nullptr;
    }
};

class RecipeManagerNull : public RecipeManagerAbs {
public:
    bool ReadDefinitions(ProjectStream&, const ProjectSectionHeader&) override { return true; }
};
