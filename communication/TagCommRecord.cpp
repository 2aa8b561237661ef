#include "communication/TagCommRecord.h"

bool ReadTagCommRecords(SectionSource& source, std::uint32_t count, std::uint32_t position,
                        std::vector<TagCommRecord>& records)
{
    if (count == 0) {
        return true;
    }
    // The records alone need count * 36 bytes: check that before reserving anything.
    const std::uint64_t size = source.GetSize();
    if (position > size || std::uint64_t(count) * TagCommRecord::Size > size - position) {
        return false;
    }
    records.reserve(records.size() + count);
    std::uint64_t at = position;
    for (std::uint32_t i = 0; i < count; ++i) {
        TagCommRecord record;
        if (!source.ReadAt(at, record.bytes.data(), TagCommRecord::Size)) {
            return false;
        }
        at += TagCommRecord::Size;
        if (record.RecordSize() != TagCommRecord::Size) {
            const std::uint64_t memberBytes = std::uint64_t(record.Count()) * StructMemberRecord::Size;
            if (memberBytes > size - at) {
                return false;
            }
            std::vector<StructMemberRecord> members(record.Count());
            for (auto& member : members) {
                if (!source.ReadAt(at, member.bytes.data(), StructMemberRecord::Size)) {
                    return false;
                }
                at += StructMemberRecord::Size;
            }
            record.members = std::move(members);
        }
        records.push_back(std::move(record));
    }
    return true;
}

bool ReadAddressStringTable(SectionSource& source, std::uint32_t position, std::uint8_t count,
                            AddressStringTable& table)
{
    if (count == 0) {
        return true;
    }
    table.reserve(count);
    std::uint8_t word[4];
    if (!source.ReadAt(position, word, 4)) {
        return false;
    }
    const std::uint32_t first = LoadU32(word);
    if (!source.ReadAt(std::uint64_t(position) + 4u * count - 4u, word, 4)) {
        return false;
    }
    const std::uint32_t last = LoadU32(word);
    const std::uint64_t size = source.GetSize();
    if (first > last || last >= size) {
        return false;
    }
    if (first != last) {
        std::vector<std::uint8_t> bytes(last - first);
        if (!source.ReadAt(first, bytes.data(), bytes.size())) {
            return false;
        }
        std::string current;
        for (const std::uint8_t byte : bytes) {
            if (byte == 0) {
                table.push_back(current);
                current.clear();
            } else {
                current.push_back(static_cast<char>(byte));
            }
        }
    }
    // The last string ends at its terminator; a file that ends first is refused.
    std::string lastString;
    for (std::uint64_t at = last;; ++at) {
        std::uint8_t byte = 0;
        if (at >= size || !source.ReadAt(at, &byte, 1)) {
            return false;
        }
        if (byte == 0) {
            break;
        }
        lastString.push_back(static_cast<char>(byte));
    }
    table.push_back(lastString);
    return true;
}
