#pragma once
// One recipe of the project as a whole: its number and name, the tags that show the loaded
// entry's number and name, the rules for entry names, the confirmation keyboards of its
// functions, its storage folder and the entry ranges that colour entries and decide whether their
// protection may change. The elements (columns) come from the recipe's reference file instead.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ConfigAbs;
class TagValue;

namespace Recipes {

struct RecipeEntryRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    TagValue* protectTag = nullptr;
    TagValue* unprotectTag = nullptr;
    bool conditionValue = false;
    std::uint32_t colour = 0;
};

class RecipeDefinition {
public:
    static constexpr std::size_t kRecordSize = 52;
    static constexpr std::size_t kRangeSize = 20;
    static constexpr std::size_t kKeyboardCount = 12;
    using NameLookup = std::function<std::string(std::uint32_t textId)>;

    // From the 52 record bytes; the current entry comes from the runtime state (config may be null).
    RecipeDefinition(std::uint16_t index, const std::uint8_t* record, const NameLookup& names, ConfigAbs* config);
    // One 20-byte range record, in file order.
    void AddRange(const std::uint8_t* bytes);
    std::uint16_t GetRangeCountInRecord() const { return m_rangeCount; }

    std::uint16_t GetIndex() const { return m_index; }
    std::uint16_t GetRecipeNumber() const { return m_number; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetStorageFolder() const { return m_folder; }
    bool NameRequired() const { return m_nameRequired; }
    bool UniqueNames() const { return m_uniqueNames; }
    std::uint8_t GetUpperFlags() const { return m_upperFlags; }
    std::uint32_t GetWord46() const { return m_word46; }
    // Keyboard-table number i (0 to 11); 0xFFFF above 11.
    std::uint16_t GetConfirmationKeyboard(std::size_t i) const { return i < kKeyboardCount ? m_keyboards[i] : 0xFFFF; }
    const std::vector<RecipeEntryRange>& GetRanges() const { return m_ranges; }
    TagValue* GetEntryNumberTag() const { return m_entryNumberTag; }
    TagValue* GetEntryNameTag() const { return m_entryNameTag; }

    std::uint32_t GetCurrentEntry() const { return m_currentEntry; }
    // Stores it also in the runtime state ("General.Recipes").
    void SetCurrentEntry(std::uint16_t entry);
    // Without storing it.
    void SetCurrentEntryOnly(std::uint16_t entry) { m_currentEntry = entry; }
    bool IsLoaded() const { return m_loaded; }
    void SetLoaded(bool on) { m_loaded = on; }

    // The entry-number tag gets the entry and is written to the PLC; without one nothing.
    void WriteEntryNumberTag(std::uint16_t entry) const;
    // Only for the current entry and with an entry-name tag: it gets the name and is written.
    void WriteEntryNameTag(std::uint32_t entry, const std::string& name) const;
    bool MayChangeProtection(std::int32_t entry, bool protect) const;
    bool GetRangeColour(std::int32_t entry, std::uint32_t& colour) const;

private:
    std::vector<RecipeEntryRange> m_ranges;
    std::uint16_t m_number = 0;
    std::uint16_t m_index = 0;
    std::uint32_t m_currentEntry = 0;
    std::string m_name;
    TagValue* m_entryNumberTag = nullptr;
    TagValue* m_entryNameTag = nullptr;
    bool m_nameRequired = false;
    bool m_uniqueNames = false;
    bool m_loaded = false;
    std::uint8_t m_upperFlags = 0;
    std::array<std::uint16_t, kKeyboardCount> m_keyboards{};
    std::uint32_t m_word46 = 0;
    std::uint16_t m_rangeCount = 0;
    std::string m_folder;
    ConfigAbs* m_config = nullptr;
};

} // namespace Recipes
