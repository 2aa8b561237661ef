/*
 * Decodes a recipe's binary description and applies its rules for entries. The constructor reads
 * the fixed record, resolving name ids through the lookup and tag ids through the registry;
 * AddRange then appends the entry ranges one by one. Later calls use these to keep the current
 * entry, mirror its number and name into tags, and decide on protection and colour by range.
 */
#include "recipes/RecipeDefinition.h"

#include "communication/CommunicationDirectory.h"
#include "shell/ConfigAbs.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

namespace Recipes {

namespace {

// Low byte first, whatever the host's byte order: the bytes 34 12 give 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; a plain int could be pushed into its sign
    // bit by the shift of 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// -1 and ids the registry does not know give no tag.
TagValue* FindTag(std::uint32_t id)
{
    return id == 0xFFFFFFFFu ? nullptr : TagRegistry::Instance().Find(id);
}

// An empty folder stays empty, since a lone slash would name the root directory.
std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
        folder += '/';
    }
    return folder;
}

} // namespace

// The record must hold at least 52 bytes, as the folder's name id is read from offset 48; no
// length is passed to check against.
RecipeDefinition::RecipeDefinition(std::uint16_t index, const std::uint8_t* record, const NameLookup& names,
                                   ConfigAbs* config)
    : m_number(U16(record)), m_index(index), m_config(config)
{
    // The entry last kept in the configuration is taken up again, or 0 without a configuration.
    m_currentEntry = config != nullptr ? config->GetRecipesEntry(index) : 0;
    // For example, 0x53 sets both name flags and leaves 5 as the upper flags; bits 2 and 3 are not
    // read here.
    const std::uint8_t flags = record[2];
    m_nameRequired = (flags & 0x01) != 0;
    m_uniqueNames = (flags & 0x02) != 0;
    m_upperFlags = static_cast<std::uint8_t>(flags >> 4);
    m_word46 = U16(record + 46);
    for (std::size_t i = 0; i < kKeyboardCount; ++i) {
        m_keyboards[i] = U16(record + 18 + 2 * i);
    }
    m_entryNumberTag = FindTag(U32(record + 8));
    m_entryNameTag = FindTag(U32(record + 12));
    m_name = names(U32(record + 4));
    m_folder = WithTrailingSlash(names(U32(record + 48)));
    m_rangeCount = U16(record + 44);
}

// Reads 20 bytes. The bounds are signed, so FF FF becomes -1, and both belong to the range. The
// order of the calls matters, because GetRangeColour takes the first match.
void RecipeDefinition::AddRange(const std::uint8_t* bytes)
{
    RecipeEntryRange range;
    range.first = static_cast<std::int16_t>(U16(bytes));
    range.last = static_cast<std::int16_t>(U16(bytes + 2));
    range.protectTag = FindTag(U32(bytes + 4));
    range.conditionValue = (bytes[8] & 1) != 0;
    range.colour = U32(bytes + 12);
    range.unprotectTag = FindTag(U32(bytes + 16));
    m_ranges.push_back(range);
}

// Saved under the index, the same key the constructor reads with. The tags are not touched; they
// have their own write methods.
void RecipeDefinition::SetCurrentEntry(std::uint16_t entry)
{
    m_currentEntry = entry;
    if (m_config != nullptr) {
        m_config->SetRecipes(m_index, entry);
    }
}

void RecipeDefinition::WriteEntryNumberTag(std::uint16_t entry) const
{
    if (m_entryNumberTag != nullptr) {
        m_entryNumberTag->SetFromUInt32(entry);
        CommunicationDirectory::Instance().WriteTagSync(m_entryNumberTag);
    }
}

void RecipeDefinition::WriteEntryNameTag(std::uint32_t entry, const std::string& name) const
{
    // Names of other entries are ignored, so when switching entries SetCurrentEntry must run
    // before this.
    if (m_entryNameTag != nullptr && entry == m_currentEntry) {
        m_entryNameTag->SetFromString(name);
        CommunicationDirectory::Instance().WriteTagSync(m_entryNameTag);
    }
}

// One granting range is enough, and an entry outside the ranges is free. With ranges 1 to 10 and 5
// to 20, entry 7 may change if either grants it, entry 3 depends on the first alone, and entry 30
// is always allowed.
bool RecipeDefinition::MayChangeProtection(std::int32_t entry, bool protect) const
{
    bool inside = false;
    for (const RecipeEntryRange& range : m_ranges) {
        if (entry < range.first || entry > range.last) {
            continue;
        }
        inside = true;
        const TagValue* condition = protect ? range.protectTag : range.unprotectTag;
        // A range without a tag for this direction grants the change; otherwise the tag's state
        // must equal the condition value, so a false condition grants while the tag is off.
        if (condition == nullptr || condition->AsBool() == range.conditionValue) {
            return true;
        }
    }
    return !inside;
}

// Where ranges overlap, the one added first wins; without a match the colour is left unchanged.
bool RecipeDefinition::GetRangeColour(std::int32_t entry, std::uint32_t& colour) const
{
    for (const RecipeEntryRange& range : m_ranges) {
        if (entry >= range.first && entry <= range.last) {
            colour = range.colour;
            return true;
        }
    }
    return false;
}

} // namespace Recipes
