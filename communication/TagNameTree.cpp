/*
 * Reads two fixed-size record tables from the project source, and builds printable tag names from
 * the first. A name node refers to its parent by index, and its text comes through the lookup
 * given to the constructor. Both readers fetch the whole block before they change their target, so
 * a failed read leaves the earlier contents in place.
 */
#include "communication/TagNameTree.h"

#include "tags/TagValue.h"

bool TagNameTree::Read(SectionSource& source, std::uint32_t position, std::uint16_t count)
{
    if (count == 0) {
        return true;
    }
    const std::uint64_t bytes = std::uint64_t(count) * 12;
    // Testing the position first keeps the subtraction from wrapping below zero.
    if (position > source.GetSize() || bytes > source.GetSize() - position) {
        return false;
    }
    std::vector<std::uint8_t> raw(bytes);
    if (!source.ReadAt(position, raw.data(), raw.size())) {
        return false;
    }
    m_nodes.assign(count, Node{});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = raw.data() + 12 * i;
        m_nodes[i].number = static_cast<std::int32_t>(LoadU32(p));
        m_nodes[i].nameRef = LoadU32(p + 4);
        m_nodes[i].parent = LoadU32(p + 8);
    }
    return true;
}

std::string TagNameTree::GetNodeName(std::uint32_t index) const
{
    if (index >= m_nodes.size() || m_nodes[index].nameRef == 0xFFFFFFFF) {
        return {};
    }
    return m_names ? m_names(m_nodes[index].nameRef) : std::string();
}

std::string TagNameTree::GetPath(std::uint32_t index) const
{
    if (index >= m_nodes.size()) {
        return {};
    }
    std::string path;
    std::uint32_t parent = m_nodes[index].parent;
    // Walks upwards and puts each name in front: "m." first, then "Tank1.m.". Nameless ancestors
    // are left out. A root's parent 0xFFFFFFFF ends the walk, since a 16-bit count never yields
    // that many nodes.
    for (std::size_t steps = 0; parent < m_nodes.size() && steps < m_nodes.size(); ++steps) {
        std::string name = m_nodes[parent].nameRef == 0xFFFFFFFF || !m_names ? std::string()
                                                                              : m_names(m_nodes[parent].nameRef);
        if (!name.empty()) {
            path = name + "." + path;
        }
        parent = m_nodes[parent].parent;
    }
    return path;
}

std::string TagNameTree::GetIndexLabel(bool isArrayElement, std::uint32_t index) const
{
    if (!isArrayElement || index >= m_nodes.size()) {
        return {};
    }
    return "[" + std::to_string(m_nodes[index].number) + "]";
}

std::string TagNameTree::GetTagPathName(const TagValue* value) const
{
    if (!value || value->GetNameNode() == TagValue::NoNameNode) {
        return {};
    }
    const std::uint32_t index = value->GetNameNode();
    // With parents Tank1 and m, a node named x with number 3 gives "Tank1.m.x[3]" for an array
    // element and "Tank1.m.x" otherwise.
    return GetPath(index) + GetNodeName(index) + GetIndexLabel(value->HasFlag(TagValue::FlagArrayElement), index);
}

bool ReadEightByteSection(SystemMessageSettingsTable& settings, SectionSource& source, std::uint32_t position,
                          std::uint16_t count)
{
    if (count == 0) {
        return true;
    }
    // A 4-byte head precedes the records: two of them take 20 bytes, and the second starts at
    // offset 12. With count 0 the head is not read.
    const std::uint64_t bytes = 4 + std::uint64_t(count) * 8;
    if (position > source.GetSize() || bytes > source.GetSize() - position) {
        return false;
    }
    std::vector<std::uint8_t> raw(bytes);
    if (!source.ReadAt(position, raw.data(), raw.size())) {
        return false;
    }
    settings.displayTime = LoadU16(raw.data());
    settings.records.assign(count, SystemMessageSettingsRecord{});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = raw.data() + 4 + 8 * i;
        settings.records[i].tagId = LoadU32(p);
        settings.records[i].flags = p[4];
        settings.records[i].historyClass = p[5];
        settings.records[i].reserved = LoadU16(p + 6);
    }
    return true;
}
