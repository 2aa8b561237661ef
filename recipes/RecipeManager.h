#pragma once
// The one way to the recipes: the definitions of the project, a use-counted cache of each
// recipe's runtime data shared with the recipe lists, one error record through which every
// recipe failure becomes a system message, the preparation of the recipe files at start-up
// (move from the download folder, comparison with the project's reference file, conversion),
// and the entry operations as the special functions, the PLC, the scripts and the recipe lists
// call them. With a recipe list of the recipe on the top screen an operation acts through the
// list; otherwise on the cached recipe. GUI thread only.

#include "project/RecipeManagerAbs.h"
#include "recipes/RecipeDefinition.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ConfigAbs;
class ProjectRoot;
class RecipeListAbs;

namespace Recipes {

class Recipe;
class RecipeTable;

// User-action-log events of the recipes (their numbers in the log's event table).
enum class RecipeLogEvent : int {
    LoadStart = 13,
    LoadEnd = 14,
    Save = 15,
    SaveAndLoad = 16,
    Rename = 18,
    CopyEntry = 19,
    CopyToNext = 21,
    NewToNext = 22,
    SaveToNext = 23,
    Protect = 24,
};

// What the recipes reach of the rest of the runtime; every member may be empty.
struct RecipeEnvironment {
    std::function<std::string()> projectDirectory; // ends with a separator
    std::function<bool()> simulation;
    std::function<std::string(std::uint32_t)> names;
    std::function<ConfigAbs*()> configuration;
    std::function<std::uint8_t()> messageSelector;
    // Raises an event at once (kind, value).
    std::function<void(int, std::uint32_t)> raiseEvent;
    // The control-status service's recipe-load notification (true: starts).
    std::function<void(bool)> loadStatus;
    std::function<void(const std::string&)> splash;
    std::function<std::uint64_t(const std::string&)> freeSpace;
    std::function<RecipeListAbs*(std::uint16_t)> findList;
    // Every registered view of the recipe (by index) reads its rows again when next shown.
    std::function<void(std::uint16_t)> markViews;
    std::function<void(RecipeLogEvent, const std::string&, const std::string&)> userLog;

    static RecipeEnvironment FromRoot(ProjectRoot& root);
};

struct RecipeError {
    std::int32_t code = 0;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::string text1;
    std::string text2;
    bool fatal = false;
};

class RecipeManager final : public RecipeManagerAbs, public std::enable_shared_from_this<RecipeManager> {
public:
    explicit RecipeManager(RecipeEnvironment environment);
    ~RecipeManager() override;

    // Takes its environment from the root and offers the PLC's recipe loads to its panel
    // actions (the manager must be owned by a shared pointer).
    void AttachRoot(ProjectRoot& root) override;

    RecipeEnvironment& Environment() { return m_env; }

    // --- definitions ---
    bool ReadDefinitions(ProjectStream& stream, const ProjectSectionHeader& header) override;
    // The definitions from their section's bytes (the reader of the project file and tests).
    // Throws SectionFormatError when the section ends early.
    void ParseDefinitions(const std::uint8_t* bytes, std::size_t size, std::uint16_t count);
    RecipeDefinition* GetDefinition(std::uint16_t index) const;
    RecipeDefinition* FindDefinition(std::uint16_t recipeNumber) const;
    RecipeDefinition* FindDefinitionByName(const std::string& name) const;
    std::int32_t FindRecipeIndex(std::uint16_t recipeNumber) const override;
    std::uint32_t GetDefinitionCount() const override { return static_cast<std::uint32_t>(m_definitions.size()); }
    std::uint16_t GetConfirmationKeyboard(std::uint16_t index, std::uint16_t k) const override;
    std::int32_t GetCurrentEntry(std::uint16_t index) const override;
    std::string GetCurrentEntryName(std::uint16_t recipeNumber) const override;

    // --- files ---
    std::string BuildFilePath(int kind, const std::string& name) const;
    std::string TableFilePath(const std::string& name) const { return BuildFilePath(0, name); }
    std::string ReferenceFilePath(const std::string& name) const { return BuildFilePath(1, name); }
    std::string ModificationFilePath(const std::string& name) const { return BuildFilePath(4, name); }
    int CheckReference();
    bool PrepareStorage(std::uint8_t filter, const std::string& name);
    // Removes the temporaries of the recipe's written files that a killed write left.
    void RemoveWriteLeftovers(const std::string& name) const;
    bool MoveOldDataFiles(const std::string& name);
    bool CompareAndConvert(const std::string& name);
    bool CheckTableLines(const std::string& path, RecipeTable& table, std::vector<int>& statuses);
    static std::u16string RepadLine(RecipeTable& table, const std::u16string& line, bool lastWithoutTab);
    bool ConvertRecipes(const std::string& name, RecipeTable& newTable, RecipeTable& oldTable,
                        const std::vector<int>& statuses);
    bool CopyReferenceToActive(const std::string& name);
    static bool NamesMatch(const std::string& a, const std::string& b);
    static bool LegacyNameMatches(const std::string& newName, const std::string& oldName);
    // A recipe's name becomes file names and its folder a place: a name with a folder part, or a
    // relative folder that climbs out of the project folder, is refused (reported once, as an
    // invalid path) and the recipe gets no files.
    bool PlacesAreSafe(const RecipeDefinition& definition);
    // An empty marker file that says the runtime changed the recipe's stored data.
    void TouchModificationFile(const std::string& name) const;

