/*
 * Serialises PLC addresses, address strings and gateway pairs into project-file section bytes, and
 * builds the text of an ini file with one section per communication index. The record builders
 * share one growing byte vector and a counter: Begin appends a 36-byte header whose address area,
 * bytes 16 to 35, is still zero, and its caller then fills that area in place. The string and pair
 * sections keep their entries as given and lay them out when Bytes is called. Record and string
 * indices follow insertion order, so additions must be made in the order in which they are to be
 * numbered.
 */
#include "tools/projectwriter/CommunicationWriter.h"

#include "tools/projectwriter/ByteBuffer.h"

#include <stdexcept>

namespace ProjectWriter {

namespace {

// Writes at the offsets of a whole 36-byte record, so callers can copy bytes 16 to 35 straight
// across. Signed values keep their bit pattern: the default third value of -1 is stored as 0xFFFF.
// Bytes 26, 27 and 32 to 35 are not written.
void PutAddress(ByteBuffer& record, const NumericAddress& address)
{
    record.PutU16(16, static_cast<uint16_t>(address.first));
    record.PutU16(18, static_cast<uint16_t>(address.second));
    record.PutU16(20, static_cast<uint16_t>(address.third));
    record.PutU16(22, address.fourth);
    record.PutU8(24, address.addressByte);
    record.PutU8(25, address.stringIndex);
    record.PutU32(28, address.nameId);
}

} // namespace

// Appends just the 36 fixed bytes; size is only recorded, so a caller that announces more must
// append the rest before another record is added. The index returned is the count before this
// record, so the first one gets 0.
uint32_t TagCommRecordSection::Begin(uint32_t size, uint16_t count, uint32_t nameId, uint16_t cycle, uint8_t flags,
                                     uint8_t commIndex)
{
    ByteBuffer record(36);
    record.PutU32(0, size);
    record.PutU16(6, count);
    record.PutU32(8, nameId);
    record.PutU16(12, cycle);
    record.PutU8(14, flags);
    record.PutU8(15, commIndex);
    m_bytes.insert(m_bytes.end(), record.Bytes().begin(), record.Bytes().end());
    return m_count++;
}

uint32_t TagCommRecordSection::AddSimple(uint8_t commIndex, const NumericAddress& address, uint8_t flags, uint16_t cycle,
                                         uint32_t nameId)
{
    return AddArray(commIndex, address, 0, flags, cycle, nameId);
}

uint32_t TagCommRecordSection::AddArray(uint8_t commIndex, const NumericAddress& address, uint16_t count, uint8_t flags,
                                        uint16_t cycle, uint32_t nameId)
{
    // The start has to be taken before Begin grows the vector. It is kept as an offset because the
    // insert may reallocate and invalidate an iterator.
    const std::size_t at = m_bytes.size();
    const uint32_t index = Begin(36, count, nameId, cycle, flags, commIndex);
    ByteBuffer record(36);
    PutAddress(record, address);
    std::copy(record.Bytes().begin() + 16, record.Bytes().end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at + 16));
    return index;
}

uint32_t TagCommRecordSection::AddSymbolic(uint8_t commIndex, const SymbolicAddress& address, uint8_t flags,
                                           uint16_t cycle, uint32_t nameId, uint16_t count)
{
    const std::size_t at = m_bytes.size();
    const uint32_t index = Begin(36, count, nameId, cycle, flags, commIndex);
    ByteBuffer record(36);
    for (int k = 0; k < 4; ++k) {
        // The ids land at 16, 20, 24 and 28 and the index at 32, which fills the address area to
        // its end.
        record.PutU32(16 + 4 * static_cast<std::size_t>(k), address.nameIds[k]);
    }
    record.PutU32(32, static_cast<uint32_t>(address.index));
    std::copy(record.Bytes().begin() + 16, record.Bytes().end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at + 16));
    return index;
}

