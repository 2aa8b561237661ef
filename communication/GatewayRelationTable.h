#pragma once
// The gateway pairs of the project (master tag id, slave tag id) and the role of a tag in them.
// A tag that is master and slave, or a slave with two masters, makes the gateway invalid.

#include "tags/SectionSource.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct GatewayRole {
    enum Role : std::uint32_t { None = 0, Master = 1, Slave = 2 };
    Role role = None;
    std::uint32_t masterTagId = 0xFFFFFFFF;
    std::vector<std::uint32_t> slaveTagIds;
};

class GatewayRelationTable {
public:
    // InvalidTagID for an id of 0xFFFFFFFF.
    void Add(std::uint32_t master, std::uint32_t slave);
    // InvalidGateway ("slave tag has multiple masters", "tag id is listed as master and slave").
    GatewayRole GetRole(std::uint32_t tagId) const;
    // Every pair, in the order of the master ids (file order among equal ids).
    const std::multimap<std::uint32_t, std::uint32_t>& ByMaster() const { return m_byMaster; }
    std::size_t Size() const { return m_byMaster.size(); }

private:
    std::multimap<std::uint32_t, std::uint32_t> m_bySlave;  // slave -> master
    std::multimap<std::uint32_t, std::uint32_t> m_byMaster; // master -> slave
};

class GatewayPairReader {
public:
    static constexpr const char* SectionName = "Gateway pair list";

    // Reads the pair list at `position`: a 32-bit count, then count pairs of 32-bit ids. A count
    // that does not fit the file fails with SectionFormatError before anything is added; a pair
    // with the id 0xFFFFFFFF fails with one that names the pair ("TagID is invalid").
    static void Read(SectionSource& source, std::uint64_t position, GatewayRelationTable& table);
};
