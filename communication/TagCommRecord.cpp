/*
 * Decodes two sections of the project file, the communication records and the address strings, and
 * appends the results to the caller's vectors. Both readers check sizes through a SectionCursor
 * before they allocate by them. A misfit arrives as SectionFormatError, which RefusedWith turns
 * into false and a text; entries appended before it remain.
 */
#include "communication/TagCommRecord.h"

namespace {

// `problem` may be null, in which case the text is dropped and only false reports the failure.
bool RefusedWith(std::string* problem, const SectionFormatError& error)
{
    if (problem) {
        *problem = error.Problem();
    }
    return false;
}

std::string RecordLabel(std::uint32_t index) { return "record " + std::to_string(index); }

} // namespace

bool ReadTagCommRecords(SectionSource& source, std::uint32_t count, std::uint32_t position,
                        std::vector<TagCommRecord>& records, std::string* problem)
{
    // The position is not looked at, so an empty section may carry any.
    if (count == 0) {
        return true;
    }
    try {
        SectionCursor cursor(source, position, TagCommRecordsSection);
        // The records alone need count * 36 bytes: checked before anything is reserved.
        cursor.Require(std::uint64_t(count) * TagCommRecord::Size,
                       "the " + CountOf(count, "record", "records") + " the header counts");
        records.reserve(records.size() + count);
        for (std::uint32_t i = 0; i < count; ++i) {
            TagCommRecord record;
            cursor.Read(record.bytes.data(), TagCommRecord::Size, [i] { return RecordLabel(i); });
            // Any size other than 36 marks a struct. The number of members comes from Count(), and
            // a count of 0 still leaves a present, empty list.
            if (record.RecordSize() != TagCommRecord::Size) {
                cursor.Require(std::uint64_t(record.Count()) * StructMemberRecord::Size,
                               "the " + CountOf(record.Count(), "member record", "member records") + " of " + RecordLabel(i));
                std::vector<StructMemberRecord> members(record.Count());
                for (auto& member : members) {
                    cursor.Read(member.bytes.data(), StructMemberRecord::Size,
                                [i] { return "a member record of " + RecordLabel(i); });
                }
                record.members = std::move(members);
            }
            records.push_back(std::move(record));
        }
    } catch (const SectionFormatError& error) {
        return RefusedWith(problem, error);
    }
    return true;
}

bool ReadAddressStringTable(SectionSource& source, std::uint32_t position, std::uint8_t count,
                            AddressStringTable& table, std::string* problem)
{
    if (count == 0) {
        return true;
    }
    table.reserve(count);
    try {
        SectionCursor positions(source, position, AddressStringsSection);
        positions.Require(4u * count, "the " + CountOf(count, "string position", "string positions") + " the header counts");
        const std::uint32_t first = positions.ReadU32("the first string position");
        std::uint32_t last = first;
        if (count > 1) {
            // Only the first and last positions are used. With 5 positions, 3 are skipped, which
            // is 12 bytes; the test for more than one keeps count - 2 from wrapping.
            positions.Skip(4u * (count - 2u), "the string positions");
            last = positions.ReadU32("the last string position");
        }
        if (first >= source.GetSize()) {
            throw SectionFormatError(AddressStringsSection, "the first string position " + std::to_string(first) +
                                                                 " lies past the end of the file (" +
                                                                 std::to_string(source.GetSize()) + " bytes)");
        }
        // Must hold before last - first is computed, as that unsigned difference would wrap.
        if (first > last) {
            throw SectionFormatError(AddressStringsSection, "the last string position " + std::to_string(last) +
                                                                 " lies before the first " + std::to_string(first));
        }
        SectionCursor strings(source, first, AddressStringsSection);
        // The bytes between the two positions hold all strings but the last, split at their zeros:
        // positions 100 and 106 around "ab", 0, "cd", 0 give "ab" and "cd". With equal positions
        // the loop below reads the only string.
        if (first != last) {
            strings.Require(last - first, "the strings");
            std::vector<std::uint8_t> bytes(last - first);
            strings.Read(bytes.data(), bytes.size(), "the strings");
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
        for (;;) {
            const std::uint8_t byte = strings.ReadU8("the end of the last string");
            if (byte == 0) {
                break;
            }
            lastString.push_back(static_cast<char>(byte));
        }
        table.push_back(lastString);
    } catch (const SectionFormatError& error) {
        return RefusedWith(problem, error);
    }
    return true;
}