uint32_t TagCommRecordSection::AddStruct(uint8_t commIndex, const NumericAddress& address,
                                         const std::vector<StructMember>& members, uint8_t flags, uint16_t cycle,
                                         uint32_t nameId)
{
    // The count field has 16 bits; a longer list would wrap and no longer match the members that
    // follow.
    if (members.size() > 0xFFFF) {
        throw std::length_error("a struct has at most 65535 members");
    }
    const std::size_t at = m_bytes.size();
    // The size already covers the members appended below: three members give 36 + 12 * 3 = 72
    // bytes and a count of 3.
    const uint32_t index = Begin(36 + 12 * static_cast<uint32_t>(members.size()),
                                 static_cast<uint16_t>(members.size()), nameId, cycle, flags, commIndex);
    ByteBuffer record(36);
    PutAddress(record, address);
    std::copy(record.Bytes().begin() + 16, record.Bytes().end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at + 16));
    for (const StructMember& member : members) {
        ByteBuffer bytes(12);
        bytes.PutU32(0, member.nameId);
        bytes.PutU8(4, member.level);
        bytes.PutU8(5, member.startsArray ? 0x02 : 0x00);
        bytes.PutU32(8, static_cast<uint32_t>(member.arrayIndex));
        m_bytes.insert(m_bytes.end(), bytes.Bytes().begin(), bytes.Bytes().end());
    }
    return index;
}

// The bytes count as one record whatever their length, so even an empty vector uses up an index.
uint32_t TagCommRecordSection::AddRaw(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return m_count++;
}

uint8_t AddressStringSection::Add(const std::string& text)
{
    // Indices are returned in one byte and run from 0 to 254. Equal texts are not merged; each
    // call takes a new index.
    if (m_texts.size() >= 255) {
        throw std::length_error("at most 255 address strings");
    }
    m_texts.push_back(text);
    return static_cast<uint8_t>(m_texts.size() - 1);
}

std::vector<uint8_t> AddressStringSection::Bytes(uint32_t position) const
{
    ByteBuffer out;
    // The offsets are absolute, counted from the section's position, and the first text starts
    // right behind the offset table. With position 100 and the texts "ab" and "c" the table holds
    // 108 and 111, the extra byte per text being its terminating zero.
    uint32_t at = position + 4 * static_cast<uint32_t>(m_texts.size());
    for (const std::string& text : m_texts) {
        out.AppendU32(at);
        at += static_cast<uint32_t>(text.size()) + 1;
    }
    for (const std::string& text : m_texts) {
        out.Append(text);
        out.AppendU8(0);
    }
    return out.Take();
}

std::vector<uint8_t> GatewayPairSection::Bytes(uint32_t) const
{
    ByteBuffer out;
    out.AppendU32(static_cast<uint32_t>(m_pairs.size()));
    for (const auto& [master, slave] : m_pairs) {
        out.AppendU32(master);
        out.AppendU32(slave);
    }
    return out.Take();
}

CommIniWriter& CommIniWriter::Set(unsigned commIndex, const std::string& key, const std::string& value)
{
    // Indexing creates the section on first use. Setting a key again replaces its value but keeps
    // its original place in the output.
    auto& section = m_sections[commIndex];
    for (auto& entry : section) {
        if (entry.first == key) {
            entry.second = value;
            return *this;
        }
    }
    section.emplace_back(key, value);
    return *this;
}

CommIniWriter& CommIniWriter::Sim(unsigned commIndex, const std::string& name, const std::string& areas)
{
    return Set(commIndex, "Driver", "sim").Set(commIndex, "Name", name).Set(commIndex, "Areas", areas);
}

CommIniWriter& CommIniWriter::ModbusTcp(unsigned commIndex, const std::string& name, const std::string& host,
                                        unsigned port)
{
    return Set(commIndex, "Driver", "modbus-tcp")
        .Set(commIndex, "Name", name)
        .Set(commIndex, "Host", host)
        .Set(commIndex, "Port", std::to_string(port));
}

std::string CommIniWriter::Text() const
{
    std::string text;
    for (const auto& [index, entries] : m_sections) {
        // The map yields the sections in ascending index order, and a blank line separates each
        // from the one before it.
        text += (text.empty() ? "" : "\n") + std::string("[Comm") + std::to_string(index) + "]\n";
        for (const auto& [key, value] : entries) {
            text += key + "=" + value + "\n";
        }
    }
    return text;
}

} // namespace ProjectWriter
