/*
 * Builds a two-state tag around its own bool cell, copies it, writes it as 1 or 0 and hands it to
 * visitors.
 */
#include "tags/BitTagValue.h"

#include "tags/TagValueVisitor.h"

#include <ostream>

BitTagValue::BitTagValue(const BitExtension& extension, std::uint16_t bitOrdinal, bool initial)
    : m_extension(extension), m_bitOrdinal(bitOrdinal), m_data(std::make_unique<DataModel::Data<bool>>(initial))
{
}

std::unique_ptr<TagValue> BitTagValue::Clone() const
{
    auto clone = std::make_unique<BitTagValue>(m_extension, m_bitOrdinal, GetValue());
    // The clone has its own bool cell but points to the same linked tag.
    clone->m_linked = m_linked;
    clone->SetFlag(FlagLocalCopy, true);
    return clone;
}

void BitTagValue::Accept(TagValueVisitor& visitor) { visitor.Visit(*this); }

void BitTagValue::WriteTo(std::ostream& out) const { out << (GetValue() ? "1" : "0"); }
