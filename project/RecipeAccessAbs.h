#pragma once
// One recipe as a recipe list works with it: its entries, their transfer to and from the PLC and
// the entry operations. The recipe manager hands it out (RecipeManagerAbs::AcquireRecipeAccess);
// the recipe stays in the manager's cache while the access lives. Entries are 0-based. GUI
// thread only.

#include <cstdint>
#include <string>

class RecipeAccessAbs {
public:
    // Save modes of SaveRecipeData.
    static constexpr int kDefaults = 2;
    static constexpr int kClear = 3;

    virtual ~RecipeAccessAbs() = default;
    // Whether the recipe's entries were read from its table.
    virtual bool IsLoaded() const = 0;
    virtual std::int32_t GetEntryCount() const = 0;
    // The longest entry name the table holds, in characters.
    virtual std::uint16_t GetNameWidth() const = 0;
    virtual std::string GetEntryName(std::int32_t entry) const = 0;
    virtual std::string GetCurrentEntryName() const = 0;
    // False when the entry is out of range.
    virtual bool GetEntryRecord(std::int32_t entry, bool& isProtected, std::int32_t& number, std::string& name) const = 0;
    virtual bool GetRangeColour(std::int32_t entry, std::uint32_t& colour) const = 0;
    // The entry last written to the PLC (the definition's current entry); -1 when none.
    virtual std::int32_t GetLoadedEntry() const = 0;
    virtual void SetCurrentEntry(std::int32_t entry) = 0;

    virtual bool ReadRecipeData(std::int32_t entry, bool select) = 0;
    virtual bool SaveRecipeData(std::int32_t entry, int mode) = 0;
    // Names the entry and fills it from the PLC (or, Mode2, with the default values).
    virtual bool SaveEntryNamed(int logKind, std::int32_t entry, const std::string& name) = 0;
    virtual bool SaveEntryNamedMode2(int logKind, std::int32_t entry, const std::string& name) = 0;
    virtual bool RenameEntry(std::int32_t entry, const std::string& name) = 0;
    virtual bool CopyEntry(std::int32_t source, std::int32_t target) = 0;
    virtual bool ToggleEntryProtection(std::int32_t entry) = 0;
    virtual void MarkEntryCopied(std::int32_t entry, bool log) = 0;
    // The entry a paste copies; -1 when none.
    virtual std::int32_t GetCopySource() const = 0;
    virtual void SetCopySource(std::int32_t entry) = 0;
    // The first free entry for the operation code; -1 (reported) when none.
    virtual std::int32_t FindFreeEntry(int operation) = 0;
    virtual bool SearchFirstMatch(const std::string& text, bool prefix) = 0;
    virtual bool SearchNextMatch(bool prefix) = 0;
    virtual std::int32_t GetSearchPosition() const = 0;
};
