/*
 * Builds the graph blocks from the project stream and passes requests that name a block id on to
 * that block. CreateGraphBlocks reads one record after another with its tag records, and
 * CreateGraphBlock makes a block of it or refuses it. The settings have to be in place before
 * that, as they are handed to each block when it is made. Saving, starting and stopping then walk
 * the blocks in index order up to m_count and skip empty slots. An id that no block has gives 0 or
 * null, not an error.
 */
#include "trends/GraphBlockManager.h"

#include "shell/ProjectStream.h"
#include "trends/GraphBlockSettings.h"
#include "trends/SampledGraphBlock.h"
#include "utility/SystemInformation.h"
#include "utility/SystemMessagePosters.h"

#include <string>

// Starts with null settings objects instead of a null pointer, because CreateGraphBlock
// dereferences m_settings without a test.
GraphBlockManager::GraphBlockManager(bool remote)
    : m_settings(std::make_shared<GraphBlockSettingsNull>()), m_remote(remote)
{
}

GraphBlockManager::~GraphBlockManager()
{
    // In index order: each block's thread ends before the block goes.
    for (auto& block : m_blocks) {
        // Reset one by one because the standard does not fix the order in which a vector destroys
        // its elements.
        block.reset();
    }
}

void GraphBlockManager::SetSettings(std::shared_ptr<GraphBlockSettingsAbs> settings)
{
    m_settings = std::move(settings);
}

void GraphBlockManager::AttachProject(ProjectRoot& root)
{
    m_settings = std::make_shared<GraphBlockSettingsOfRoot>(root);
}

bool GraphBlockManager::ReadRecords(ProjectStream& stream, std::uint32_t position, std::uint16_t count)
{
    return m_arrays.Read(stream, position, count);
}

bool GraphBlockManager::CreateGraphBlocks(ProjectStream& stream, std::uint32_t position, std::uint16_t count,
                                          std::uint32_t)
{
    // Blocks made earlier stay as they are in this case; any other count drops them first.
    if (count == 0) {
        return true;
    }
    m_blocks.clear();
    m_blocks.resize(count);
    if (!stream.Seek(position)) {
        return false;
    }
    std::size_t total = count;
    // Each pass reads one record, and a refused one shrinks total instead of advancing i. With
    // three records of which the second is refused, the third lands at index 1 with total at 2,
    // and the loop ends after three reads.
    for (std::size_t i = 0; i < total;) {
        GraphBlockRecord::Bytes bytes = GraphBlockRecord::Defaults();
        if (!stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
            return false;
        }
        const GraphBlockRecord record = GraphBlockRecord::Parse(bytes);
        std::vector<std::uint8_t> tagBytes(static_cast<std::size_t>(record.tagCount) * GraphBlockRecord::TagRecordSize);
        // The tag records are read before the block record is judged. Otherwise a refused record
        // would leave the stream in front of its tags, and the next read would take them for a
        // block.
        if (!tagBytes.empty() && !stream.Read(tagBytes.data(), static_cast<std::uint32_t>(tagBytes.size()))) {
            return false;
        }
        if (CreateGraphBlock(record, GraphBlockRecord::ParseTags(tagBytes), i)) {
            ++i;
        } else {
            --total;
        }
    }
    m_blocks.resize(total);
    m_count = total;
    return true;
}

bool GraphBlockManager::CreateGraphBlock(const GraphBlockRecord& record, const std::vector<GraphBlockTagRecord>& tags,
                                         std::size_t index)
{
    // Ids name the blocks for the functions, buttons and graphs: a second block of an id could
    // never be reached, so it is refused by its id.
    if (FindGraphBlock(record.id) != nullptr) {
        SystemMessage::PostError("GraphBlock with ID " + std::to_string(record.id) +
                                     " already defined. Please check configuration.",
                                 SystemMessage::Action::None);
        return false;
    }
    // A damaged record can ask for billions of samples: a ring the panel cannot hold would end
    // the runtime instead of the one block.
    const std::uint64_t ringBytes = (static_cast<std::uint64_t>(record.samples) + 1) * (8u + 8u * tags.size());
    if (static_cast<std::uint64_t>(record.samples) + 1 > 0xFFFFFFFFu || ringBytes > KTN::Utility::GetAvailableMemory()) {
        SystemMessage::PostError("GraphBlock with ID " + std::to_string(record.id) +
                                     " needs more memory than is available. Please check configuration.",
                                 SystemMessage::Action::None);
        return false;
    }
    // Inside CreateGraphBlocks the vector is large enough already. A direct call may name a higher
    // index, and the slots between stay null.
    if (index >= m_blocks.size()) {
        m_blocks.resize(index + 1);
    }
    m_blocks[index] = std::make_unique<SampledGraphBlock>(*this, *m_settings, record, tags, m_remote);
    m_count = std::max(m_count, index + 1);
    return true;
}

void GraphBlockManager::StartContinuousSaving()
{
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_blocks[i]) {
            m_blocks[i]->SetupContinuousSaving();
        }
    }
}

void GraphBlockManager::StartAll()
{
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_blocks[i]) {
            m_blocks[i]->Start();
        }
    }
}

void GraphBlockManager::StopAll()
{
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_blocks[i]) {
            // The qualified call runs WorkerThread's own Stop without virtual dispatch, whatever
            // Stop a block class declares.
            m_blocks[i]->WorkerThread::Stop();
        }
    }
}

GraphBlock* GraphBlockManager::GetBlock(std::size_t index) const
{
    return index < m_count ? m_blocks[index].get() : nullptr;
}

GraphBlock* GraphBlockManager::FindGraphBlock(std::uint16_t id)
{
    for (const auto& block : m_blocks) {
        // The null test is needed while CreateGraphBlocks runs: the vector has its full size by
        // then, but the later slots are still empty.
        if (block && block->GetId() == id) {
            return block.get();
        }
    }
    return nullptr;
}

// Mode -1 toggles the block, 0 stops it and any other value starts it. The result says only
// whether the id was found.
std::int32_t GraphBlockManager::StartStopGraphBlock(std::uint16_t id, std::int32_t mode)
{
    GraphBlock* block = FindGraphBlock(id);
    if (block == nullptr) {
        return 0;
    }
    block->StartStop(mode == -1 ? !block->IsRunning() : mode != 0);
    return 1;
}

TagValue* GraphBlockManager::FindRunningStateValue(std::uint16_t id)
{
    GraphBlock* block = FindGraphBlock(id);
    return block != nullptr ? block->GetRunningStateValue() : nullptr;
}

std::int32_t GraphBlockManager::ResetViewers(std::uint16_t id)
{
    GraphBlock* block = FindGraphBlock(id);
    if (block == nullptr) {
        return 0;
    }
    block->ResetLiveGraphs();
    return 1;
}

std::int32_t GraphBlockManager::RepaintViewers(std::uint16_t id)
{
    GraphBlock* block = FindGraphBlock(id);
    if (block == nullptr) {
        return 0;
    }
    block->InvalidateLiveGraphs();
    return 1;
}
