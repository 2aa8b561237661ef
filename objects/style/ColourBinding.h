#pragma once
// A colour that is a constant, the value of a tag, or chosen by a selection table from a tag.
// The 8-byte colour record: kind (0 constant, 1 the tag's value, other: a selection
// table), a spare byte, the table index (0xFFFF none) and the colour or the tag id.

#include <array>
#include <cstdint>

class ScreenObjectCommon;
class SelectionTableSet;
class TagValue;
namespace DataModel {
class DataAbs;
}

struct ColourSpec {
    uint8_t kind = 0;
    uint16_t tableIndex = 0xFFFF;
    uint32_t colourOrTag = 0;

    static ColourSpec FromBytes(const std::array<uint8_t, 8>& bytes);
};

class ColourBinding {
public:
    // The tables are borrowed and may be null (no table ever evaluates).
    static ColourBinding FromSpec(ScreenObjectCommon* owner, const SelectionTableSet* tables, const ColourSpec& spec);
    static ColourBinding Constant(ScreenObjectCommon* owner, uint32_t colour);
    ColourBinding(ColourBinding&& other) noexcept;
    ColourBinding(const ColourBinding&) = delete;
    ColourBinding& operator=(const ColourBinding&) = delete;
    ColourBinding& operator=(ColourBinding&&) = delete;
    virtual ~ColourBinding();

    uint32_t Get() const;
    void OnTagChanged(const DataModel::DataAbs* changed, bool forced);
    TagValue* GetTag() const { return m_tag; }

private:
    ColourBinding(ScreenObjectCommon* owner, const SelectionTableSet* tables) : m_owner(owner), m_tables(tables) {}

    ScreenObjectCommon* m_owner;
    const SelectionTableSet* m_tables;
    bool m_constant = false;
    bool m_tagIsColour = false;
    uint32_t m_colour = 0xFF000000;
    uint32_t m_selected = 0xFF000000;
    uint16_t m_tableIndex = 0xFFFF;
    TagValue* m_tag = nullptr;
};
