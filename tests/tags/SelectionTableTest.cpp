/*
 * Checks tables that map a tag's value to a result through an ordered list of comparisons, with a
 * default when none matches. AddTable builds the section bytes, ReadTables parses them from a
 * position inside a larger buffer, and the tests then select directly or through the set's
 * Evaluate. The fixture fills the registry with numeric tags first, since bounds that name tags
 * are looked up there while the tables are read.
 */
#include "TagTestSupport.h"

#include "tags/SelectionTable.h"

#include <gtest/gtest.h>

namespace {

struct EntrySpec {
    std::uint8_t boundKind;
    std::uint8_t comparison;
    std::uint32_t bound;
    std::uint32_t result;
};

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    // Lowest byte first: 50 becomes 32 00 00 00 in hexadecimal.
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A table is an 8-byte header (default result, 16-bit entry count, two zero bytes) followed by 12
// bytes per entry. Tables follow one another without padding.
void AddTable(std::vector<std::uint8_t>& bytes, std::uint32_t defaultResult, const std::vector<EntrySpec>& entries)
{
    PutU32(bytes, defaultResult);
    bytes.push_back(static_cast<std::uint8_t>(entries.size()));
    bytes.push_back(static_cast<std::uint8_t>(entries.size() >> 8));
    bytes.push_back(0);
    bytes.push_back(0);
    for (const EntrySpec& e : entries) {
        bytes.push_back(e.boundKind);
        bytes.push_back(e.comparison);
        bytes.push_back(0);
        bytes.push_back(0);
        PutU32(bytes, e.bound);
        PutU32(bytes, e.result);
    }
}

class SelectionTables : public TagTest::RegistryTest {
protected:
    void SetUp() override
    {
        TagTest::RegistryTest::SetUp();
        // The bucket covers ids 0 to 3, but only 0 to 2 get a value, each starting at 0.
        TagRegistry::Instance().AppendBucket(0, 4);
        for (std::uint32_t id = 0; id < 3; ++id) {
            TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int32_t>>(0)));
        }
    }

    SelectionTableSet ReadTables(const std::vector<std::uint8_t>& section, std::uint32_t count)
    {
        // Four leading bytes put the first table at position 4, so the position given to Read
        // matters.
        std::vector<std::uint8_t> file(4, 0);
        file.insert(file.end(), section.begin(), section.end());
        MemorySectionSource source(file);
        SelectionTableSet set;
        set.Read(source, 4, count);
        return set;
    }

    TagValue& Tag(std::uint32_t id) { return *TagRegistry::Instance().Find(id); }
};

TEST_F(SelectionTables, FirstMatchingEntryOrTheDefault)
{
    std::vector<std::uint8_t> section;
    // Comparison 1 includes its bound and comparison 2 excludes it: 10 gives 1, 11 falls through
    // to the second entry and gives 2, and 50 matches neither and gives the default 3.
    AddTable(section, 3, {{0, 1, 10, 1}, {0, 2, 50, 2}});
    AddTable(section, 9, {{0, 0, 0, 5}, {0, 7, 0, 6}});
    AddTable(section, 4, {});
    SelectionTableSet set = ReadTables(section, 3);
    ASSERT_EQ(set.GetCount(), 3u);

    const SelectionTable& ranges = *set.GetTable(0);
    EXPECT_EQ(ranges.Select(10), 1u);
    EXPECT_EQ(ranges.Select(11), 2u);
    EXPECT_EQ(ranges.Select(50), 3u);
    EXPECT_EQ(ranges.Select(-5), 1u); // a negative value is below every constant
    const SelectionTable& equality = *set.GetTable(1);
    EXPECT_EQ(equality.Select(0), 5u);
    EXPECT_EQ(equality.Select(1), 9u); // comparison 7 never matches
    EXPECT_EQ(set.GetTable(2)->Select(123), 4u);
}

TEST_F(SelectionTables, BoundTagsMoveTheBoundaryAndTriggerEvaluation)
{
    std::vector<std::uint8_t> section;
    AddTable(section, 0, {{1, 3, 1, 7}, {1, 0, 99, 8}}); // value >= tag 1; tag 99 does not exist
    SelectionTableSet set = ReadTables(section, 1);
    const SelectionTable& table = *set.GetTable(0);
    ASSERT_EQ(table.boundTags.size(), 1u);
    EXPECT_EQ(table.boundTags[0], &Tag(1));

    TagValue& selecting = Tag(0);
    std::uint32_t result = 1234;
    EXPECT_TRUE(set.Evaluate(0, nullptr, &selecting, true, result));
    EXPECT_EQ(result, 7u); // 0 >= 0

    Tag(1).SetFromInt32(5);
    result = 1234;
    // Tag 1 is now 5, so 0 >= 5 fails, 0 is not 99, and the default 0 is stored. The evaluation
    // runs without being forced because the changed data belongs to a bound tag; tag 2 is
    // unrelated, so the next call returns false.
    EXPECT_TRUE(set.Evaluate(0, Tag(1).GetData(), &selecting, false, result));
    EXPECT_EQ(result, 0u);
    EXPECT_FALSE(set.Evaluate(0, Tag(2).GetData(), &selecting, false, result));
    selecting.SetFromInt32(99); // the unknown tag id is compared as a constant
    // The selecting tag's own data also triggers evaluation. 99 >= 5 already matches the first
    // entry, which gives 7.
    EXPECT_TRUE(set.Evaluate(0, selecting.GetData(), &selecting, false, result));
    EXPECT_EQ(result, 7u);
    EXPECT_TRUE(set.Evaluate(0, nullptr, nullptr, true, result));
    EXPECT_FALSE(set.Evaluate(1, nullptr, &selecting, true, result));

    std::vector<TagValue*> bound;
    set.Bind(0, [&](TagValue& tag) { bound.push_back(&tag); });
    // An index without a table calls nothing back, so only tag 1 from table 0 is collected.
    set.Bind(5, [&](TagValue& tag) { bound.push_back(&tag); });
    EXPECT_EQ(bound, (std::vector<TagValue*>{&Tag(1)}));
}

TEST_F(SelectionTables, ATruncatedSectionIsRefused)
{
    std::vector<std::uint8_t> section;
    AddTable(section, 0, {{0, 0, 1, 1}, {0, 0, 2, 2}});
    // The table takes 8 + 2 * 12 = 32 bytes; with 31 the last entry is incomplete.
    section.resize(section.size() - 1);
    SelectionTableSet set;
    std::vector<std::uint8_t> file(section);
    MemorySectionSource source(file);
    EXPECT_THROW(set.Read(source, 0, 1), SectionFormatError);
    EXPECT_THROW(set.Read(source, 0, 70000), SectionFormatError);
    // Neither failed read leaves a table in the set.
    EXPECT_EQ(set.GetCount(), 0u);
}

} // namespace
