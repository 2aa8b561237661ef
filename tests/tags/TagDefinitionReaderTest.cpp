// Reading the tag definition container written by the project writer.

#include "TagTestSupport.h"

#include "tags/ProjectRootTagsRecording.h"
#include "tags/BitTagValue.h"
#include "tags/DurationTagValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagDefinitionContainerDeserializer.h"
#include "tools/projectwriter/TagDefinitionWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using namespace ProjectWriter;

// Makes plain values for the system-value types; function ids other than 240-242 are refused
// as the runtime's factory refuses them.
class SystemValueStub : public SystemValueCreatorAbs {
public:
    std::unique_ptr<TagValue> CreateBoolValue(std::uint8_t) override { return std::make_unique<NumericValue<bool>>(false); }
    std::unique_ptr<TagValue> CreateUInt32Value(std::uint8_t) override
    {
        return std::make_unique<NumericValue<std::uint32_t>>(0);
    }
    std::unique_ptr<TagValue> CreateTextValue(std::uint8_t) override
    {
        return std::make_unique<StringTagValue>(255, DataModel::StrEncoding::Utf8);
    }
    std::unique_ptr<TagValue> CreateFunctionValue(std::uint8_t id) override
    {
        // The reader puts the number of the definition in front of this text, which the test of
        // bad definitions relies on.
        if (id < 240 || id > 242) {
            throw std::logic_error("unknown system value function ID " + std::to_string(id));
        }
        return std::make_unique<NumericValue<std::uint16_t>>(0);
    }
};

class TagDefinitionReader : public TagTest::RegistryTest {
protected:
    static constexpr std::uint32_t Offset = 16; // the container does not start the file

    // Reads the writer's container placed at Offset; extraCount reads that many more (or fewer).
    void Read(const TagDefinitionWriter& writer, std::int64_t extraCount = 0, std::size_t cutBytes = 0)
    {
        const std::vector<std::uint8_t>& bytes = writer.GetBytes();
        // Bytes before the container are filled with 0xEE rather than zero, so a read from the
        // wrong position meets values that do not look like an empty header. cutBytes shortens the
        // file at its end only.
        std::vector<std::uint8_t> file(Offset + bytes.size() - cutBytes, 0xEE);
        std::copy(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cutBytes), file.begin() + Offset);
        source = std::make_unique<MemorySectionSource>(file);
        // The count is handed to the reader apart from the bytes, so a test can make it disagree
        // with what the container holds. The sum is signed to let extraCount be negative.
        const auto count = static_cast<std::uint32_t>(writer.GetCount() + extraCount);
        TagDefinitionReadContext context(count, *source, Offset, links, root, systemValues);
        TagDefinitionContainerDeserializer::DeserializeAll(context, entries);
    }

    template <class T>
    NumericValue<T>& Numeric(std::uint32_t id)
    {
        // The cast checks the stored type as well as the presence of a value: an id holding
        // another numeric type gives null too.
        auto* value = dynamic_cast<NumericValue<T>*>(TagRegistry::Instance().Find(id));
        EXPECT_NE(value, nullptr) << "tag " << id;
        return *value;
    }

    // Catches every standard exception, since format errors and the logic errors of the value
    // factory both have to be compared by text.
    std::string ErrorOf(const TagDefinitionWriter& writer, std::int64_t extraCount = 0, std::size_t cutBytes = 0)
    {
        try {
            Read(writer, extraCount, cutBytes);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }

    std::unique_ptr<MemorySectionSource> source;
    ExtensionLinkMap links;
    // Input and output at once: a test puts initial texts into its names before reading, and the
    // reading records counts, first tags by type and system values in it.
    ProjectRootTagsRecording root;
    SystemValueStub systemValues;
    std::vector<TagDefinitionEntry> entries;
};

TEST_F(TagDefinitionReader, AnEmptyContainerCreatesNoBucket)
{
    Read(TagDefinitionWriter());
    EXPECT_EQ(TagRegistry::Instance().GetBucketCount(), 0u);
    EXPECT_TRUE(entries.empty());
}

