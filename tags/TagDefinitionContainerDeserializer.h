#pragma once
// Reads the project's tag definition container: one value per definition, stored in the tag
// registry under its position in the container (the tag id), with its limits applied once all
// definitions have been read.
//
// Every read is checked and the container's size is checked against the file before anything
// is created. A truncated or inconsistent container, an unknown type byte, encoding 15, a
// non-zero duration word, an unknown system value or a limit naming a tag that does not exist
// fails with a SectionFormatError ("Tag definitions: definition 3 ...") that ends the project
// reading; values created before stay in the registry, where the tear-down finds them.

#include "tags/TagDefinitionEntry.h"
#include "tags/TagDefinitionReadContext.h"

#include <cstdint>
#include <vector>

namespace TagDefinitionType {
enum : std::uint8_t {
    Bool = 0x00,
    Bit = 0x01,
    UInt8 = 0x02,
    Int8 = 0x03,
    UInt16 = 0x04,
    Int16 = 0x05,
    UInt32 = 0x06,
    Int32 = 0x07,
    UInt64 = 0x08,
    Int64 = 0x09,
    Float = 0x0A,
    Double = 0x0B,
    String = 0x0C,
    Duration = 0x0D,
    SystemBool = 0x20,
    SystemUInt32 = 0x21,
    SystemText = 0x22,
    SystemFunction = 0x23,
    LocalBool = 0x32,
    LocalUInt8 = 0x33,
    LocalInt8 = 0x34,
    LocalUInt16 = 0x35,
    LocalInt16 = 0x36,
    LocalUInt32 = 0x37,
    LocalInt32 = 0x38,
    LocalFloat = 0x39,
    LocalString = 0x3A,
    LocalInt64 = 0x3B,
    LocalUInt64 = 0x3C,
    LocalInt64Alt = 0x3D,
    LocalDouble = 0x3E,
};
// The bytes of extra data that follow the 20-byte record; -1 for a type byte that is not valid.
int ExtraDataSize(std::uint8_t type);
} // namespace TagDefinitionType

class TagDefinitionContainerDeserializer {
public:
    static constexpr std::size_t RecordSize = 20;

    static void DeserializeAll(TagDefinitionReadContext& context, std::vector<TagDefinitionEntry>& entries);
};
