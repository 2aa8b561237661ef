#pragma once
// The two fixed headers of a screen file, decoded: the 88-byte screen header and the 104-byte
// header of each object record. Both keep their raw bytes too, so that an object reader can take
// the part it binds its tags from as it stands in the file.

#include "project/RecordParts.h"

#include <array>
#include <cstdint>

struct ScreenFileHeader {
    std::array<std::uint8_t, 88> raw{};

    std::uint16_t screenSaverMinutes = 0;
    std::uint16_t touchLockMinutes = 0;
    Rgba colour;
    bool screenFlag = false;
    RecordRect rect;
    std::uint16_t screenSaverScreenId = 0;
    std::uint8_t kind = 0;
    std::uint16_t settingWordA = 0;
    std::uint16_t openScript = 0xFFFF;
    std::uint16_t closeScript = 0xFFFF;
    std::uint16_t settingWordD = 0;
    std::uint32_t textListsOffset = 0;
    std::uint16_t textListCount = 0;
    std::uint16_t objectCount = 0;
    std::uint32_t objectsOffset = 0;
    std::uint32_t nameOffset = 0;
    std::uint16_t nameLength = 0;

    // The times the screen container keeps, in milliseconds.
    std::uint32_t ScreenSaverMs() const { return screenSaverMinutes * 60000u; }
    std::uint32_t TouchLockMs() const { return touchLockMinutes * 60000u; }

    static ScreenFileHeader Decode(const std::uint8_t (&bytes)[88]);
};

struct ObjectRecordHeader {
    static constexpr std::uint32_t kNoTag = 0xFFFFFFFF;

    std::array<std::uint8_t, 104> raw{};

    std::uint32_t lengthWords = 0;
    std::uint32_t objectNumber = 0;
    std::uint16_t typeId = 0;
    RecordRect rect;
    std::uint8_t frameStyle = 0;
    std::uint8_t objectFlags = 0;
    std::uint8_t itemKind = 0;
    std::uint8_t commonFlags = 0;
    std::uint32_t positionXTag = kNoTag;
    std::uint32_t positionYTag = kNoTag;
    std::uint32_t widthTag = kNoTag;
    std::uint32_t heightTag = kNoTag;
    std::array<std::uint32_t, 4> stateTags{kNoTag, kNoTag, kNoTag, kNoTag};
    std::array<std::uint32_t, 4> itemTags{kNoTag, kNoTag, kNoTag, kNoTag};
    std::array<std::uint8_t, 4> slotFlags{};
    std::array<std::int32_t, 4> stateValues{};
    std::array<std::uint8_t, 4> stateBytes{};
    std::uint8_t stateTagCount = 0;
    std::uint8_t itemTagCount = 0;

    bool KeepsExtraImage() const { return (objectFlags & 0x20) != 0; }
    bool ClickableFlag() const { return (objectFlags & 0x40) != 0; }
    bool PressAndRelease() const { return (objectFlags & 0x80) != 0; }
    bool CommonFlag() const { return (commonFlags & 0x01) != 0; }
    bool TextItemFlag() const { return (commonFlags & 0x02) != 0; }
    // Bytes 28 to 101, the part the object's common part binds its tags from.
    const std::uint8_t* ItemTable() const { return raw.data() + 28; }
    // Byte count from this record's start to the next record's.
    std::uint64_t LengthBytes() const { return 2ull * lengthWords; }

    static ObjectRecordHeader Decode(const std::uint8_t (&bytes)[104]);
};
