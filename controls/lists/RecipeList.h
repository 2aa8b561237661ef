#pragma once
// The recipe entry list of a screen (type 1008): one row per entry of one recipe with its
// protection mark, number and name. Selecting a row makes that entry the recipe's current one.
// While the list is on the shown screen the recipe manager hands it the entry operations, so
// that it selects, marks and repaints; every list of the recipe is registered in the screen
// manager's RecipeViews, and a change made through one list marks the others, which read their
// rows again when they are shown next. The recipe itself comes from the manager's cache and is
// held while the list lives. GUI thread only.
//
// Names and search texts are typed on a keyboard opened on the list's own name value; the
// keyboard tells the list when the entry was accepted, and the list runs the operation through
// the recipe manager. While that keyboard is open the list is the project root's current recipe
// list, whose texts the keyboard's recipe keys show.

#include "controls/lists/ListControl.h"
#include "controls/lists/ListRecords.h"
#include "gui/KeyboardCompletion.h"
#include "objects/periphery/RecipeEntryListAbs.h"
#include "objects/reading/CompositeRecord.h"
#include "project/CurrentRecipeListAbs.h"
#include "project/RecipeViews.h"

#include <functional>
#include <memory>
#include <string>

class DisplayableValue;
class ProjectRoot;
struct KeyboardCommandRequest;
class RecipeAccessAbs;
class RecipeManagerAbs;
class TagValue;

class RecipeList final : public ListControl,
                         public RecipeListAbs,
                         public RecipeEntryListAbs,
                         public CurrentRecipeListAbs,
                         private KeyboardCompletion {
public:
    static constexpr uint16_t kTypeId = 1008;

    // What the list reaches beyond the recipe manager; each may be null.
    struct Services {
        RecipeViews* views = nullptr;
        // Keeps the list that the keyboards read their recipe texts from.
        ProjectRoot* root = nullptr;
        TextFontLookup fonts;
        // Opens the name and search keyboards; empty: the GUI runner's open-keyboard command.
        std::function<void(const KeyboardCommandRequest&)> openKeyboard;
    };

    RecipeList(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect, uint32_t objectId,
               uint8_t frameKind, const ControlDefaults& frameStyle, const RecipeListRecord& record,
               RecipeManagerAbs& manager, const Services& services);
    ~RecipeList() override;

    uint16_t RecipeId() const { return m_recipeId; }
    // The index the manager and the views know the recipe by; -1 without one.
    int32_t RecipeIndex() const { return m_index; }
    int32_t LoadedEntryValue() const { return m_loadedEntry; }
    int32_t FreeEntryValue() const { return m_freeEntry; }

    // --- operations of the recipe manager ---
    bool IsOnTopScreen() const override { return m_shown; }
    int32_t GetSelectedEntry() const override { return Core().Selected(); }
    void SelectIndex(int32_t row) override;
    bool LoadEntry(int32_t entry, bool select) override;
    bool RenameEntry(int32_t entry, const std::string& name) override;
    bool SaveEntryAsNamed(int32_t entry, const std::string& name) override;
    bool SaveEntryAs(const std::string& name, int32_t entry) override;
    bool SaveEntryAsMode2(int32_t entry, const std::string& name) override;
    bool ToggleProtection(int32_t entry) override;
    bool Search(const std::string& text, bool prefix) override;
    bool SearchNext(bool prefix) override;
    bool ClearEntry(int32_t entry) override;
    bool DefaultEntry(int32_t entry) override;
    bool PasteEntry(int32_t target) override;
    void MarkEntryCopied(int32_t entry, bool log) override;
    int32_t FindFreeEntry() override;
    bool CopyEntryTo(int32_t source, int32_t target, std::string& targetName) override;
    void RefreshAll() override;
    void RefreshAfterPlc() override;
    void MarkNeedsRefresh() override;
    // The selected row becomes the recipe's loaded entry.
    bool SelectCurrentEntry() override;
    // The root's current recipe list becomes this one.
    void NotifyOwner() override;
    void ScrollSelection(Scroll step) override;
    void PrepareNameInput(const NameInput& input) override;
    void PrepareSearchInput(bool useTable, uint16_t keyboard, int operation) override;
    std::string GetNameText() const override;
    // The name value's text becomes the selected entry's name when it differs.
    void SyncNameValue();
    // The typed text was accepted: the pending operation runs (after its confirmation).
    void OnInputDone();
    // The operation waiting for a typed text; kNoInput when none.
    static constexpr int kNoInput = 255;
    int PendingInput() const { return m_input.operation; }

    // --- the text source's side ---
    bool GetEntryRecord(int32_t row, RecipeEntryRecord& record) const override;
    bool GetRowColour(int32_t row, uint32_t& colour) const override;
    const ScreenObjectCommon& GetListCommon() const override { return Common(); }

    // --- the keyboards' side ---
    int32_t GetEntryIndex() const override { return Core().Selected(); }
    int32_t GetIndexOperand() const override;
    std::string GetEntryName(int32_t index) const override;
    std::string GetCurrentEntryName() const override;
    std::string GetCurrentValueText() const override { return GetEntryName(GetEntryIndex()); }

    // --- kit and screen ---
    bool DoClick(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y) override;
    void OnTagChanged(DataModel::DataAbs* changed) override;
    void RestoreListState() override;
    void SaveListState() override;

private:
    void LayoutRows() override;
    // The selected index to the selected-entry tag and the recipe's current entry.
    void PublishSelection();
    void Repaint();
    void MarkOthers();
    void ForgetCopySource();
    // The entry's data rewritten in a save mode (clear or defaults), the loaded entry reloaded.
    bool RewriteEntry(int32_t entry, int mode);
    void OpenNameKeyboard(bool useTable, uint16_t keyboard);
    // The entry a new or next save goes to; -1 (reported) when none is free.
    int32_t FreeEntryFor(int operation);
    int32_t ChosenOrFreeEntry();
    // After a selection the operation made: the selected-entry tag and the current entry.
    void ScrollNotify() { PublishSelection(); }
    void Accepted() override { OnInputDone(); }
    void Cancelled() override {}

    RecipeManagerAbs& m_manager;
    Services m_services;
    std::unique_ptr<RecipeAccessAbs> m_recipe;
    uint16_t m_recipeId = 0;
    int32_t m_index = -1;
    TagValue* m_selectedTag = nullptr;
    int32_t m_loadedEntry = 0;
    int32_t m_freeEntry = 0;
    uint8_t m_columns = 0;
    bool m_drag = false;
    bool m_shown = false;
    // The text the keyboards edit, as long as the recipe's entry names.
    std::unique_ptr<DisplayableValue> m_nameValue;
    NameInput m_input{-1, 0xFFFF, false, kNoInput, {}};
    // Ends with the list: a keyboard opening still queued for it opens nothing then.
    std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
};
