#pragma once
// The graph blocks of a project: the 80-byte block records, each followed by its 8-byte tag
// records (tag id, name key), and the graph array table of 8-byte records (first tag id,
// element count). A field a block leaves alone keeps the reader's default.

#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/Section.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ProjectWriter {

class ProjectFile;

struct GraphTriggerSpec {
    uint32_t tagId = 0xFFFFFFFF;
    uint32_t valueLow = 0;
    uint32_t valueHigh = 0;
    // 0 equal, 1 less, 2 less or equal, 3 greater, 4 greater or equal; 5-7 no trigger.
    uint8_t mode = 0;
};

struct GraphBlockSpec {
    struct Tag {
        uint32_t tagId = 0;
        uint32_t nameKey = 0xFFFFFFFF;
    };
    uint16_t id = 0xFFFF;
    // Bit 0: empty the ring at every start; bit 1: the interval is a tag.
    uint8_t optionsA = 0;
    uint32_t samples = 0;
    // Seconds, or the interval tag's id with options A bit 1.
    uint64_t interval = 1;
    GraphTriggerSpec start;
    GraphTriggerSpec stop;
    uint16_t stopDelay = 0;
    // The confirmation dialog (keyboard index) of each archive operation; -1 none.
    int16_t confirmSaveAs = -1;
    int16_t confirmLoad = -1;
    int16_t confirmDelete = -1;
    int16_t confirmSave = -1;
    uint8_t optionsB = 0;
    uint16_t archiveCount = 0;
    std::array<uint32_t, 3> operands{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    std::vector<Tag> tags;

    // The block record and its tag records.
    std::vector<uint8_t> Bytes() const;
};

class GraphBlockSection : public Section {
public:
    void Add(const GraphBlockSpec& block) { m_blocks.push_back(block); }
    uint32_t Count() const override { return static_cast<uint32_t>(m_blocks.size()); }
    std::vector<uint8_t> Bytes(uint32_t position) const override;

private:
    std::vector<GraphBlockSpec> m_blocks;
};

class GraphArraySection : public RecordSection {
public:
    GraphArraySection() : RecordSection(8) {}
    void Add(uint32_t firstTagId, uint16_t elementCount);
};

// Places the blocks (and the header word handed to their creation) in the project file.
void SetGraphBlocks(ProjectFile& file, std::shared_ptr<GraphBlockSection> blocks, uint32_t creationWord = 0);
void SetGraphArrays(ProjectFile& file, std::shared_ptr<GraphArraySection> arrays);
// One block of 60 samples recording one tag and archiving it into the project's "data/".
void SetArchivingBlock(ProjectFile& file, uint16_t blockId, uint32_t tagId);

} // namespace ProjectWriter
