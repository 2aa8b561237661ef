#pragma once
// The project-model sections of the project file: screen names, keyboards, help entries, image
// sequences, tag display formats, display formats and their groups, the special-function
// permissions, the parameter definitions and the user-management settings, each in the
// runtime's record layout.

#include "tools/projectwriter/Section.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ProjectWriter {

// 16-byte records (id, text position, length with terminator, prefetch count and offset),
// followed by the zero-terminated names.
class ScreenNameSection : public Section {
public:
    struct Entry {
        uint32_t id;
        std::string name;
        int16_t prefetchCount = 0;
        int32_t prefetchOffset = 0;
    };
    void Add(Entry entry) { m_entries.push_back(std::move(entry)); }
    uint32_t Count() const override { return static_cast<uint32_t>(m_entries.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    std::vector<Entry> m_entries;
};

// Fixed-size records that do not refer to other bytes of the file.
class RecordSection : public Section {
public:
    explicit RecordSection(uint32_t recordSize) : m_recordSize(recordSize) {}
    uint32_t Count() const override { return m_count; }
    std::vector<uint8_t> Bytes(uint32_t) const override { return m_bytes; }

protected:
    // A new zeroed record to fill, at its offset in the section.
    std::size_t NewRecord();
    std::vector<uint8_t> m_bytes;

private:
    uint32_t m_recordSize;
    uint32_t m_count = 0;
};

// Keyboard records (screen id, option record index) and option records (option bits, placement).
class KeyboardSection : public RecordSection {
public:
    KeyboardSection() : RecordSection(4) {}
    void AddKeyboard(uint16_t screenId, uint16_t optionIndex);
};
class KeyboardOptionSection : public RecordSection {
public:
    KeyboardOptionSection() : RecordSection(4) {}
    void AddOptions(uint8_t optionBits, uint8_t placement);
};

// 44-byte help records.
class HelpSection : public RecordSection {
public:
    struct Entry {
        uint32_t firstTextId = 0;
        uint32_t secondTextId = 0;
        uint16_t videoId = 0xFFFF;
        uint16_t helpScreenId = 0xFFFF;
        uint16_t pictureId = 0;
        uint16_t referenceWidth = 0;
        uint16_t referenceHeight = 0;
        uint32_t pictureColour = 0;
        uint8_t pictureMode = 0;
        uint8_t markerFlag = 0;
        uint8_t markerShape = 0;
        uint8_t markerLineWidth = 0;
        uint32_t markerColour = 0;
        uint16_t marker[4] = {0, 0, 0, 0};
    };
    HelpSection() : RecordSection(44) {}
    void Add(const Entry& entry);
};

// Variable records: base image index, frame count, one word per frame.
class ImageSequenceSection : public Section {
public:
    void Add(uint32_t baseImage, std::vector<uint32_t> frames) { m_records.emplace_back(baseImage, std::move(frames)); }
    uint32_t Count() const override { return static_cast<uint32_t>(m_records.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> m_records;
};

// 8-byte records: tag id, display format index, number format kind.
class TagDisplayFormatSection : public RecordSection {
public:
    TagDisplayFormatSection() : RecordSection(8) {}
    void Add(uint32_t tagId, uint16_t formatIndex, uint8_t numberFormatKind);
};

// 28-byte display format records.
class DisplayFormatSection : public RecordSection {
public:
    struct Format {
        uint8_t scalingKind = 0;
        uint8_t width = 0;
        uint8_t decimals = 0;
        uint8_t flags = 0;
        uint32_t multiplier = 1;
        uint32_t divisor = 1;
        int32_t offset = 0;
        uint32_t unitTextId = 0;
        uint32_t firstWord = 0;
        int16_t secondWord = 0;
    };
    DisplayFormatSection() : RecordSection(28) {}
    void Add(const Format& format);
};

// Format groups: an 8-byte entry whose byte 6 counts the 16-bit format indexes that follow.
class FormatGroupSection : public Section {
public:
    void Add(std::vector<uint16_t> formats) { m_groups.push_back(std::move(formats)); }
    uint32_t Count() const override { return static_cast<uint32_t>(m_groups.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    std::vector<std::vector<uint16_t>> m_groups;
};

// 4-byte records: special-function id, operator mode mask.
class PermissionSection : public RecordSection {
public:
    PermissionSection() : RecordSection(4) {}
    void Add(uint16_t functionId, uint16_t modeMask);
};

// 60-byte parameter definitions: the value's tag, keyboard, number and display format, the
// parameter's id, key, description and picture, and up to four lock and four hide conditions.
class ParameterDefinitionSection : public RecordSection {
public:
    struct Condition {
        uint32_t tagId = 0;
        bool triggerState = true;
    };
    struct Definition {
        uint16_t keyboardNumber = 0;
        uint8_t numberFormatKind = 0;
        uint32_t valueTagId = 0;
        std::vector<Condition> lockConditions;
        std::vector<Condition> hideConditions;
        uint16_t formatIndex = 0xFFFF;
        uint32_t parameterId = 0;
        uint32_t descriptionTextId = 0xFFFF;
        uint16_t parameterKey = 0;
        uint16_t pictureNumber = 0;
    };
    ParameterDefinitionSection() : RecordSection(60) {}
    // More than four conditions of a kind throws; `lockCount`/`hideCount` write other counts
    // than the lists' sizes (for damaged records).
    void Add(const Definition& definition, std::optional<uint8_t> lockCount = std::nullopt,
             std::optional<uint8_t> hideCount = std::nullopt);
};

// The 28-byte user-management settings record (a single record; the header keeps only its
// position).
class UserSettingsSection : public RecordSection {
public:
    struct Settings {
        uint16_t settingsWord = 0;
        uint16_t logoutScreenId = 0xFFFF;
        int32_t currentUserTagId = -1;
        int32_t currentGroupTagId = -1;
        uint8_t optionBits = 0;
        uint16_t passwordKeyboard = 0;
        uint16_t userNameKeyboard = 0;
        uint16_t changePasswordKeyboard = 0;
        uint16_t minimumPasswordLength = 0;
        uint8_t settingsByte = 0;
        uint32_t noGroupValue = 0;
    };
    explicit UserSettingsSection(const Settings& settings);
};

// The user groups: an 8-byte lead, the group-state tag ids, then per group its 32-byte record,
// its administration row and its group-state bits (the header keeps only the position).
class UserGroupSection : public Section {
public:
    struct Setting {
        uint8_t flags = 0; // bit 0 present, bit 1 a tag id
        uint32_t value = 0;
    };
    struct Group {
        uint16_t number = 0;
        uint16_t id = 0;
        uint32_t nameId = 0;
        Setting settings[4];
        uint8_t rightMask = 0;
        std::vector<bool> administers; // one per group
        std::vector<bool> stateBits;   // one per state tag, as they apply
    };
    void SetStateTags(std::vector<int32_t> tagIds) { m_stateTags = std::move(tagIds); }
    // Stored inverted (flag bit 0 clear) unless set; the reader must give the same bits.
    void SetStoredAsTheyApply(bool asTheyApply) { m_asTheyApply = asTheyApply; }
    void Add(Group group) { m_groups.push_back(std::move(group)); }
    uint32_t Count() const override { return static_cast<uint32_t>(m_groups.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    std::vector<int32_t> m_stateTags;
    bool m_asTheyApply = true;
    std::vector<Group> m_groups;
};

// The users' dynamic-password tags: a 16-bit count, two zero bytes, then pairs of user id and
// tag id (the header keeps only the list's position).
class DynamicPasswordSection : public Section {
public:
    void Add(int32_t userId, int32_t tagId) { m_pairs.emplace_back(userId, tagId); }
    // A count other than the pairs' (for damaged lists).
    void SetCount(uint16_t count) { m_count = count; }
    uint32_t Count() const override { return static_cast<uint32_t>(m_pairs.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    std::vector<std::pair<int32_t, int32_t>> m_pairs;
    std::optional<uint16_t> m_count;
};

} // namespace ProjectWriter
