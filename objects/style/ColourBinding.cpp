/*
 * Resolves a screen object's colour from a constant, a tag's value or a selection table's choice.
 * A colour record is decoded into a spec, and the binding built from it registers its tags with
 * the owner; the destructor takes back the same registrations, so owner and tables must outlive
 * the binding. OnTagChanged refreshes the table's choice and calls the owner's helper, while Get
 * reads the current result without evaluating a table.
 */
#include "objects/style/ColourBinding.h"

#include "objects/core/ScreenObjectCommon.h"
#include "tags/SelectionTable.h"
#include "tags/TagValue.h"

#include <utility>

// Both numbers are little-endian and byte 1 is skipped: 0x34 in byte 2 and 0x12 in byte 3 give
// table index 0x1234.
ColourSpec ColourSpec::FromBytes(const std::array<uint8_t, 8>& b)
{
    ColourSpec spec;
    spec.kind = b[0];
    spec.tableIndex = static_cast<uint16_t>(b[2] | (b[3] << 8));
    spec.colourOrTag = static_cast<uint32_t>(b[4]) | (static_cast<uint32_t>(b[5]) << 8) |
                       (static_cast<uint32_t>(b[6]) << 16) | (static_cast<uint32_t>(b[7]) << 24);
    return spec;
}

ColourBinding ColourBinding::FromSpec(ScreenObjectCommon* owner, const SelectionTableSet* tables, const ColourSpec& spec)
{
    ColourBinding binding(owner, tables);
    binding.m_constant = spec.kind == 0;
    binding.m_tagIsColour = spec.kind == 1;
    binding.m_tableIndex = spec.tableIndex;
    if (binding.m_constant) {
        binding.m_colour = spec.colourOrTag;
    } else if (owner != nullptr) {
        binding.m_tag = owner->BindTagById(static_cast<int32_t>(spec.colourOrTag));
        if (binding.m_tag != nullptr && binding.m_tableIndex != 0xFFFF && tables != nullptr) {
            tables->Bind(binding.m_tableIndex, [owner](TagValue& tag) { owner->BindTag(&tag); });
        }
    }
    // The forced call gives the table a chance to set m_selected before the first Get; a constant
    // has no tag, so for it the call returns at once.
    binding.OnTagChanged(nullptr, true);
    return binding;
}

ColourBinding ColourBinding::Constant(ScreenObjectCommon* owner, uint32_t colour)
{
    ColourBinding binding(owner, nullptr);
    binding.m_constant = true;
    binding.m_colour = colour;
    binding.OnTagChanged(nullptr, true);
    return binding;
}

// Taking the tag out of the source leaves its destructor nothing to unbind, so the registrations
// are released once.
ColourBinding::ColourBinding(ColourBinding&& other) noexcept
    : m_owner(other.m_owner), m_tables(other.m_tables), m_constant(other.m_constant),
      m_tagIsColour(other.m_tagIsColour), m_colour(other.m_colour), m_selected(other.m_selected),
      m_tableIndex(other.m_tableIndex), m_tag(std::exchange(other.m_tag, nullptr))
{
}

ColourBinding::~ColourBinding()
{
    if (m_tag == nullptr || m_owner == nullptr) {
        return;
    }
    m_owner->UnbindTag(m_tag);
    if (m_tableIndex != 0xFFFF && m_tables != nullptr) {
        ScreenObjectCommon* owner = m_owner;
        m_tables->Unbind(m_tableIndex, [owner](TagValue& tag) { owner->UnbindTag(&tag); });
    }
}

uint32_t ColourBinding::Get() const
{
    if (m_constant) {
        return m_colour;
    }
    if (m_tag == nullptr) {
        return 0;
    }
    if (m_tagIsColour) {
        return m_tag->AsUInt32();
    }
    return m_tableIndex != 0xFFFF ? m_selected : 0;
}

void ColourBinding::OnTagChanged(const DataModel::DataAbs* changed, bool forced)
{
    if (m_tag == nullptr) {
        return;
    }
    // A table that reports a result ends the call here, so the helper runs at most once per
    // change.
    if (m_tableIndex != 0xFFFF && m_tables != nullptr &&
        m_tables->Evaluate(m_tableIndex, changed, m_tag, forced, m_selected)) {
        m_owner->CallHelper();
        return;
    }
    if (m_tagIsColour && m_tag->GetData() == changed) {
        m_owner->CallHelper();
    }
}
