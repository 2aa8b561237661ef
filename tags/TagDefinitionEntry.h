#pragma once
// One tag definition as the set-up of tags and communications uses it: the record as it stands
// in the project file, the tag id and the value the definition made.

#include "platform/lq/DataModelData.h"

#include <array>
#include <cstdint>

class TagValue;

struct TagDefinitionEntry {
    static constexpr std::uint32_t NoTag = 0xFFFFFFFF;

    std::array<std::uint8_t, 20> definition{}; // the 20-byte definition record
    std::uint32_t tagId = NoTag;
    TagValue* value = nullptr;                // borrowed: the tag registry owns it
    DataModel::DataAbs* data = nullptr;       // the value's data object, borrowed
    std::array<bool, 3> systemFunction{};     // the system value with function id 240, 241, 242

    std::uint8_t GetType() const { return definition[4]; }
    std::uint8_t GetAttributes() const { return definition[5]; }
    std::uint32_t GetCommRecordIndex() const
    {
        return static_cast<std::uint32_t>(definition[8]) | (static_cast<std::uint32_t>(definition[9]) << 8) |
               (static_cast<std::uint32_t>(definition[10]) << 16) | (static_cast<std::uint32_t>(definition[11]) << 24);
    }
    std::uint32_t GetElementIndex() const
    {
        return static_cast<std::uint32_t>(definition[12]) | (static_cast<std::uint32_t>(definition[13]) << 8) |
               (static_cast<std::uint32_t>(definition[14]) << 16) | (static_cast<std::uint32_t>(definition[15]) << 24);
    }
};
