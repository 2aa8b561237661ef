#pragma once
// The tag communication records of the project file: per PLC object its name, communication,
// life-time cycle, flags and address (36 bytes), followed for a struct by one 12-byte record per
// member. Also the address string table. Both readers check every read against the file.

#include "tags/SectionSource.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct StructMemberRecord {
    static constexpr std::size_t Size = 12;
    static constexpr std::uint32_t SubstructureBegins = 0xFFFFFFFF;
    static constexpr std::int32_t NoArrayIndex = static_cast<std::int32_t>(0x80000000u);

    std::array<std::uint8_t, Size> bytes{};

    std::uint32_t NameId() const { return LoadU32(&bytes[0]); }
    std::uint8_t Level() const { return bytes[4]; }
    std::uint8_t Flags() const { return bytes[5]; }
    bool StartsArray() const { return (bytes[5] & 0x02) != 0; }
    std::int32_t ArrayIndex() const { return static_cast<std::int32_t>(LoadU32(&bytes[8])); }
    bool HasArrayIndex() const { return ArrayIndex() != NoArrayIndex; }
};

struct TagCommRecord {
    static constexpr std::size_t Size = 36;
    static constexpr std::uint8_t NoCommunication = 255;
    static constexpr std::int32_t NoIndex = static_cast<std::int32_t>(0x80000000u);

    std::array<std::uint8_t, Size> bytes{};
    // Absent when the size field is 36; present (possibly empty) for a struct.
    std::optional<std::vector<StructMemberRecord>> members;

    std::uint32_t RecordSize() const { return LoadU32(&bytes[0]); }
    std::uint16_t Count() const { return LoadU16(&bytes[6]); }
    std::uint32_t NameId() const { return LoadU32(&bytes[8]); }
    std::uint16_t Cycle() const { return LoadU16(&bytes[12]); }
    std::uint8_t Flags() const { return bytes[14]; }
    std::uint8_t CommIndex() const { return bytes[15]; }
    bool HasMembers() const { return members.has_value(); }
    std::size_t MemberCount() const { return members ? members->size() : 0; }

    // Numeric address form.
    std::int16_t First() const { return static_cast<std::int16_t>(LoadU16(&bytes[16])); }
    std::int16_t Second() const { return static_cast<std::int16_t>(LoadU16(&bytes[18])); }
    std::int16_t Third() const { return static_cast<std::int16_t>(LoadU16(&bytes[20])); }
    std::uint16_t Fourth() const { return LoadU16(&bytes[22]); }
    std::uint8_t AddressByte() const { return bytes[24]; }
    std::uint8_t AddressStringIndex() const { return bytes[25]; }
    std::uint32_t AddressNameId() const { return LoadU32(&bytes[28]); }
    // Symbolic address form.
    std::uint32_t SymbolicNameId(int k) const { return LoadU32(&bytes[16 + 4 * k]); }
    std::int32_t SymbolicIndex() const { return static_cast<std::int32_t>(LoadU32(&bytes[32])); }
};

inline constexpr const char* TagCommRecordsSection = "Tag communication records";
inline constexpr const char* AddressStringsSection = "Address strings";

// Reads `count` records at `position`. False when the section does not fit the file or a
// member list runs past its end (the records read before stay in `records`); `problem` then
// says in words what does not fit.
bool ReadTagCommRecords(SectionSource& source, std::uint32_t count, std::uint32_t position,
                        std::vector<TagCommRecord>& records, std::string* problem = nullptr);

using AddressStringTable = std::vector<std::string>;

// The address strings: `count` 32-bit positions at `position`, the zero-terminated strings
// from the first position up to the end of the last. False when a position or a string lies
// outside the file, or the last position lies before the first; `problem` then says which.
bool ReadAddressStringTable(SectionSource& source, std::uint32_t position, std::uint8_t count,
                            AddressStringTable& table, std::string* problem = nullptr);
