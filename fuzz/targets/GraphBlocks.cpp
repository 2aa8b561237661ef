// The graph block section of the project file and the graph array table, read as the project
// read does, over a registry with a tag of each value type (ids 0 to 13); every block made then
// takes one sample. The input starts with the block count (up to 7); the rest is the section,
// read as the array table too. Sample counts are cut to 16 bits: larger rings only cost memory.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "shell/ProjectStream.h"
#include "tags/NumericValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "trends/GraphBlockManager.h"
#include "trends/GraphBlockThread.h"
#include "utility/Exceptions.h"
#include "utility/GuiCallQueue.h"

namespace {

template <class T>
void Add(std::uint32_t id)
{
    TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<T>>(T{})));
}

void FillRegistry()
{
    TagRegistry::DestroyInstance();
    TagRegistry::Instance().AppendBucket(0, 16);
    Add<bool>(2);
    Add<std::int8_t>(3);
    Add<std::int16_t>(4);
    Add<std::int32_t>(5);
    Add<std::int64_t>(6);
    Add<std::uint8_t>(7);
    Add<std::uint16_t>(8);
    Add<std::uint32_t>(9);
    Add<std::uint64_t>(10);
    Add<float>(11);
    Add<double>(12);
    TagRegistry::Instance().SetValue(
        13, TagRegistry::ValueWord::Owned(std::make_unique<StringTagValue>(8, DataModel::StrEncoding::Utf8)));
}

// Walks the records as the reader does and cuts each sample count to 16 bits.
void CutSampleCounts(std::vector<std::uint8_t>& bytes, std::uint16_t count)
{
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < count && at + GraphBlockRecord::Size <= bytes.size(); ++i) {
        bytes[at + 6] = 0;
        bytes[at + 7] = 0;
        at += GraphBlockRecord::Size + GraphBlockRecord::TagRecordSize * bytes[at + 2];
    }
}

} // namespace

HMI_FUZZ_TARGET(graph_blocks)
{
    Fuzz::Input input(data, size);
    const std::uint16_t count = static_cast<std::uint16_t>(input.U8() % 8);
    std::vector<std::uint8_t> section = input.Rest();
    CutSampleCounts(section, count);
    const std::string path = Fuzz::WriteScratchFile("graphblocks/section.bin", section);
    FillRegistry();
    {
        GraphBlockManager manager;
        ProjectStream stream;
        Fuzz::Check(stream.Open(path), "the section file opens");
        manager.ReadRecords(stream, 0, static_cast<std::uint16_t>(section.size() / 8 + 1));
        try {
            if (manager.CreateGraphBlocks(stream, 0, count, 0)) {
                Fuzz::Check(manager.GetBlockCount() <= count, "no more blocks than records");
            }
        } catch (const Exception&) {
            // A bad tag fails the project load with its text.
        }
        for (std::size_t i = 0; i < manager.GetBlockCount(); ++i) {
            GraphBlock* block = manager.GetBlock(i);
            Fuzz::Check(block != nullptr && block->GetCapacity() >= 1, "a made block has a ring");
            block->StartStop(true);
            GraphBlockThread thread(*block);
            thread.SetWait([](std::uint32_t) { return 3u; });
            thread.SetSleep([](std::uint32_t) {});
            thread.Cycle();
            Fuzz::Check(block->GetSampleCount() < block->GetCapacity(), "the ring holds at most capacity - 1");
            for (const auto& sampler : block->LiveSamplers()) {
                (void)sampler->GetValue(0);
            }
        }
    }
    GuiCallQueue::Instance().Clear();
    TagRegistry::DestroyInstance();
}