    // --- cache ---
    Recipe* AcquireRecipe(std::uint16_t index);
    void ReleaseRecipe(std::uint16_t index);

    // --- entry operations ---
    bool SaveEntry(std::uint16_t index, std::uint16_t entry) override;
    bool SaveCurrentEntry(std::uint16_t index) override;
    bool LoadEntry(std::uint16_t index, std::uint16_t entry) override;
    bool LoadSelectedEntry(std::uint16_t index) override;
    bool TakeLoadedFlag(std::uint16_t index) override;
    bool RenameEntry(std::uint16_t index, std::uint16_t entry, const std::string& name) override;
    bool SaveAsEntry(std::uint16_t index, std::uint16_t entry, const std::string& name) override;
    bool SaveAsNextEntry(std::uint16_t index, std::uint16_t entry, const std::string& name) override;
    bool SaveAsNewEntry(std::uint16_t index, std::uint16_t entry, const std::string& name) override;
    bool SaveAsAndLoad(std::uint16_t index, std::uint16_t entry, const std::string& name) override;
    bool SaveAsEntryNamedByTag(std::uint16_t index, std::uint16_t functionId, std::uint32_t tagId) override;
    bool SaveAsEntryNamedByTagAt(std::uint16_t index, std::uint16_t entry, std::uint16_t functionId,
                                 std::uint32_t tagId);
    bool SaveAsNextEntryNamedByTag(std::uint16_t index, std::uint16_t functionId, std::uint32_t tagId) override;
    bool CopyNextEntry(std::uint16_t index, std::uint16_t source) override;
    bool CopyEntryTo(std::uint16_t index, std::uint16_t source, std::uint16_t target, std::string& name);
    std::int32_t NewNextEntry(RecipeListAbs* list, std::uint16_t index, int operation);
    bool ToggleProtection(std::uint16_t index, std::uint16_t entry) override;
    bool Search(std::uint16_t index, const std::string& text, bool prefix) override;
    bool SearchNext(std::uint16_t index, bool prefix) override;
    bool ClearEntry(std::uint16_t index, std::uint16_t entry) override;
    bool DefaultEntry(std::uint16_t index, std::uint16_t entry) override;
    bool PasteEntry(std::uint16_t index, std::uint16_t target) override;
    bool CopyEntry(std::uint16_t index, std::uint16_t entry) override;
    bool ReloadRecipe(std::uint8_t filter, std::uint16_t index) override;
    bool CheckEntryOperation(std::uint16_t index, std::uint16_t entry, std::uint16_t functionId) override;
    std::int32_t FindFreeEntryFrom(std::uint16_t index, std::int32_t from, int operation) override;
    void WriteCurrentNameToTag(std::uint16_t index) override;
    bool HasEntryNameTag(std::uint16_t index) const override;
    std::string ReadEntryNameTag(std::uint16_t index) override;
    void SetEntryName(std::uint16_t index, std::uint16_t entry, const std::string& name, bool unchecked);
    // Entry b takes the name unchecked and the protection entry a has (kept in memory, as a
    // rename before a save); a shown list then selects b and refreshes.
    void SetEntryNameAndProtection(std::uint16_t index, std::uint16_t a, std::uint16_t b, const std::string& name);
    void SetCurrentEntryIndex(std::uint16_t index, std::uint16_t entry);
    void RememberEntryName(std::uint16_t index, std::uint16_t entry);
    bool LoadForPlc(std::uint16_t index, std::uint16_t entry, std::function<void()> done) override;
    std::unique_ptr<CurrentRecipeListAbs> MakeCurrentRecipeList(std::uint16_t index,
                                                                std::function<std::int32_t()> selected) override;
    std::unique_ptr<RecipeAccessAbs> AcquireRecipeAccess(std::uint16_t index) override;
    RecipeListAbs* FindShownList(std::uint16_t index) const override { return FindList(index); }

    // --- errors ---
    std::uint8_t GetReportFilter() const override { return m_filter; }
    void SetReportFilter(std::uint8_t filter) override { m_filter = filter; }
    const RecipeError& GetError() const { return m_error; }
    void SetError(std::int32_t code, const std::string& text1, bool fatal, const std::string& text2 = {});
    void RaisePendingError();
    void RaiseError(std::int32_t code, const std::string& text1 = {}, const std::string& text2 = {});
    void RaiseError(std::int32_t code, std::int32_t value1, const std::string& text1);
    void ClearError() { m_error = RecipeError{}; }
    int ReportError(std::uint8_t filter, const RecipeError& error);

    void Log(RecipeLogEvent event, const std::string& a, const std::string& b = {}) const;

private:
    struct Slot {
        std::unique_ptr<Recipe> recipe;
        std::uint32_t uses = 1;
    };
    RecipeListAbs* FindList(std::uint16_t index) const;
    // Runs `work` on the cached recipe, released on every path; `none` without one.
    template <class Work>
    bool WithRecipe(std::uint16_t index, bool none, Work work);
    bool ClearOrDefault(std::uint16_t index, std::uint16_t entry, int mode);
    std::string ProjectDirectory() const;
    std::string StoragePlace(const std::string& name) const;

    RecipeEnvironment m_env;
    ProjectRoot* m_root = nullptr;
    std::map<std::uint16_t, std::unique_ptr<RecipeDefinition>> m_definitions;
    std::vector<Slot> m_cache;
    std::uint8_t m_filter = 0;
    RecipeError m_error;
};

} // namespace Recipes
