// The blocks a project's records make: the writer's records read back through a project stream.

#include "TrendsTestSupport.h"

#include "tests/fixtures/TempDir.h"
#include "platform/os/DeviceConfig.h"
#include "shell/ProjectStream.h"
#include "trends/SampledGraphBlock.h"
#include "utility/Exceptions.h"

#include <fstream>

namespace {

using namespace TrendsTest;

// Create runs the whole path a test needs: specs become bytes, the bytes a file, and the manager
// builds its blocks from a stream over that file. Tests then look at the manager's blocks, the
// recorded messages or the exception text. Create can be called repeatedly in one test; the file
// is overwritten, but the manager stays the same.
class GraphBlockRecordsTest : public TrendsFixture {
protected:
    // Paths name the machine's own files, not the device's.
    GraphBlockRecordsTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    // DeviceConfig is a singleton that outlives the fixture, so the root set in the constructor
    // has to be cleared or it would carry over into later tests.
    ~GraphBlockRecordsTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Writes the blocks' bytes to a file and hands the manager a stream over it, at offset 16.
    bool Create(const std::vector<ProjectWriter::GraphBlockSpec>& specs, std::size_t truncateBy = 0)
    {
        ProjectWriter::GraphBlockSection section;
        for (const auto& spec : specs) {
            section.Add(spec);
        }
        // The 16 filler bytes make a reader that ignores the offset hit 0xAA instead of a record.
        // The section is given the same 16, so that both sides agree on where it starts.
        std::vector<std::uint8_t> bytes(16, 0xAA);
        const std::vector<std::uint8_t> records = section.Bytes(16);
        bytes.insert(bytes.end(), records.begin(), records.end());
        // Cuts the tail off the last record to imitate a short file. truncateBy must not exceed
        // the size, as the unsigned subtraction would wrap.
        bytes.resize(bytes.size() - truncateBy);
        const auto path = dir / "blocks.bin";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ProjectStream opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path.string()));
        return manager->CreateGraphBlocks(stream, 16, static_cast<std::uint16_t>(specs.size()), 0);
    }

    // Yields the exception's text, or "(none)" if nothing was thrown. Create's result is dropped,
    // so a load that merely returns false also reads as "(none)".
    std::string CreateFailure(const ProjectWriter::GraphBlockSpec& spec)
    {
        try {
            Create({spec});
        } catch (const Exception& error) {
            return error.what();
        }
        return "(none)";
    }

    TestSupport::TempDir dir;
};

