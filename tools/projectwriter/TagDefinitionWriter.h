#pragma once
// Builds the bytes of a tag definition container: per definition the 20-byte record and the
// type's extra data, little-endian, exactly as the runtime reads them. It is a Section: the
// project file places it and writes its count and position into the header
// (ProjectFile::SetSection with the tag definitions' slot).

#include "tools/projectwriter/Section.h"

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ProjectWriter {

// The fields of the 20-byte definition record besides the type byte.
struct TagDefinitionRecord {
    std::uint32_t word0 = 0;
    std::uint8_t attributes = 0x02; // bit 0 array element, bit 1 log changes, bit 2 a further flag
    std::uint16_t index = 0;
    std::uint32_t commRecordIndex = 0xFFFFFFFF; // no communication
    std::uint32_t elementIndex = 0;
    std::uint32_t nameNode = 0xFFFFFFFF;
};

// One limit of a numeric definition: a constant of the value's type or a tag id.
template <class T>
struct LimitSpec {
    bool isTag = false;
    std::uint32_t tagId = 0;
    T constant{};

    static LimitSpec Constant(T value) { return LimitSpec{false, 0, value}; }
    static LimitSpec Tag(std::uint32_t id) { return LimitSpec{true, id, T{}}; }
};

template <class T>
struct NumericDefinition {
    T initial{};
    bool useDefaults = true; // the type's default limits; the four limits below are then ignored
    LimitSpec<T> maximum;
    LimitSpec<T> high;
    LimitSpec<T> low;
    LimitSpec<T> minimum;
};

struct BitDefinition {
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;
    std::uint32_t word3 = 0;
    std::uint32_t linkedTagId = 0xFFFFFFFF;
    std::uint8_t flags = 0; // bits 0-3: extension flags 0-3
    std::uint8_t byte = 0;
};

// A bit alarm: the 20-byte extension of a bit tag as the alarms read it.
struct AlarmDefinition {
    std::uint32_t textId = 0;
    std::uint32_t number = 0;
    std::uint32_t linkedTagId = 0xFFFFFFFF;
    bool logged = false;
    bool acknowledgement = false;
    bool persistent = false;
    bool valueFormatted = false;
    std::uint8_t severity = 0; // 0 error, 1 warning, 2 message

    BitDefinition ToBit() const
    {
        BitDefinition bit;
        bit.word1 = textId;
        bit.word3 = number;
        bit.linkedTagId = linkedTagId;
        bit.flags = static_cast<std::uint8_t>((logged ? 1 : 0) | (acknowledgement ? 2 : 0) | (persistent ? 4 : 0) |
                                              (valueFormatted ? 8 : 0));
        bit.byte = severity;
        return bit;
    }
};

struct StringDefinition {
    std::uint8_t encoding = 0;       // 0-14
    std::uint8_t layoutSelector = 0; // 0 zero-terminated, 1 length byte, 2 length word, 3 fixed
    std::uint16_t maxLength = 255;
    std::uint32_t textId = 0xFFFFFFFF; // the initial text's id in the name table
    bool local = false;                // type 0x3A
};

class TagDefinitionWriter : public Section {
public:
    TagDefinitionWriter& AddBool(bool initial, const TagDefinitionRecord& record = {});
    TagDefinitionWriter& AddBit(const BitDefinition& bit, const TagDefinitionRecord& record = {});
    template <class T>
    TagDefinitionWriter& AddNumeric(const NumericDefinition<T>& numeric, const TagDefinitionRecord& record = {});
    TagDefinitionWriter& AddString(const StringDefinition& text, const TagDefinitionRecord& record = {});
    TagDefinitionWriter& AddDuration(const TagDefinitionRecord& record = {});
    // type 0x20 bool, 0x21 unsigned 32-bit, 0x22 text, 0x23 function.
    TagDefinitionWriter& AddSystemValue(std::uint8_t type, std::uint8_t id, const TagDefinitionRecord& record = {});
    // type 0x32-0x3E except 0x3A: a local value with initial value 0 and no extra data.
    TagDefinitionWriter& AddLocal(std::uint8_t type, const TagDefinitionRecord& record = {});
    // Any type byte with the given extra data as it stands (for malformed containers).
    TagDefinitionWriter& AddRaw(std::uint8_t type, const std::vector<std::uint8_t>& extra, const TagDefinitionRecord& record = {});

    std::uint32_t GetCount() const { return m_count; }
    const std::vector<std::uint8_t>& GetBytes() const { return m_bytes; }
    std::uint32_t Count() const override { return m_count; }
    std::vector<std::uint8_t> Bytes(std::uint32_t) const override { return m_bytes; }

    // The type byte of a numeric definition of T.
    template <class T>
    static constexpr std::uint8_t NumericType();

private:
    void AppendRecord(std::uint8_t type, const TagDefinitionRecord& record);
    void AppendU8(std::uint8_t value) { m_bytes.push_back(value); }
    void AppendU16(std::uint16_t value);
    void AppendU32(std::uint32_t value);
    void AppendU64(std::uint64_t value);

    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_count = 0;
};

template <class T>
constexpr std::uint8_t TagDefinitionWriter::NumericType()
{
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        return 0x02;
    } else if constexpr (std::is_same_v<T, std::int8_t>) {
        return 0x03;
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return 0x04;
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return 0x05;
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return 0x06;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return 0x07;
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return 0x08;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return 0x09;
    } else if constexpr (std::is_same_v<T, float>) {
        return 0x0A;
    } else {
        static_assert(std::is_same_v<T, double>);
        return 0x0B;
    }
}

template <class T>
TagDefinitionWriter& TagDefinitionWriter::AddNumeric(const NumericDefinition<T>& numeric, const TagDefinitionRecord& record)
{
    constexpr bool wide = sizeof(T) == 8;
    auto bitsOf = [](T value) -> std::uint64_t {
        if constexpr (std::is_same_v<T, float>) {
            return std::bit_cast<std::uint32_t>(value);
        } else if constexpr (std::is_same_v<T, double>) {
            return std::bit_cast<std::uint64_t>(value);
        } else {
            return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
        }
    };
    auto wordOf = [&](const LimitSpec<T>& limit) -> std::uint64_t { return limit.isTag ? limit.tagId : bitsOf(limit.constant); };
    std::uint8_t flags = numeric.useDefaults ? 0x01 : 0x00;
    flags |= numeric.maximum.isTag ? 0x10 : 0;
    flags |= numeric.high.isTag ? 0x08 : 0;
    flags |= numeric.low.isTag ? 0x04 : 0;
    flags |= numeric.minimum.isTag ? 0x02 : 0;

    AppendRecord(NumericType<T>(), record);
    AppendU8(flags);
    AppendU8(0);
    AppendU16(0);
    const std::array<std::uint64_t, 5> words = {wordOf(numeric.maximum), wordOf(numeric.high), bitsOf(numeric.initial),
                                                wordOf(numeric.low), wordOf(numeric.minimum)};
    for (const std::uint64_t word : words) {
        if (wide) {
            AppendU64(word);
        } else {
            AppendU32(static_cast<std::uint32_t>(word));
        }
    }
    return *this;
}

} // namespace ProjectWriter
