#pragma once
// The names of structured tag elements: a tree of name nodes (number, name, parent) that turns
// a node into "Tank1.m." (its named ancestors), its own name and "[n]". Also the reader of the
// system message settings. Both readers check every read against the file.

#include "tags/SectionSource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TagValue;

class TagNameTree {
public:
    struct Node {
        std::int32_t number = 0;
        std::uint32_t nameRef = 0xFFFFFFFF;
        std::uint32_t parent = 0xFFFFFFFF;
    };
    using NameLookup = std::function<std::string(std::uint32_t nameRef)>;

    explicit TagNameTree(NameLookup names) : m_names(std::move(names)) {}

    // Reads `count` 12-byte nodes at `position`; false when they are not all in the file.
    bool Read(SectionSource& source, std::uint32_t position, std::uint16_t count);
    std::string GetNodeName(std::uint32_t index) const;
    // Every named ancestor from the root down, each followed by "."; a cycle in the parent
    // links ends the walk after as many steps as there are nodes.
    std::string GetPath(std::uint32_t index) const;
    std::string GetIndexLabel(bool isArrayElement, std::uint32_t index) const;
    // Path + name + label of the value's name node; empty for none.
    std::string GetTagPathName(const TagValue* value) const;

    const std::vector<Node>& Nodes() const { return m_nodes; }

private:
    NameLookup m_names;
    std::vector<Node> m_nodes;
};

struct SystemMessageSettingsRecord {
    std::uint32_t tagId = 0xFFFFFFFF;
    std::uint8_t flags = 0;
    std::uint8_t historyClass = 0;
    std::uint16_t reserved = 0;
};

struct SystemMessageSettingsTable {
    std::uint16_t displayTime = 0;
    std::vector<SystemMessageSettingsRecord> records;
};

// Reads the display time and `count` 8-byte records; false when they are not all in the file
// (the settings are then left as they were).
bool ReadEightByteSection(SystemMessageSettingsTable& settings, SectionSource& source, std::uint32_t position,
                          std::uint16_t count);
