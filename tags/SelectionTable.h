#pragma once
// Tables that map the value of a tag to a 32-bit result (a colour, an image number): the first
// entry whose comparison holds gives its result, else the table's default. Bounds are constants
// or the values of other tags, read afresh at every evaluation.

#include "tags/SectionSource.h"
#include "tags/TagValue.h"

#include <cstdint>
#include <functional>
#include <vector>

struct SelectionEntry {
    enum Comparison : std::uint8_t { Equal = 0, LessOrEqual = 1, Less = 2, GreaterOrEqual = 3, Greater = 4 };

    std::uint8_t boundKind = 0; // 1: the bound is the value of a tag
    std::uint8_t comparison = Equal;
    std::uint32_t bound = 0;    // the constant, or the tag id
    std::uint32_t result = 0;
    TagValue* boundTag = nullptr;

    // V against the bound, both as signed 64-bit numbers; comparisons 5-255 never match.
    bool Matches(std::int64_t value) const;
};

struct SelectionTable {
    std::uint32_t defaultResult = 0;
    std::vector<SelectionEntry> entries;
    std::vector<TagValue*> boundTags; // the tags entries use as bounds, in entry order

    std::uint32_t Select(std::int64_t value) const;
    // True when one of the entries' bound tags has this data object.
    bool DependsOn(const DataModel::DataAbs* changed) const;
};

class SelectionTableSet {
public:
    static constexpr std::uint16_t NoTable = 0xFFFF;
    static constexpr std::size_t TableHeaderSize = 8;
    static constexpr std::size_t EntrySize = 12;

    // Loads count tables from position. Tags named by entries are looked up in the tag registry
    // (an unknown id leaves the entry without a bound tag). A section that does not fit in the
    // file fails with SectionFormatError before anything is kept.
    void Read(SectionSource& source, std::uint32_t position, std::uint32_t count);

    // Evaluates table position when force is set, when one of its bound tags changed, or when
    // changed is the selecting value's own data object; with a value, result receives the
    // selection. Answers whether the table was evaluated; a position outside the set: false.
    bool Evaluate(std::uint16_t position, const DataModel::DataAbs* changed, const TagValue* value, bool force,
                  std::uint32_t& result) const;

    // Hands every bound tag of the table to bindTag / unbindTag (the screen object registers or
    // removes itself as observer); nothing happens for a position outside the set.
    void Bind(std::uint16_t position, const std::function<void(TagValue&)>& bindTag) const;
    void Unbind(std::uint16_t position, const std::function<void(TagValue&)>& unbindTag) const;

    std::size_t GetCount() const { return m_tables.size(); }
    const SelectionTable* GetTable(std::uint16_t position) const
    {
        return position < m_tables.size() ? &m_tables[position] : nullptr;
    }

private:
    std::vector<SelectionTable> m_tables;
};

// The GUI runner's kit image of a project image number (not requested).
std::uint32_t GetProjectImage(std::uint16_t imageNumber);