TEST_F(TagDefinitionReader, EveryTypeMakesItsValue)
{
    TagDefinitionWriter writer;
    TagDefinitionRecord attributes;
    // The stored bits are not the tag's flags. 0x05 comes out as 0x28 below, while the numeric
    // definition after it, whose attributes are left alone, comes out as 0x10.
    attributes.attributes = 0x05; // array element and the further flag, changes not logged
    attributes.index = 77;
    attributes.nameNode = 12;
    writer.AddBool(true, attributes);                                                   // 0
    NumericDefinition<std::uint8_t> u8;
    u8.initial = 9;
    u8.useDefaults = false;
    u8.maximum = LimitSpec<std::uint8_t>::Constant(100);
    u8.high = LimitSpec<std::uint8_t>::Constant(90);
    u8.low = LimitSpec<std::uint8_t>::Constant(10);
    u8.minimum = LimitSpec<std::uint8_t>::Constant(5);
    writer.AddNumeric(u8);                                                              // 1
    NumericDefinition<double> dbl;
    dbl.initial = -2.5;
    dbl.useDefaults = false;
    // Tag 7 is defined later and is 16-bit, so this limit covers both a reference to a later
    // definition and a conversion to double.
    dbl.maximum = LimitSpec<double>::Tag(7);
    dbl.minimum = LimitSpec<double>::Constant(-100.25);
    writer.AddNumeric(dbl);                                                             // 2
    StringDefinition text;
    text.encoding = 1;
    text.layoutSelector = 1;
    text.maxLength = 9;
    text.textId = 500;
    writer.AddString(text);                                                             // 3
    writer.AddDuration();                                                               // 4
    writer.AddLocal(0x3B).AddLocal(0x3D);                                               // 5, 6
    NumericDefinition<std::int16_t> s16;
    s16.initial = -3;
    writer.AddNumeric(s16);                                                             // 7
    // The same definition is written twice and differs only in this flag, so ids 3 and 8 show its
    // effect on the local copy mark.
    text.local = true;
    writer.AddString(text);                                                             // 8
    writer.AddNumeric(NumericDefinition<float>{1.5f, true, {}, {}, {}, {}});            // 9
    // Must be set before Read: the string definitions carry only the text id 500, and their
    // initial text is fetched through it.
    root.names[500] = "abcdefgh";

    Read(writer);
    ASSERT_EQ(entries.size(), 10u);

    TagValue* flag = TagRegistry::Instance().Find(0);
    EXPECT_EQ(flag->GetTypeCode(), TagTypeBool);
    EXPECT_TRUE(flag->AsBool());
    EXPECT_EQ(flag->GetIndex(), 77);
    EXPECT_EQ(flag->GetNameNode(), 12u);
    EXPECT_EQ(flag->GetFlags(), 0x28);

    auto& small = Numeric<std::uint8_t>(1);
    EXPECT_EQ(small.AsUInt8(), 9);
    EXPECT_EQ(small.GetMaximum(), 100);
    EXPECT_EQ(small.GetHighLimit(), 90);
    EXPECT_EQ(small.GetLowLimit(), 10);
    EXPECT_EQ(small.GetMinimum(), 5);
    EXPECT_EQ(small.GetFlags(), 0x10);

    auto& floating = Numeric<double>(2);
    EXPECT_EQ(floating.AsDouble(), -2.5);
    EXPECT_EQ(floating.GetMinimum(), -100.25);
    // The limit is read from tag 7 each time it is asked for, so a value stored after the reading
    // shows up at once.
    Numeric<std::int16_t>(7).SetFromInt16(40); // the maximum follows tag 7
    EXPECT_EQ(floating.GetMaximum(), 40.0);

    auto* utf16 = dynamic_cast<StringTagValue*>(TagRegistry::Instance().Find(3));
    ASSERT_NE(utf16, nullptr);
    EXPECT_EQ(utf16->GetEncoding(), DataModel::StrEncoding::Utf16LE);
    EXPECT_EQ(utf16->CopyData().GetLayout(), 4);
    // The size stays at the defined 9 bytes although the fitted text uses only 8, four units of
    // two bytes.
    EXPECT_EQ(utf16->GetSize(), 9u);
    EXPECT_EQ(utf16->GetText(), "abcd"); // the initial text is fitted to 9 bytes of UTF-16
    EXPECT_FALSE(utf16->IsLocalCopy());
    EXPECT_TRUE(TagRegistry::Instance().Find(8)->IsLocalCopy());

    EXPECT_TRUE(TagRegistry::Instance().Find(4)->IsDuration());
    // Types 0x3B and 0x3D both give a 64-bit value.
    EXPECT_EQ(TagRegistry::Instance().Find(5)->GetTypeCode(), TagTypeInt64);
    EXPECT_EQ(TagRegistry::Instance().Find(6)->GetTypeCode(), TagTypeInt64);
    EXPECT_TRUE(TagRegistry::Instance().Find(6)->IsLocalCopy());
    // This definition keeps its defaults flag, so the minimum is the lowest value of the type.
    EXPECT_EQ(Numeric<std::int16_t>(7).GetMinimum(), -32768);
    EXPECT_EQ(Numeric<float>(9).AsFloat(), 1.5f);

    // Ids are given in the order of the definitions, starting at 0. Each entry must point at the
    // very object the registry holds and at that object's own data.
    for (std::uint32_t id = 0; id < entries.size(); ++id) {
        EXPECT_EQ(entries[id].tagId, id);
        EXPECT_EQ(entries[id].value, TagRegistry::Instance().Find(id));
        EXPECT_EQ(entries[id].data, entries[id].value->GetData());
        EXPECT_EQ(entries[id].GetCommRecordIndex(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(root.GetFirstTagOfType(0x0C), 3u);
    EXPECT_EQ(root.countOfType[0x3B], 1u);
    EXPECT_EQ(root.total, 10u);
}

TEST_F(TagDefinitionReader, BitOrdinalsAndExtensionLinks)
{
    TagDefinitionWriter writer;
    // Ten other values take ids 0 to 9, so the bits get ids 10 to 12. This keeps the ordinal,
    // which counts bit tags from 0, apart from the tag id.
    for (int i = 0; i < 10; ++i) {
        writer.AddLocal(0x32);
    }
    BitDefinition bit;
    bit.word1 = 0x11111111;
    bit.flags = 0x0B;
    bit.byte = 0x42;
    bit.linkedTagId = 2;
    writer.AddBit(bit);
    // 0xFFFFFFFF means no linked tag. Only the first of the three bits names one, so a single link
    // is expected.
    bit.linkedTagId = 0xFFFFFFFF;
    writer.AddBit(bit).AddBit(bit);
    Read(writer);

    for (std::uint16_t i = 0; i < 3; ++i) {
        auto* value = dynamic_cast<BitTagValue*>(TagRegistry::Instance().Find(10u + i));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetBitOrdinal(), i);
        EXPECT_EQ(value->GetExtension().word1, 0x11111111u);
        EXPECT_EQ(value->GetExtension().byte, 0x42);
        // The flags are unpacked from the lowest bit up: 0x0B is binary 1011, which gives 1, 1, 0,
        // 1.
        EXPECT_EQ(value->GetExtension().flags, (std::array<std::uint8_t, 4>{1, 1, 0, 1}));
    }
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.begin()->first, TagRegistry::Instance().Find(10));
    EXPECT_EQ(links.begin()->second, 2u);
}

TEST_F(TagDefinitionReader, LimitsNamingAnEmptyIdShareOnePlaceholder)
{
    // The bucket has to exist before the reading. An id inside a bucket but without a value gets a
    // placeholder, while an id outside every bucket is an error.
    TagRegistry::Instance().AppendBucket(0x1000000, 219); // the internal tags, still empty
    TagDefinitionWriter writer;
    NumericDefinition<std::int32_t> linked;
    linked.useDefaults = false;
    linked.maximum = LimitSpec<std::int32_t>::Tag(0x1000005);
    linked.minimum = LimitSpec<std::int32_t>::Constant(-5);
    writer.AddNumeric(linked).AddNumeric(linked);
    NumericDefinition<std::int32_t> defaults;
    defaults.maximum = LimitSpec<std::int32_t>::Tag(0x1000006); // ignored with the defaults flag
    writer.AddNumeric(defaults);
    Read(writer);

    TagValue* placeholder = TagRegistry::Instance().Find(0x1000005);
    ASSERT_NE(placeholder, nullptr);
    // The placeholder takes the type of the limit that names it and starts at 0. Storing 12 in it
    // moves the maximum of both definitions, which shows that the second one reused it.
    EXPECT_EQ(placeholder->GetTypeCode(), TagTypeInt32);
    // A limit that is ignored must not create a placeholder either.
    EXPECT_EQ(TagRegistry::Instance().Find(0x1000006), nullptr);
    EXPECT_EQ(Numeric<std::int32_t>(0).GetMaximum(), 0);
    placeholder->SetFromInt32(12);
    EXPECT_EQ(Numeric<std::int32_t>(0).GetMaximum(), 12);
    EXPECT_EQ(Numeric<std::int32_t>(1).GetMaximum(), 12);
    EXPECT_EQ(Numeric<std::int32_t>(1).GetMinimum(), -5);
    EXPECT_EQ(Numeric<std::int32_t>(2).GetMaximum(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(TagDefinitionReader, ALimitLinkedToATagOfAnotherTypeReadsItConverted)
{
    TagDefinitionWriter writer;
    NumericDefinition<std::int16_t> linked;
    linked.useDefaults = false;
    // Ids 0 and 1 name tag 2 before its definition comes. The limits must end up at that tag and
    // not at a separate 16-bit placeholder.
    linked.maximum = LimitSpec<std::int16_t>::Tag(2);
    linked.high = LimitSpec<std::int16_t>::Tag(2);
    writer.AddNumeric(linked).AddNumeric(linked).AddRaw(0x33, {});
    Read(writer);
    // id 2 is a local unsigned 8-bit value; the limits read it as 16-bit.
    TagRegistry::Instance().Find(2)->SetFromUInt8(200);
    // 200 would turn negative as a signed 8-bit number, so this also shows that the value is
    // widened as unsigned.
    EXPECT_EQ(Numeric<std::int16_t>(0).GetMaximum(), 200);
    EXPECT_EQ(Numeric<std::int16_t>(1).GetHighLimit(), 200);
}

TEST_F(TagDefinitionReader, ALimitNamingAnIdOutsideEveryBucketFails)
{
    TagDefinitionWriter writer;
    NumericDefinition<std::uint16_t> linked;
    linked.useDefaults = false;
    // The container has a single definition, so its bucket covers only id 0 and nothing covers
    // 5000.
    linked.minimum = LimitSpec<std::uint16_t>::Tag(5000);
    writer.AddNumeric(linked);
    EXPECT_EQ(ErrorOf(writer), "Tag definitions: a limit names a tag that does not exist (Cannot find bucket for tagID=5000)");
}

TEST_F(TagDefinitionReader, SystemValuesAreRegisteredAndMarked)
{
    TagDefinitionWriter writer;
    writer.AddSystemValue(0x20, 18).AddSystemValue(0x21, 240).AddSystemValue(0x23, 241).AddSystemValue(0x23, 242);
    writer.AddSystemValue(0x22, 240);
    Read(writer);
    EXPECT_EQ(root.systemValues[18].size(), 1u);
    // Ids 1 and 4 both carry 240, under types 0x21 and 0x22, and both are recorded.
    EXPECT_EQ(root.systemValues[240].size(), 2u);
    EXPECT_EQ(root.systemValues[241].front(), TagRegistry::Instance().Find(2));
    // The three marks stand for ids 240, 241 and 242 in that order. Entry 4 also has 240, but
    // under type 0x22 it gets no mark, so the type counts as well as the id.
    EXPECT_EQ(entries[0].systemFunction, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(entries[1].systemFunction, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(entries[2].systemFunction, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(entries[3].systemFunction, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(entries[4].systemFunction, (std::array<bool, 3>{false, false, false}));
}

TEST_F(TagDefinitionReader, BadDefinitionsEndTheReadingWithTheirTexts)
{
    TagDefinitionWriter encoding15;
    encoding15.AddBool(false);
    StringDefinition text;
    text.encoding = 15;
    encoding15.AddString(text);
    EXPECT_EQ(ErrorOf(encoding15), "Tag definitions: definition 1: TagDefContainerDeserializer::DeserializeString() internal error!");
    // These faults show up only while values are being made, after the bucket exists, so the bool
    // of definition 0 remains.
    EXPECT_NE(TagRegistry::Instance().Find(0), nullptr); // values made before stay

    // The failed reading left its bucket and value behind; the next container needs an empty
    // registry, because its ids start at 0 again.
    TagRegistry::DestroyInstance();
    TagDefinitionWriter duration;
    duration.AddRaw(0x0D, {0, 1, 0, 0});
    EXPECT_EQ(ErrorOf(duration), "Tag definitions: definition 0: TagDefinitionContainerDeserializer::DeserializeDuration() invalid format");

    TagRegistry::DestroyInstance();
    TagDefinitionWriter function;
    // 239 is the nearest id below the accepted range of 240 to 242.
    function.AddSystemValue(0x23, 239);
    EXPECT_EQ(ErrorOf(function), "Tag definitions: definition 0: unknown system value function ID 239");
}

TEST_F(TagDefinitionReader, TruncatedOrInconsistentContainersFailBeforeAnythingIsMade)
{
    TagDefinitionWriter writer;
    // The container takes 88 bytes and the file 104. Each definition starts with a 20-byte header:
    // definition 0 runs from 16 to 40 with 4 bytes of data, and definition 1 has its header at 40
    // and 44 bytes of data from 60 to 104.
    writer.AddBool(true).AddNumeric(NumericDefinition<std::int64_t>{});

    // Three headers would need 60 bytes, which the 88 present can hold, so the plain check of the
    // count passes and the walk fails where definition 2 would start.
    EXPECT_EQ(ErrorOf(writer, 1),
              "Tag definitions: the file ends before definition 2 (20 bytes needed at position 104; the file has 104 "
              "bytes)");
    EXPECT_EQ(TagRegistry::Instance().GetBucketCount(), 0u);

    EXPECT_EQ(ErrorOf(writer, 0, 1),
              "Tag definitions: the file ends before the data of definition 1 (44 bytes needed at position 60; the file "
              "has 103 bytes)");
    // 1000000002 headers of 20 bytes are 20000000040 bytes, more than 32 bits can hold, so the
    // size must be worked out in a wider type. This check comes before any single definition is
    // looked at.
    EXPECT_EQ(ErrorOf(writer, 1000000000),
              "Tag definitions: the file ends before the 1000000002 definitions the header counts (20000000040 bytes "
              "needed at position 16; the file has 104 bytes)");
    EXPECT_EQ(TagRegistry::Instance().GetBucketCount(), 0u);
    EXPECT_TRUE(entries.empty());

    TagDefinitionWriter unknown;
    // Definition 0 is valid, yet no bucket appears: the types of all definitions are checked
    // before the first value is made.
    unknown.AddBool(true).AddRaw(0x0E, {0, 0, 0, 0});
    EXPECT_EQ(ErrorOf(unknown), "Tag definitions: definition 1 has the unknown type 0x0E");
    EXPECT_EQ(TagRegistry::Instance().GetBucketCount(), 0u);
}

TEST_F(TagDefinitionReader, APositionBeyondTheFileFails)
{
    TagDefinitionWriter writer;
    writer.AddBool(false);
    MemorySectionSource small(std::vector<std::uint8_t>(10, 0));
    // 0xFFFFFFF0 is 4294967280. Adding a 20-byte header in 32 bits would wrap round to 4, which
    // lies inside the 10-byte file, so the position has to be compared without such a wrap.
    TagDefinitionReadContext context(1, small, 0xFFFFFFF0u, links, root, systemValues);
    try {
        TagDefinitionContainerDeserializer::DeserializeAll(context, entries);
        FAIL() << "a position past the end";
    } catch (const SectionFormatError& error) {
        EXPECT_STREQ("Tag definitions: its position 4294967280 lies past the end of the file (10 bytes)", error.what());
    }
}

} // namespace
