#pragma once
// The project-file sections of the tags-and-communications subsystem: the tag communication
// records (a PLC address per object, a member list per struct), the address string table and
// the gateway pair list, with the header slots they belong to; and "comm.ini".

#include "tools/projectwriter/Section.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ProjectWriter {

namespace CommunicationSlot {
// Number of communications: one byte (ProjectFile::Header().PutU8).
inline constexpr uint32_t CommunicationCountOffset = Layout::ProjectCommunicationCount.offset;
inline constexpr uint32_t CanCommunicationOffset = Layout::ProjectByteJ.offset;
inline constexpr SectionSlot TagDefinitions = Slot::TagDefinitions;
inline constexpr SectionSlot TagCommRecords = Slot::TagCommRecords;
inline constexpr SectionSlot GatewayPairs = Slot::GatewayPairs;
inline constexpr SectionSlot AddressStrings = Slot::TagReaderSection;
} // namespace CommunicationSlot

// A PLC address in its numeric form (first .. fourth value, address byte, string index, name id).
struct NumericAddress {
    int16_t first = 0;
    int16_t second = 0;
    int16_t third = -1;
    uint16_t fourth = 0;
    uint8_t addressByte = 0;
    uint8_t stringIndex = 0;
    uint32_t nameId = 0xFFFFFFFF;
};

// A symbolic address: four name ids and an index (0x80000000 = none).
struct SymbolicAddress {
    uint32_t nameIds[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int32_t index = static_cast<int32_t>(0x80000000u);
};

struct StructMember {
    uint32_t nameId = 0xFFFFFFFF; // 0xFFFFFFFF begins a substructure
    uint8_t level = 1;
    bool startsArray = false;
    int32_t arrayIndex = static_cast<int32_t>(0x80000000u);
};

// Flags byte of a record: bit 0 read at start-up; bits 0-3 also give the access mode (bit 2
// cyclic read, bit 3 write, bit 0 or 1 read).
namespace CommFlag {
inline constexpr uint8_t ReadAtStartup = 0x01;
inline constexpr uint8_t Read = 0x02;
inline constexpr uint8_t Cyclic = 0x04;
inline constexpr uint8_t Write = 0x08;
inline constexpr uint8_t ReadWrite = Read | Cyclic | Write;
} // namespace CommFlag

class TagCommRecordSection : public Section {
public:
    // Each returns the record's index (what a tag definition's commRecordIndex names).
    uint32_t AddSimple(uint8_t commIndex, const NumericAddress& address, uint8_t flags = CommFlag::ReadWrite,
                       uint16_t cycle = 0, uint32_t nameId = 0xFFFFFFFF);
    uint32_t AddSymbolic(uint8_t commIndex, const SymbolicAddress& address, uint8_t flags = CommFlag::ReadWrite,
                         uint16_t cycle = 0, uint32_t nameId = 0xFFFFFFFF, uint16_t count = 0);
    uint32_t AddArray(uint8_t commIndex, const NumericAddress& address, uint16_t count,
                      uint8_t flags = CommFlag::ReadWrite, uint16_t cycle = 0, uint32_t nameId = 0xFFFFFFFF);
    uint32_t AddStruct(uint8_t commIndex, const NumericAddress& address, const std::vector<StructMember>& members,
                       uint8_t flags = CommFlag::ReadWrite, uint16_t cycle = 0, uint32_t nameId = 0xFFFFFFFF);
    // A record with any size and count fields (malformed cases).
    uint32_t AddRaw(const std::vector<uint8_t>& bytes);

    uint32_t Count() const override { return m_count; }
    std::vector<uint8_t> Bytes(uint32_t) const override { return m_bytes; }

private:
    uint32_t Begin(uint32_t size, uint16_t count, uint32_t nameId, uint16_t cycle, uint8_t flags, uint8_t commIndex);

    std::vector<uint8_t> m_bytes;
    uint32_t m_count = 0;
};

class AddressStringSection : public Section {
public:
    uint8_t Add(const std::string& text);
    uint32_t Count() const override { return static_cast<uint32_t>(m_texts.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    std::vector<std::string> m_texts;
};

class GatewayPairSection : public Section {
public:
    void Add(uint32_t masterTagId, uint32_t slaveTagId) { m_pairs.emplace_back(masterTagId, slaveTagId); }
    uint32_t Count() const override { return static_cast<uint32_t>(m_pairs.size()); }
    std::vector<uint8_t> Bytes(uint32_t) const override;

private:
    std::vector<std::pair<uint32_t, uint32_t>> m_pairs;
};

// "comm.ini": one section per communication index, keys in the order they were set.
class CommIniWriter {
public:
    CommIniWriter& Set(unsigned commIndex, const std::string& key, const std::string& value);
    CommIniWriter& Sim(unsigned commIndex, const std::string& name, const std::string& areas = "M:4096");
    CommIniWriter& ModbusTcp(unsigned commIndex, const std::string& name, const std::string& host, unsigned port);
    std::string Text() const;

private:
    std::map<unsigned, std::vector<std::pair<std::string, std::string>>> m_sections;
};

} // namespace ProjectWriter