TEST_F(GraphBlockRecordsTest, WriterDefaultsReadAsTheReaderDefaults)
{
    ProjectWriter::GraphBlockSpec spec;
    // With no tags the writer's output is one block record and nothing after it. The size check
    // has to stop the test on a mismatch, since the comparison and the copy below both assume
    // exactly that many bytes.
    spec.tags = {};
    const std::vector<std::uint8_t> bytes = spec.Bytes();
    ASSERT_EQ(bytes.size(), GraphBlockRecord::Size);
    GraphBlockRecord::Bytes expected = GraphBlockRecord::Defaults();
    expected[8] = 1; // the writer's interval of 1 s
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
    GraphBlockRecord::Bytes record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    const GraphBlockRecord parsed = GraphBlockRecord::Parse(record);
    EXPECT_EQ(parsed.id, 0xFFFF);
    EXPECT_EQ(parsed.start.tagId, GraphTriggerRecord::NoTag);
    EXPECT_EQ(parsed.stop.tagId, GraphTriggerRecord::NoTag);
    EXPECT_EQ(parsed.confirmations, (std::array<std::int16_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(parsed.operands[0], 0xFFFFFFFFu);
}

TEST_F(GraphBlockRecordsTest, BlocksTakeTheirRecordsFieldsAndIndexes)
{
    ProjectWriter::GraphBlockSpec first = Block(7, {Level, Temperature}, 600);
    first.stopDelay = 5;
    first.optionsA = 0x01;
    ASSERT_TRUE(Create({first, Block(8, {Motor})}));
    ASSERT_EQ(manager->GetBlockCount(), 2u);
    GraphBlock& block = *manager->FindGraphBlock(7);
    // The ring has one slot more than the 600 samples asked for.
    EXPECT_EQ(block.GetCapacity(), 601u);
    EXPECT_EQ(block.GetTagCount(), 2u);
    EXPECT_EQ(block.GetStopDelay(), 5u);
    EXPECT_EQ(block.GetInterval(), 1000);
    ASSERT_EQ(block.LiveSamplers().size(), 2u);
    EXPECT_EQ(block.LiveSamplers()[1]->GetTagId(), static_cast<std::uint32_t>(Temperature));
    EXPECT_EQ(block.LiveSamplers()[1]->GetNameId(), static_cast<std::int32_t>(0xC0000 + Temperature));
    EXPECT_EQ(manager->GetBlock(1)->GetBlockIndex(), block.GetBlockIndex() + 1);
    EXPECT_EQ(manager->FindGraphBlock(9), nullptr);
}

TEST_F(GraphBlockRecordsTest, ZeroBlocksSucceedAndAShortReadFails)
{
    EXPECT_TRUE(Create({}));
    EXPECT_EQ(manager->GetBlockCount(), 0u);
    // The last 4 bytes of the second block are missing. That is reported by the return value,
    // whereas a bad tag throws.
    EXPECT_FALSE(Create({Block(1, {Level}), Block(2, {Level, Speed})}, 4));
}

TEST_F(GraphBlockRecordsTest, TwoRefusedRecordsShiftTheLaterBlocksDown)
{
    MessageRecorder messages;
    // The first record of an ID wins and a repeat is skipped with a message, yet the load still
    // succeeds. Block 3 is the fifth record but ends up at index 2, so positions in the manager do
    // not match positions in the file.
    ASSERT_TRUE(Create({Block(1, {Level}), Block(1, {Speed}), Block(2, {Level}), Block(2, {Speed}), Block(3, {Motor})}));
    ASSERT_EQ(manager->GetBlockCount(), 3u);
    EXPECT_EQ(manager->GetBlock(0)->GetId(), 1);
    EXPECT_EQ(manager->GetBlock(1)->GetId(), 2);
    EXPECT_EQ(manager->GetBlock(2)->GetId(), 3);
    // The first block 2 samples Level and the refused one Speed, so this tells which of them was
    // kept.
    EXPECT_EQ(manager->GetBlock(1)->LiveSamplers()[0]->GetTagId(), static_cast<std::uint32_t>(Level));
    const auto texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "GraphBlock with ID 1 already defined. Please check configuration.");
    EXPECT_EQ(texts[1], "GraphBlock with ID 2 already defined. Please check configuration.");
}

TEST_F(GraphBlockRecordsTest, ARingLargerThanTheMemoryIsRefusedAndTheOthersAreMade)
{
    MessageRecorder messages;
    // With the extra slot, 0xFFFFFFFF samples would wrap to a capacity of 0 in 32 bits. 0xFFFFFFFE
    // just fits, but is then multiplied by 255 tags. Both must be refused before block 3 is made.
    ASSERT_TRUE(Create({Block(1, {Level}, 0xFFFFFFFF), Block(2, std::vector<std::uint32_t>(255, Level), 0xFFFFFFFE), Block(3, {Level})}));
    ASSERT_EQ(manager->GetBlockCount(), 1u);
    EXPECT_EQ(manager->GetBlock(0)->GetId(), 3);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{
                                    "GraphBlock with ID 1 needs more memory than is available. Please check configuration.",
                                    "GraphBlock with ID 2 needs more memory than is available. Please check configuration."}));
}

