// The small readers and rules of the set-up: tag communication records and address strings
// (checked against the file), gateway roles, configuration numbers, index lists, the tag name
// tree, the PLC date/time word layouts and the runtime tag containers.

#include "CommTestSupport.h"

#include "communication/CommunicationErrors.h"
#include "communication/CommunicationIdentifiers.h"
#include "communication/DateTimeSource.h"
#include "communication/GatewayRelationTable.h"
#include "communication/RuntimeTagContainers.h"
#include "communication/TagNameTree.h"
#include "communication/TagRegistration.h"
#include "platform/lq/TbxTypes.h"
#include "platform/os/Clock.h"
#include "tags/StandAloneValues.h"
#include "tags/TagValue.h"

using namespace CommTest;

namespace {

// Returns an image of a file in which the section begins at position at, with zeros before it. The
// section is told the same position, since some sections, such as the address strings, store
// positions counted from the start of the file.
std::vector<std::uint8_t> Bytes(const ProjectWriter::Section& section, std::uint32_t at = 0)
{
    std::vector<std::uint8_t> bytes(at, 0);
    const auto body = section.Bytes(at);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(SectionReaders, TagCommRecordsAreCheckedAgainstTheFile)
{
    ProjectWriter::TagCommRecordSection records;
    records.AddSimple(0, {});
    records.AddStruct(1, {}, {{1, 1}, {2, 1}});
    records.AddRaw([] {
        std::vector<std::uint8_t> raw(36, 0);
        // The first byte alone marks the record as a struct; its member count stays 0. The checks
        // below keep "no member list" apart from "an empty one".
        raw[0] = 40; // a struct with no members: present but empty
        return raw;
    }());
    // The image is 8 + 3 * 36 + 2 * 12 = 140 bytes: padding, three records of 36 bytes and two
    // members of 12 bytes.
    auto bytes = Bytes(records, 8);
    MemorySectionSource source(bytes);
    std::vector<TagCommRecord> read;
    ASSERT_TRUE(ReadTagCommRecords(source, 3, 8, read));
    ASSERT_EQ(3u, read.size());
    EXPECT_FALSE(read[0].HasMembers());
    EXPECT_EQ(2u, read[1].MemberCount());
    EXPECT_EQ(1, read[1].CommIndex());
    EXPECT_TRUE(read[2].HasMembers());
    EXPECT_EQ(0u, read[2].MemberCount());

    read.clear();
    std::string problem;
    EXPECT_FALSE(ReadTagCommRecords(source, 4, 8, read, &problem)) << "one record more than the file holds";
    EXPECT_EQ("the file ends before the 4 records the header counts (144 bytes needed at position 8; the file has "
              "140 bytes)",
              problem);
    EXPECT_TRUE(read.empty()) << "refused before anything was read";
    read.clear();
    // 0x40000000 records of 36 bytes are 9 * 2^32 bytes. In 32-bit arithmetic that product wraps
    // to 0 and would seem to fit, so the size has to be worked out in a wider type.
    EXPECT_FALSE(ReadTagCommRecords(source, 0x40000000, 8, read)) << "a huge count is refused, not reserved";
    // Takes 49 bytes off the 140 and leaves 91. With a count of 2 the members are expected right
    // after the second record, at 8 + 2 * 36 = 80, and their 24 bytes would end at 104.
    bytes.resize(bytes.size() - 1 - 36 - 12);
    MemorySectionSource cut(bytes);
    read.clear();
    EXPECT_FALSE(ReadTagCommRecords(cut, 2, 8, read, &problem)) << "the member list runs past the end";
    EXPECT_EQ("the file ends before the 2 member records of record 1 (24 bytes needed at position 80; the file has "
              "91 bytes)",
              problem);
}

TEST(SectionReaders, AddressStrings)
{
    ProjectWriter::AddressStringSection strings;
    strings.Add("A");
    strings.Add("BC");
    strings.Add("D");
    const auto bytes = Bytes(strings, 16);
    MemorySectionSource source(bytes);
    AddressStringTable table;
    ASSERT_TRUE(ReadAddressStringTable(source, 16, 3, table));
    EXPECT_EQ((AddressStringTable{"A", "BC", "D"}), table);

    // Reads a damaged copy into a table of its own, checks that it is refused and returns the
    // reported problem. Each case starts again from the intact bytes, so the damages do not add
    // up.
    const auto problemOf = [](std::vector<std::uint8_t> file, std::uint8_t count) {
        MemorySectionSource damaged(std::move(file));
        AddressStringTable partial;
        std::string problem;
        EXPECT_FALSE(ReadAddressStringTable(damaged, 16, count, partial, &problem));
        return problem;
    };
    auto cut = bytes;
    cut.pop_back(); // the last terminator is missing
    // The missing terminator would lie exactly at the new end of the file, so the position and the
    // file size in the text are the same number.
    EXPECT_EQ("the file ends before the end of the last string (1 byte needed at position " +
                  std::to_string(cut.size()) + "; the file has " + std::to_string(cut.size()) + " bytes)",
              problemOf(cut, 3));
    auto reversed = bytes;
    // The table begins at 16 with three positions of 4 bytes, so the first is in bytes 16 to 19
    // and the last in bytes 24 to 27.
    std::swap_ranges(reversed.begin() + 16, reversed.begin() + 20, reversed.begin() + 24); // first and last swapped
    EXPECT_EQ(0u, problemOf(reversed, 3).rfind("the last string position", 0)) << problemOf(reversed, 3);
    auto far = bytes;
    // Byte 27 is the highest byte of the last position, so the position becomes at least
    // 0x7F000000.
    far[27] = 0x7F; // the last position far past the end
    EXPECT_EQ(0u, problemOf(far, 3).rfind("the file ends before the strings", 0)) << problemOf(far, 3);
}

TEST(SectionReaders, GatewayRoles)
{
    // Add accepts contradictory pairs; the conflict shows only when GetRole is asked about the tag
    // concerned. Tag 6 has the masters 4 and 5, tag 8 is the slave of 7 and the master of 9, and
    // tag 10 is paired with itself.
    GatewayRelationTable table;
    table.Add(1, 2);
    table.Add(1, 3);
    table.Add(4, 6);
    table.Add(5, 6);
    table.Add(7, 8);
    table.Add(8, 9);
    table.Add(10, 10);
    const GatewayRole master = table.GetRole(1);
    EXPECT_EQ(GatewayRole::Master, master.role);
    EXPECT_EQ((std::vector<std::uint32_t>{2, 3}), master.slaveTagIds);
    EXPECT_EQ(GatewayRole::Slave, table.GetRole(2).role);
    EXPECT_EQ(1u, table.GetRole(3).masterTagId);
    EXPECT_EQ(GatewayRole::None, table.GetRole(11).role);
    // Returns the text of the exception, or an empty string if none was thrown, so a missing
    // exception shows up as a failed comparison.
    const auto error = [&](std::uint32_t id) {
        try {
            table.GetRole(id);
        } catch (const KTN::DeSer::Tag::InvalidGateway& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ("Gateway is invalid: slave tag has multiple masters", error(6));
    EXPECT_EQ("Gateway is invalid: tag id is listed as master and slave", error(8));
    EXPECT_EQ("Gateway is invalid: tag id is listed as master and slave", error(10));
    // Unlike a conflict between pairs, the invalid id is already refused by Add.
    EXPECT_THROW(table.Add(0xFFFFFFFF, 1), KTN::DeSer::Tag::InvalidTagID);

    // The bytes hold a 32-bit count, low byte first, followed by 8 bytes per pair. The target
    // table is passed in so that a test can see what was added before a failure.
    const auto readError = [](std::vector<std::uint8_t> bytes, std::uint64_t position, GatewayRelationTable& into) {
        MemorySectionSource source(std::move(bytes));
        try {
            GatewayPairReader::Read(source, position, into);
        } catch (const SectionFormatError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    GatewayRelationTable fresh;
    // The count is 0x1FFFFFFF, and 536870911 pairs of 8 bytes make 4294967288. The check must come
    // before any pair is read or memory is set aside.
    EXPECT_EQ("Gateway pair list: the file ends before the 536870911 pairs its count announces (4294967288 bytes "
              "needed at position 4; the file has 4 bytes)",
              readError({0xFF, 0xFF, 0xFF, 0x1F}, 0, fresh));
    EXPECT_EQ(0u, fresh.Size()) << "refused before anything was added";
    EXPECT_EQ("Gateway pair list: its position 9 lies past the end of the file (4 bytes)",
              readError({0, 0, 0, 0}, 9, fresh));
    // Pairs are counted from 0. Pair 0 is 1 and 2 and is added; pair 1 is 3 and 0xFFFFFFFF and is
    // refused.
    EXPECT_EQ("Gateway pair list: pair 1: TagID is invalid",
              readError({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0, fresh));
    EXPECT_EQ(1u, fresh.Size()) << "the pair before it stays";
}

TEST(SectionReaders, ConfigurationNumbers)
{
    // One text with two verdicts: whether ParseUInt16 accepts it and whether ParseSecondsSetting
    // does.
    struct Case {
        const char* text;
        bool uint16;
        bool seconds;
    };
    // The limits differ. ParseUInt16 ends at 65535. ParseSecondsSetting ends where the value times
    // 1000 no longer fits in 32 bits: 4294967 gives 4294967000, below 4294967295, and 4294968
    // gives 4294968000, above it. A leading plus is accepted, but a minus, a trailing blank and an
    // empty text are not.
    const Case cases[] = {
        {"10", true, true},      {"+7", true, true},      {"65535", true, true},   {"65536", false, true},
        {"abc", false, false},   {"", false, false},      {"1 ", false, false},    {"-5", false, false},
        {"4294967", false, true}, {"4294968", false, false}, {"99999999999", false, false},
    };
    for (const Case& c : cases) {
        bool ok = true;
        try {
            ParseUInt16(c.text);
        } catch (const TBX::BadConversion& error) {
            ok = false;
            EXPECT_EQ(std::string("Conversion error: Conversion of '") + c.text + "' to numeric type failed", error.what());
        }
        EXPECT_EQ(c.uint16, ok) << c.text;
        // Set back to true, as the first parser may have cleared it and the second one is judged
        // on its own.
        ok = true;
        try {
            ParseSecondsSetting(c.text);
        } catch (const TBX::BadConversion&) {
            ok = false;
        }
        EXPECT_EQ(c.seconds, ok) << c.text;
    }
    EXPECT_EQ("1", FormatIndexList({1}));
    EXPECT_EQ("1 and 3", FormatIndexList({1, 3}));
    EXPECT_EQ("0, 2 and 3", FormatIndexList({0, 2, 3}));
}

TEST(SectionReaders, TagNameTreePathsAndCycles)
{
    const std::map<std::uint32_t, std::string> names = {{10, "Line"}, {11, "Station"}, {12, "Speed"}};
    // The tree stores only name ids and asks this function for the text; an unknown id gives an
    // empty name.
    TagNameTree tree([&](std::uint32_t id) {
        const auto it = names.find(id);
        return it == names.end() ? std::string() : it->second;
    });
    // node 0 Line, node 1 Station (parent 0), node 2 Speed[3] (parent 1), node 3 unnamed (parent 2)
    // nodes 4 and 5 point at each other.
    std::vector<std::uint8_t> bytes;
    // Writes one node as three 32-bit values, low byte first: number, name id and parent. A node
    // is therefore 12 bytes long.
    const auto node = [&](std::int32_t number, std::uint32_t name, std::uint32_t parent) {
        for (std::uint32_t v : {static_cast<std::uint32_t>(number), name, parent}) {
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            }
        }
    };
    // The parent 0xFFFFFFFF marks a root, so GetPath(0) has nothing to list and is empty.
    node(0, 10, 0xFFFFFFFF);
    node(0, 11, 0);
    node(3, 12, 1);
    node(-1, 0xFFFFFFFF, 2);
    node(0, 11, 5);
    node(0, 12, 4);
    MemorySectionSource source(bytes);
    ASSERT_TRUE(tree.Read(source, 0, 6));
    // The path names the ancestors from the root down, each followed by a dot, and leaves out the
    // node itself, so the node's name can simply be appended.
    EXPECT_EQ("Line.Station.", tree.GetPath(2));
    EXPECT_EQ("Speed", tree.GetNodeName(2));
    EXPECT_EQ("[3]", tree.GetIndexLabel(true, 2));
    EXPECT_EQ("", tree.GetIndexLabel(false, 2));
    EXPECT_EQ("[-1]", tree.GetIndexLabel(true, 3));
    EXPECT_EQ("", tree.GetPath(0));
    // Node 4 has parent 5 and node 5 has parent 4. A walk that only looked for a root would never
    // return, so GetPath has to stop by itself; the exact text is left open.
    const std::string looped = tree.GetPath(4); // must end
    EXPECT_FALSE(looped.empty());
    // Six nodes need 72 bytes, but from position 4 only 68 are left.
    EXPECT_FALSE(tree.Read(source, 4, 6)) << "not all in the file";
}

TEST(SectionReaders, PlcDateTimeWordLayouts)
{
    // A fixed zone without an offset makes local time equal to the manual time, so the expected
    // words do not depend on the machine's zone.
    Os::DeviceClock::Instance().SetTimeZone("UTC0", 0);
    Os::DeviceClock::Instance().UseManualTime(1709649429000); // 2024-03-05 14:37:09
    std::vector<std::unique_ptr<TagValue>> values;
    const auto words = [&](std::size_t n) {
        std::vector<TagValue*> list;
        for (std::size_t i = 0; i < n; ++i) {
            // The outer vector owns the values and the returned list only borrows them. When the
            // vector grows it moves the owning pointers, not the values, so lists made earlier
            // stay valid.
            values.push_back(MakeNumericValueU16(0));
            list.push_back(values.back().get());
        }
        return list;
    };
    auto four = words(4);
    PlcDateTimeWords fourWords(four);
    ASSERT_TRUE(fourWords.StoreLocalTime());
    // Plain binary, not decimal digits: 0x25 is minute 37 and 0x09 second 9. The next words are
    // hour 14 (0x0E), month 3 with day 5, and year 2024 (0x07E8).
    EXPECT_EQ(0x2509, four[0]->AsUInt16());
    EXPECT_EQ(0x000E, four[1]->AsUInt16());
    EXPECT_EQ(0x0305, four[2]->AsUInt16());
    EXPECT_EQ(0x07E8, four[3]->AsUInt16());
    // There is no layout for three words, so both directions must be refused.
    auto three = words(3);
    PlcDateTimeWords threeWords(three);
    EXPECT_FALSE(threeWords.StoreLocalTime());
    EXPECT_FALSE(threeWords.SetLocalTime());

    auto two = words(2);
    PlcDateTimeWords twoWords(two);
    // The fields are 5 bits for the hour, 6 for the minute and 5 for half the seconds: 0x74A4
    // splits into 14, 37 and 4. The lowest 5 bits of the other word are the day, and masking them
    // off gives day 0.
    two[0]->SetFromUInt16(0x74A4);
    two[1]->SetFromUInt16(0x3065 & ~0x1F); // day 0: refused
    EXPECT_FALSE(twoWords.SetLocalTime());
    two[1]->SetFromUInt16(0x3065);
    ASSERT_TRUE(twoWords.SetLocalTime());
    Os::SystemTime now;
    Os::GetLocalTime(now);
    // The stored 4 stands for 8 seconds; second 9 of the time used above cannot be expressed in
    // this layout.
    EXPECT_EQ(8, now.second) << "the seconds are always even";

    // The fields run from second, minute and hour to day, month and year, so these are midnight on
    // the first and second day of 1970, 86400 seconds apart.
    EXPECT_EQ(0u, PanelClock::ToSeconds({0, 0, 0, 1, 1, 1970}));
    EXPECT_EQ(86400u, PanelClock::ToSeconds({0, 0, 0, 2, 1, 1970}));
    // Converts there and back with 29 February 2024, where an error in the leap-year rule would
    // move the day or the month.
    const auto back = PanelClock::FromSeconds(PanelClock::ToSeconds({9, 37, 14, 29, 2, 2024}));
    EXPECT_EQ(29u, back.day);
    EXPECT_EQ(2u, back.month);
    DateTimeSourceNull none;
    EXPECT_TRUE(none.StoreLocalTime());
    EXPECT_TRUE(none.GetDataList().empty());
    // The clock is a single instance shared by the process, so the manual time, offset and zone
    // are reset here; tests that run later would otherwise see them.
    Os::DeviceClock::Instance().UseManualTime(std::nullopt);
    Os::DeviceClock::Instance().SetOffsetMilliseconds(0);
    Os::DeviceClock::Instance().SetTimeZone("", std::nullopt);
}

TEST(SectionReaders, ContainersSortAndFillStructs)
{
    std::vector<TagCommRecord> records(3);
    records[1].bytes[6] = 3; // an array of 3
    records[2].bytes[0] = 84;
    records[2].bytes[6] = 4; // a struct of 4 members
    records[2].members = std::vector<StructMemberRecord>(4);
    for (auto& member : *records[2].members) {
        member.bytes[4] = 1;
        member.bytes[8] = 0x00;
        member.bytes[11] = 0x80; // no array index
    }
    std::vector<std::unique_ptr<TagValue>> values;
    std::vector<TagDefinitionEntry> entries;
    // Adds one definition that points at a record and an element of it. Both numbers are written
    // low byte first, the record at byte 8 and the element at byte 12, and the tag id is the
    // definition's place in the list.
    const auto entry = [&](std::uint32_t record, std::uint32_t element) {
        TagDefinitionEntry e;
        e.tagId = static_cast<std::uint32_t>(entries.size());
        for (int i = 0; i < 4; ++i) {
            e.definition[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(record >> (8 * i));
            e.definition[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(element >> (8 * i));
        }
        values.push_back(MakeNumericValueU16(0));
        e.value = values.back().get();
        e.data = e.value->GetData();
        entries.push_back(e);
    };
    entry(0, 0);
    entry(0, 0); // two definitions on one simple record
    // The array elements are given in the order 2, 0, 1 so that the check below fails if the
    // containers keep the order of the definitions.
    entry(1, 2);
    entry(1, 0);
    entry(1, 1);
    entry(2, 1);
    entry(2, 3);
    RuntimeTagContainers containers;
    BuildRuntimeTagContainers(entries, records, {}, containers);
    // The containers are keyed by the address of the record, so the vector of records must not be
    // changed while they are in use. One simple record may carry several tags.
    EXPECT_EQ(2u, containers.simple.count(&records[0]));
    const auto& array = containers.arrays.at(&records[1]);
    ASSERT_EQ(3u, array.elements.size());
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(i, array.elements[i].entry.GetElementIndex());
    }
    const auto& record = containers.structs.at(&records[2]);
    // Only members 1 and 3 were defined, yet the struct has all 4 elements, so an element's place
    // still equals its member number. The gaps carry the tag id 0xFFFFFFFF.
    ASSERT_EQ(4u, record.elements.size());
    EXPECT_EQ(0xFFFFFFFFu, record.elements[0].entry.tagId) << "a placeholder for member 0";
    EXPECT_EQ(entries[5].tagId, record.elements[1].entry.tagId);
    EXPECT_EQ(0xFFFFFFFFu, record.elements[2].entry.tagId);
    EXPECT_EQ(ElementFlag::AtCreation, record.elements[1].flags);

    // Replaces the list with a single bad definition, which is why the messages name definition 0.
    // It comes last because the checks above still need the old entries.
    const auto errorOf = [&](std::uint32_t recordIndex, std::uint32_t element) {
        entries.clear();
        entry(recordIndex, element);
        RuntimeTagContainers out;
        try {
            BuildRuntimeTagContainers(entries, records, {}, out);
        } catch (const SectionFormatError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ("Tag definitions: definition 0 names the tag communication record 7, but there are 3", errorOf(7, 0));
    // Members are numbered from 0, so with 4 of them the number 4 is the first that does not
    // exist.
    EXPECT_EQ("Tag definitions: definition 0 names the member 4 of the tag communication record 2, which has 4 members",
              errorOf(2, 4));
}

} // namespace
