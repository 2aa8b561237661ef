#pragma once
// The recipe list controls on screen and which recipe each shows, so that a change made through
// one list reaches the others: the changing list marks the other lists of its recipe dirty, and
// each re-reads its rows on its next refresh. The screen manager holds the one registry; a list
// registers when it is made and unregisters when it goes. GUI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

// What the recipe manager asks of a recipe list control that shows a recipe on the top screen:
// the list acts on its own recipe (the manager's cached one) and refreshes its rows and the
// other views itself.
class RecipeListAbs {
public:
    virtual ~RecipeListAbs() = default;
    // Whether the list lies on the topmost pop-up, or on the main screen without pop-ups.
    virtual bool IsOnTopScreen() const = 0;
    virtual std::int32_t GetSelectedEntry() const = 0;
    virtual void SelectIndex(std::int32_t row) = 0;
    virtual bool LoadEntry(std::int32_t entry, bool select) = 0;
    virtual bool RenameEntry(std::int32_t entry, const std::string& name) = 0;
    virtual bool SaveEntryAsNamed(std::int32_t entry, const std::string& name) = 0;
    virtual bool SaveEntryAs(const std::string& name, std::int32_t entry) = 0;
    // Default values into the entry under the name.
    virtual bool SaveEntryAsMode2(std::int32_t entry, const std::string& name) = 0;
    virtual bool ToggleProtection(std::int32_t entry) = 0;
    virtual bool Search(const std::string& text, bool prefix) = 0;
    virtual bool SearchNext(bool prefix) = 0;
    virtual bool ClearEntry(std::int32_t entry) = 0;
    virtual bool DefaultEntry(std::int32_t entry) = 0;
    virtual bool PasteEntry(std::int32_t target) = 0;
    virtual void MarkEntryCopied(std::int32_t entry, bool log) = 0;
    virtual std::int32_t FindFreeEntry() = 0;
    virtual bool CopyEntryTo(std::int32_t source, std::int32_t target, std::string& targetName) = 0;
    virtual void RefreshAll() = 0;
    virtual void RefreshAfterPlc() = 0;
    // The rows are read again on the next refresh, and the list is redrawn.
    virtual void MarkNeedsRefresh() = 0;
    // The recipe's loaded entry becomes the selected row.
    virtual bool SelectCurrentEntry() { return false; }
    // The keyboards read their recipe texts from this list.
    virtual void NotifyOwner() {}
    enum class Scroll { Previous, Next, PageUp, PageDown, First, Last };
    // Moves the selection; the selected row becomes the recipe's current entry.
    virtual void ScrollSelection(Scroll) {}

    // Operation codes of the name and search inputs.
    enum NameOperation : int {
        kSaveAs = 5,
        kSaveAsAndLoad = 6,
        kRename = 7,
        kNewNext = 9,
        kSaveAsNext = 10,
        kSearch = 100,
        kSearchFromStart = 101,
    };
    // A name the operator types for an entry operation of the list's recipe.
    struct NameInput {
        // The entry the name is for (save as, save as and load, rename); the new and next
        // operations take the first free entry when the name comes.
        std::int32_t entry = -1;
        // A keyboard table index with `useTable`, else a keyboard screen id.
        std::uint16_t keyboard = 0xFFFF;
        bool useTable = false;
        int operation = kSaveAs;
        // Asked when the name came, before the operation: true when it must not run now (a
        // confirmation dialog was opened, or it was refused). Empty: it runs.
        std::function<bool()> mustWait{};
    };
    // Opens a keyboard on the list's name value, which starts as the selected entry's name; the
    // accepted name runs the operation.
    virtual void PrepareNameInput(const NameInput&) {}
    // Opens a keyboard on the emptied name value; the accepted text is searched for
    // (kSearchFromStart: at the start of the names).
    virtual void PrepareSearchInput(bool /*useTable*/, std::uint16_t /*keyboard*/, int /*operation*/) {}
    // The text the operator typed last (the name value's).
    virtual std::string GetNameText() const { return {}; }
};

class RecipeViews {
public:
    // A list already registered keeps its first recipe.
    void Register(RecipeListAbs* list, std::uint16_t recipeIndex);
    void Unregister(RecipeListAbs* list);
    // Marks every other list of the recipe; `list` may be null (all lists of the recipe).
    int MarkOthersDirty(const RecipeListAbs* list, std::uint16_t recipeIndex);
    bool IsDirty(const RecipeListAbs* list) const;
    void ClearDirty(const RecipeListAbs* list);
    // A list of the recipe on the top screen; null when none shows it there.
    RecipeListAbs* FindShown(std::uint16_t recipeIndex) const;

private:
    struct View {
        std::uint16_t recipe = 0;
        bool dirty = false;
    };
    std::unordered_map<RecipeListAbs*, View> m_views;
};