TEST_F(GraphBlockRecordsTest, BadTagsFailTheLoadWithTheirTexts)
{
    // Bit 0x02 of optionsA turns the interval into a tag ID, and bit 0x08 of optionsB does so for
    // operand 1. Each is then given a tag of the wrong kind: a string for the time, a number for
    // the text.
    ProjectWriter::GraphBlockSpec intervalTag = Block(1, {Level});
    intervalTag.optionsA = 0x02;
    intervalTag.interval = Text;
    ProjectWriter::GraphBlockSpec operandTag = Block(1, {Level});
    operandTag.optionsB = 0x08;
    operandTag.operands[1] = Level;
    const struct {
        const char* what;
        ProjectWriter::GraphBlockSpec spec;
        const char* text;
    } cases[] = {
        {"string tag", Block(1, {Level, Text}), "Unsupported graph block tag value type"},
        {"interval tag not numeric", intervalTag, "Invalid time tag"},
        {"operand tag not a string", operandTag, "Invalid string tag ID"},
        {"unknown tag", Block(1, {Level, Missing}), "Tag not found"},
    };
    // In the string and unknown tag cases the bad tag follows a good one, so checking just the
    // first tag would not be enough.
    for (const auto& c : cases) {
        EXPECT_EQ(CreateFailure(c.spec), c.text) << c.what;
    }
}

TEST_F(GraphBlockRecordsTest, IntervalFromATagAndTextsFromTheNameTable)
{
    ProjectWriter::GraphBlockSpec spec = Block(1, {Level});
    spec.optionsA = 0x02;
    spec.interval = Interval;
    spec.optionsB = 0x04;
    // Bit 0x04 makes operand 0 a tag ID, operand 1 is looked up in the name table, and 0xFFFFFFFF
    // stands for no text and gives an empty string.
    spec.operands = {Text, 0xC0001, 0xFFFFFFFF};
    settings->names[0xC0001] = "trend_YYYYMMDD";
    ASSERT_TRUE(Create({spec}));
    GraphBlock& block = *manager->GetBlock(0);
    // The tags are set after the block exists, so interval and text must be read from them at each
    // call; a tag value of 2 s comes back as 2000 ms.
    interval->SetFromUInt16(2);
    EXPECT_EQ(block.GetInterval(), 2000);
    TagRegistry::Instance().Find(Text)->SetFromString("archive");
    EXPECT_EQ(block.GetOperand(0).GetText(), "archive");
    EXPECT_EQ(block.GetOperand(1).GetText(), "trend_YYYYMMDD");
    EXPECT_EQ(block.GetOperand(2).GetText(), "");
}

TEST_F(GraphBlockRecordsTest, ArrayTableReadsItsRecordsAndAnswersOutOfRange)
{
    ProjectWriter::GraphArraySection arrays;
    arrays.Add(20, 4);
    arrays.Add(0x1234, 10);
    const std::vector<std::uint8_t> bytes = arrays.Bytes(0);
    const auto path = dir / "arrays.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    ProjectStream stream;
    ASSERT_TRUE(stream.Open(path.string()));
    ASSERT_TRUE(manager->ReadRecords(stream, 0, 2));
    const GraphArrayTable& table = manager->GetArrayTable();
    EXPECT_EQ(table.GetFirstTagId(1), 0x1234u);
    EXPECT_EQ(table.GetElementCount(0), 4u);
    // Two records were read, so index 2 is the first one out of range. It answers with the no-tag
    // ID and a count of 0 instead of failing.
    EXPECT_EQ(table.GetFirstTagId(2), 0xFFFFFFFFu);
    EXPECT_EQ(table.GetElementCount(2), 0u);
    // Starting 8 bytes in leaves too little data for two records, so the read fails; asking for
    // zero records succeeds.
    EXPECT_FALSE(manager->ReadRecords(stream, 8, 2));
    EXPECT_TRUE(manager->ReadRecords(stream, 0, 0));
}

} // namespace
