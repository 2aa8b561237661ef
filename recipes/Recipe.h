#pragma once
// The runtime data of one recipe while something uses it: its definition, its table model and
// the entry list (protection flag, number and name of every row of the table file). Values are
// not kept per entry: an operation reads the row it needs into the table's columns, from the
// table file's text as last read or written while the file has not changed since. Failures are
// recorded in the manager's error record and shown through it. GUI thread only.

#include "recipes/RecipeTable.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace Recipes {

class RecipeDefinition;
class RecipeManager;

struct RecipeEntry {
    bool isProtected = false;
    std::int32_t number = 0;
    std::string name;
};

class Recipe {
public:
    // Save modes.
    static constexpr int kNameOnly = 0;
    static constexpr int kPlcValues = 1;
    static constexpr int kDefaults = 2;
    static constexpr int kClear = 3;

    Recipe(RecipeManager& manager, std::uint16_t index);
    ~Recipe();
    Recipe(const Recipe&) = delete;
    Recipe& operator=(const Recipe&) = delete;

    RecipeDefinition* GetDefinition() const { return m_definition; }
    RecipeTable& GetTable() { return m_table; }
    std::size_t GetEntryCount() const { return m_entries.size(); }
    bool IsLoaded() const { return m_loaded; }

    bool CheckEntryExists(std::int32_t i);
    const std::string& GetEntryName(std::int32_t i) const;
    std::string GetCurrentEntryName() const;
    bool GetEntryRecord(std::int32_t i, RecipeEntry& record) const;
    bool IsEntryProtected(std::int32_t i);
    bool CheckNotProtected(std::int32_t i, const std::string& operation);
    bool CheckEntryOperation(std::int32_t i, std::uint16_t functionId);
    static std::string OperationText(int operation);
    // The first free entry from `from` on; -1, reported for the operation, when none is.
    std::int32_t FindFreeEntry(int operation, std::int32_t from = 0);
    std::int32_t FindFreeEntryFrom(std::int32_t from) const;
    bool NameExistsElsewhere(const std::string& name, std::int32_t i) const;
    bool CheckNewName(std::int32_t i, const std::string& name, bool quiet);
    bool ValidateEntryName(std::int32_t i, bool restore, bool quiet);
    bool SetEntryName(std::int32_t i, const std::string& name);
    bool SetEntryNameChecked(std::int32_t i, const std::string& name);
    void RememberEntryName(std::int32_t i);
    void SetCurrentEntry(std::int32_t i);
    bool SetEntryProtection(std::int32_t i, int mode);
    void MarkEntryCopied(std::int32_t i, bool log);
    bool GetRangeColour(std::int32_t i, std::uint32_t& colour) const;
    void WriteCurrentNameToTag();
    bool ReadRowIntoTable(std::int32_t i);
    bool WriteRowToFile(std::int32_t i);
    bool Reload(std::int32_t i);

    // --- transfer ---
    bool SaveRecipeData(std::int32_t i, int mode);
    bool ReadRecipeData(std::int32_t i, bool select);

    // --- entry operations ---
    bool RenameEntry(std::int32_t i, const std::string& name);
    bool SaveEntryNamed(int logKind, std::int32_t i, const std::string& name)
    {
        return SaveEntryNamedCore(i, name, kPlcValues, logKind);
    }
    bool SaveEntryNamedMode2(int logKind, std::int32_t i, const std::string& name)
    {
        return SaveEntryNamedCore(i, name, kDefaults, logKind);
    }
    bool SaveEntryNamedCore(std::int32_t i, const std::string& name, int mode, int logKind);
    bool CopyEntry(std::int32_t a, std::int32_t b);
    bool ToggleEntryProtection(std::int32_t i);
    bool SearchFirstMatch(const std::string& text, bool prefix);
    bool SearchNextMatch(bool prefix);

    void SetCompletion(std::function<void()> done) { m_completion = std::move(done); }
    std::int32_t GetSearchPosition() const { return m_searchPosition; }
    std::int32_t GetCopySource() const { return m_copySource; }
    void SetCopySource(std::int32_t entry) { m_copySource = entry; }
    const std::string& GetRememberedName() const { return m_rememberedName; }

private:
    std::string TablePath() const;
    bool Matches(const std::string& name, bool prefix) const;
    void ReportDamagedRow(std::int32_t row, const std::string& problem) const;

    RecipeManager& m_manager;
    RecipeDefinition* m_definition = nullptr;
    std::uint16_t m_index = 0;
    RecipeTable m_table;
    // The table file's text, read again only when the file changed.
    RecipeTableFile m_file;
    std::deque<RecipeEntry> m_entries;
    std::function<void()> m_completion;
    std::string m_rememberedName;
    std::string m_searchText;
    std::int32_t m_searchPosition = -1;
    std::int32_t m_copySource = -1;
    bool m_loaded = false;
    bool m_showAnimation = false;
};

} // namespace Recipes
