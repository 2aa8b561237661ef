/*
 * Loads selection tables from a section and picks a 32-bit result for a value by testing entries
 * in order. Read resolves the tag ids used as bounds into pointers once, while the values behind
 * them are fetched at each comparison. A screen object passes its observer callbacks to Bind, then
 * calls Evaluate with the data object that changed, and later undoes the registration with Unbind.
 * The tables do not own the tags, so these must outlive them.
 */
#include "tags/SelectionTable.h"

#include "tags/RunnerTextsAbs.h"
#include "tags/TagRegistry.h"

bool SelectionEntry::Matches(std::int64_t value) const
{
    // A constant bound is widened from unsigned, so 0xFFFFFFFF compares as 4294967295 and not as
    // -1.
    const std::int64_t b = boundTag != nullptr ? boundTag->AsInt64() : static_cast<std::int64_t>(bound);
    switch (comparison) {
    case Equal: return value == b;
    case LessOrEqual: return value <= b;
    case Less: return value < b;
    case GreaterOrEqual: return value >= b;
    case Greater: return value > b;
    default: return false;
    }
}

std::uint32_t SelectionTable::Select(std::int64_t value) const
{
    // Entry order decides when ranges overlap. With "<= 10 gives 1" before "<= 20 gives 2", the
    // value 5 gives 1, 15 gives 2 and 25 the default; swapped, 5 would give 2.
    for (const SelectionEntry& entry : entries) {
        if (entry.Matches(value)) {
            return entry.result;
        }
    }
    return defaultResult;
}

bool SelectionTable::DependsOn(const DataModel::DataAbs* changed) const
{
    // Without this test, a null argument would match a bound tag whose GetData returns null.
    if (changed == nullptr) {
        return false;
    }
    for (const SelectionEntry& entry : entries) {
        if (entry.boundTag != nullptr && entry.boundTag->GetData() == changed) {
            return true;
        }
    }
    return false;
}

void SelectionTableSet::Read(SectionSource& source, std::uint32_t position, std::uint32_t count)
{
    SectionCursor cursor(source, position, "Selection tables");
    // The count is checked before memory is reserved for it. The product is formed in 64 bits
    // because 0x20000000 tables of 8 bytes would wrap to 0 in 32 bits and pass.
    cursor.Require(static_cast<std::uint64_t>(count) * TableHeaderSize,
                   "the " + CountOf(count, "table", "tables") + " the header counts");
    // Tables are collected locally, so an exception halfway through leaves m_tables as it was.
    std::vector<SelectionTable> tables;
    tables.reserve(count);
    TagRegistry& registry = TagRegistry::Instance();
    for (std::uint32_t t = 0; t < count; ++t) {
        const std::string label = "table " + std::to_string(t);
        std::uint8_t header[TableHeaderSize];
        cursor.Read(header, sizeof header, label);
        SelectionTable table;
        table.defaultResult = LoadU32(header);
        const std::uint16_t entryCount = LoadU16(header + 4);
        // The entries directly follow their header, so the check above, which covers headers
        // alone, is only a lower bound. Three entries need another 36 bytes here.
        cursor.Require(static_cast<std::uint64_t>(entryCount) * EntrySize, "the entries of " + label);
        table.entries.reserve(entryCount);
        for (std::uint16_t e = 0; e < entryCount; ++e) {
            std::uint8_t record[EntrySize];
            cursor.Read(record, sizeof record, "entry " + std::to_string(e) + " of " + label);
            SelectionEntry entry;
            entry.boundKind = record[0];
            entry.comparison = record[1];
            entry.bound = LoadU32(record + 4);
            entry.result = LoadU32(record + 8);
            if (entry.boundKind == 1) {
                entry.boundTag = registry.Find(entry.bound);
                if (entry.boundTag != nullptr) {
                    // A tag that bounds two entries is listed twice, so Bind and Unbind each call
                    // back twice for it and stay balanced.
                    table.boundTags.push_back(entry.boundTag);
                }
            }
            table.entries.push_back(entry);
        }
        tables.push_back(std::move(table));
    }
    // Tables are appended: after a first Read of 3 tables, the next one starts at position 3.
    // Growing the vector can move its elements, so pointers from GetTable must not be kept across
    // a Read.
    m_tables.insert(m_tables.end(), std::make_move_iterator(tables.begin()), std::make_move_iterator(tables.end()));
}

bool SelectionTableSet::Evaluate(std::uint16_t position, const DataModel::DataAbs* changed, const TagValue* value,
                                 bool force, std::uint32_t& result) const
{
    const SelectionTable* table = GetTable(position);
    if (table == nullptr) {
        return false;
    }
    const bool evaluate = force || table->DependsOn(changed) ||
                          (value != nullptr && changed != nullptr && value->GetData() == changed);
    // Without a value, result keeps what the caller put there, even though a forced call or a
    // changed bound tag still answers true.
    if (evaluate && value != nullptr) {
        result = table->Select(value->AsInt64());
    }
    return evaluate;
}

void SelectionTableSet::Bind(std::uint16_t position, const std::function<void(TagValue&)>& bindTag) const
{
    if (const SelectionTable* table = GetTable(position)) {
        for (TagValue* tag : table->boundTags) {
            bindTag(*tag);
        }
    }
}

void SelectionTableSet::Unbind(std::uint16_t position, const std::function<void(TagValue&)>& unbindTag) const
{
    if (const SelectionTable* table = GetTable(position)) {
        for (TagValue* tag : table->boundTags) {
            unbindTag(*tag);
        }
    }
}

std::uint32_t GetProjectImage(std::uint16_t imageNumber) { return RunnerTextsSlot::Get().GetImage(imageNumber, false); }
