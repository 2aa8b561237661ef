/*
 * Keeps every pair in two mirrored multimaps, so a tag's role can be looked up from either side.
 * GatewayPairReader fills the table from the project file. Contradictory pairs are accepted when
 * added and are found only when GetRole is asked about the tag concerned.
 */
#include "communication/GatewayRelationTable.h"

#include "communication/CommunicationErrors.h"

void GatewayRelationTable::Add(std::uint32_t master, std::uint32_t slave)
{
    // GetRole uses 0xFFFFFFFF to mean that a tag has no master, so it cannot also be an id.
    if (master == 0xFFFFFFFF || slave == 0xFFFFFFFF) {
        throw KTN::DeSer::Tag::InvalidTagID();
    }
    m_bySlave.emplace(slave, master);
    m_byMaster.emplace(master, slave);
}

GatewayRole GatewayRelationTable::GetRole(std::uint32_t tagId) const
{
    GatewayRole role;
    const auto slaves = m_byMaster.equal_range(tagId);
    for (auto it = slaves.first; it != slaves.second; ++it) {
        role.slaveTagIds.push_back(it->second);
    }
    const auto masters = m_bySlave.equal_range(tagId);
    const auto count = std::distance(masters.first, masters.second);
    // The multimap keeps duplicates, so the same pair listed twice also counts as two masters.
    if (count >= 2) {
        throw KTN::DeSer::Tag::InvalidGateway("slave tag has multiple masters");
    }
    if (count == 1) {
        role.masterTagId = masters.first->second;
    }
    if (role.masterTagId == 0xFFFFFFFF) {
        role.role = role.slaveTagIds.empty() ? GatewayRole::None : GatewayRole::Master;
    } else if (!role.slaveTagIds.empty()) {
        throw KTN::DeSer::Tag::InvalidGateway("tag id is listed as master and slave");
    } else {
        role.role = GatewayRole::Slave;
    }
    return role;
}

void GatewayPairReader::Read(SectionSource& source, std::uint64_t position, GatewayRelationTable& table)
{
    SectionCursor cursor(source, position, SectionName);
    const std::uint32_t count = cursor.ReadU32("the pair count");
    // The product is taken in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits
    // and pass.
    cursor.Require(std::uint64_t(count) * 8, "the " + CountOf(count, "pair", "pairs") + " its count announces");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t master = cursor.ReadU32("a master tag id");
        const std::uint32_t slave = cursor.ReadU32("a slave tag id");
        try {
            table.Add(master, slave);
        } catch (const KTN::DeSer::Tag::InvalidTagID& error) {
            throw SectionFormatError(SectionName, "pair " + std::to_string(i) + ": " + error.what());
        }
    }
}
