#pragma once
// The project's records of one graph block: the 80-byte block record with its two 16-byte
// trigger records, and the 8-byte tag records that follow it (little-endian).

#include <array>
#include <cstdint>
#include <vector>

struct GraphTriggerRecord {
    static constexpr std::uint32_t NoTag = 0xFFFFFFFF;
    std::uint32_t tagId = NoTag;
    std::uint32_t valueLow = 0;
    std::uint32_t valueHigh = 0;
    // Bits 0-2: 0 equal, 1 less, 2 less or equal, 3 greater, 4 greater or equal; 5-7 none.
    std::uint8_t mode = 0;
};

struct GraphBlockTagRecord {
    std::uint32_t tagId = 0;
    // The tag-name-table id of the column's name in text archives.
    std::uint32_t nameKey = 0;
};

struct GraphBlockRecord {
    static constexpr std::size_t Size = 80;
    static constexpr std::size_t TagRecordSize = 8;
    using Bytes = std::array<std::uint8_t, Size>;

    // Options A.
    static constexpr std::uint8_t ClearOnStart = 0x01;
    static constexpr std::uint8_t IntervalIsTag = 0x02;
    // Options B.
    static constexpr std::uint8_t ArchivingEnabled = 0x01;
    static constexpr std::uint8_t ArchivePathAsConfigured = 0x02;
    static constexpr std::uint8_t Operand1IsTag = 0x04;
    static constexpr std::uint8_t Operand2IsTag = 0x08;
    static constexpr std::uint8_t Operand3IsTag = 0x10;
    static constexpr std::uint8_t ContinuousSaving = 0x20;
    static constexpr std::uint8_t ImportTdbAtStart = 0x40;

    std::uint16_t id = 0xFFFF;
    std::uint8_t tagCount = 0;
    std::uint8_t optionsA = 0;
    std::uint32_t samples = 0;
    std::array<std::uint8_t, 8> interval{};
    GraphTriggerRecord start;
    GraphTriggerRecord stop;
    std::uint16_t stopDelay = 0;
    // Confirmation dialogs in record order: save as, load, delete, save.
    std::array<std::int16_t, 4> confirmations{-1, -1, -1, -1};
    std::uint8_t optionsB = 0;
    std::uint16_t archiveCount = 0;
    std::array<std::uint32_t, 3> operands{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

    // The bytes a reader starts from before the record is read over them.
    static Bytes Defaults();
    static GraphBlockRecord Parse(const Bytes& bytes);
    static std::vector<GraphBlockTagRecord> ParseTags(const std::vector<std::uint8_t>& bytes);
};
