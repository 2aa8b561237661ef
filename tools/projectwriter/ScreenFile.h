#pragma once
// A screen file of the project's screen folder: the 88-byte screen header, the screen's text
// lists, its object records (each a 104-byte header and the kind's own record; containers followed
// by the records of their children) and the screen's name. Building the file computes every
// offset and count into the header and each record's length; the fields are named through the
// runtime's layout table (shell/ScreenFileLayout.h).

#include "tools/projectwriter/ByteBuffer.h"
#include "tools/projectwriter/ScreenRecordParts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ProjectWriter {

struct PixelRect {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline constexpr uint32_t kNoTag = 0xFFFFFFFF;

// The fields of an object record's 104-byte header; length, type id and the tag counts are
// written by the record.
struct ObjectHeader {
    uint32_t objectNumber = 0;
    PixelRect rect;
    uint8_t frameStyle = 0;
    uint8_t objectFlags = 0;
    uint8_t itemKind = 0;
    uint8_t commonFlags = 0;
    uint32_t positionXTag = kNoTag, positionYTag = kNoTag, widthTag = kNoTag, heightTag = kNoTag;
    std::array<uint32_t, 4> stateTags{kNoTag, kNoTag, kNoTag, kNoTag};
    std::array<uint32_t, 4> itemTags{kNoTag, kNoTag, kNoTag, kNoTag};
    std::array<uint8_t, 4> slotFlags{};
    std::array<int32_t, 4> stateValues{};
    std::array<uint8_t, 4> stateBytes{};
    uint8_t stateTagCount = 0;
    uint8_t itemTagCount = 0;
};

class ObjectRecord {
public:
    ObjectRecord(uint16_t typeId, PixelRect rect);

    uint16_t TypeId() const { return m_typeId; }
    ObjectHeader& Header() { return m_header; }
    // The kind's own record and whatever follows it (points, item pages), after the header.
    ByteBuffer& Body() { return m_body; }
    const ByteBuffer& Body() const { return m_body; }

    // Records that belong to this container; their count is written into the container's record.
    ObjectRecord& AddChild(ObjectRecord child);
    const std::vector<ObjectRecord>& Children() const { return m_children; }

    // A length field other than the true one (damaged-file cases).
    void OverrideLengthWords(uint32_t words) { m_lengthOverride = words; }

    // This record's bytes followed by its children's, in file order.
    void AppendTo(ByteBuffer& out) const;
    // This record and its children, counted as the screen header counts records.
    uint32_t RecordCount() const;

private:
    uint16_t m_typeId;
    ObjectHeader m_header;
    ByteBuffer m_body;
    std::vector<ObjectRecord> m_children;
    std::optional<uint32_t> m_lengthOverride;
};

// One value of a text list: placeholder n of the text shows definition n.
struct TextValueDefinition {
    uint32_t tagId = 0;
    uint16_t formatIndex = 0;
    uint8_t layoutCode = 0; // bits 0-1
};

struct ScreenTextList {
    uint32_t textId = 0;
    std::vector<TextValueDefinition> values;
};

struct ScreenSettings {
    uint16_t screenSaverMinutes = 0;
    uint16_t touchLockMinutes = 0;
    Colour colour{255, 255, 255, 255};
    bool screenFlag = false;
    PixelRect rect{0, 0, 800, 480};
    uint16_t screenSaverScreenId = 0xFFFF;
    uint8_t kind = 0; // 0 main screen, 1 into a container, 33 help, 34 message screen
    uint16_t settingWordA = 0;
    uint16_t openScript = 0xFFFF;
    uint16_t closeScript = 0xFFFF;
    uint16_t settingWordD = 0;
};

class ScreenFile {
public:
    ScreenSettings& Settings() { return m_settings; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Name() const { return m_name; }
    void AddTextList(ScreenTextList list) { m_textLists.push_back(std::move(list)); }
    ObjectRecord& Add(ObjectRecord record);
    // A record count other than the true one (damaged-file cases).
    void OverrideObjectCount(uint16_t count) { m_countOverride = count; }

    std::vector<uint8_t> Build() const;

private:
    ScreenSettings m_settings;
    std::string m_name;
    std::vector<ScreenTextList> m_textLists;
    std::vector<ObjectRecord> m_records;
    std::optional<uint16_t> m_countOverride;
};

} // namespace ProjectWriter
