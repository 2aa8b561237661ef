#pragma once
// Creates the project's graph blocks once, while the project is read, owns them in record order,
// finds them by id for the special functions, buttons and trend graphs, starts and stops their
// threads with the GUI runner and takes the requests a block makes back (stop after the stop
// delay, repaint or reset the graphs shown on it). It also holds the graph array table.

#include "project/GraphBlockManagerAbs.h"
#include "trends/GraphArrayTable.h"
#include "trends/GraphBlock.h"
#include "trends/GraphBlockRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

class GraphBlockSettingsAbs;

class GraphBlockManager final : public GraphBlockManagerAbs {
public:
    explicit GraphBlockManager(bool remote = false);
    ~GraphBlockManager() override;
    GraphBlockManager(const GraphBlockManager&) = delete;
    GraphBlockManager& operator=(const GraphBlockManager&) = delete;

    // Tests hand in settings of their own; AttachProject takes the project root's. Both come
    // before the blocks are made: the blocks keep the settings they were made with.
    void SetSettings(std::shared_ptr<GraphBlockSettingsAbs> settings);

    void AttachProject(ProjectRoot& root) override;
    bool ReadRecords(ProjectStream& stream, std::uint32_t position, std::uint16_t count) override;
    // Reads count block records with their tag records from the position and makes a block of
    // each; a refused record leaves its index to the next. False when a read fails; the
    // construction's Exception ("Tag not found", ...) leaves it.
    bool CreateGraphBlocks(ProjectStream& stream, std::uint32_t position, std::uint16_t count,
                           std::uint32_t value) override;
    void StartContinuousSaving() override;
    void StartAll() override;
    void StopAll() override;
    GraphBlock* FindGraphBlock(std::uint16_t id) override;
    std::int32_t StartStopGraphBlock(std::uint16_t id, std::int32_t mode) override;
    TagValue* FindRunningStateValue(std::uint16_t id) override;
    void SetSpecialFunctions(std::weak_ptr<SF::SpecialFunctionsAbs> functions) override
    {
        m_functions = std::move(functions);
    }
    // The registry while it lives, else null.
    std::shared_ptr<SF::SpecialFunctionsAbs> GetSpecialFunctions() const { return m_functions.lock(); }

    // Refused (false, with a system message) when a block of the record's id exists already.
    bool CreateGraphBlock(const GraphBlockRecord& record, const std::vector<GraphBlockTagRecord>& tags, std::size_t index);
    std::int32_t ResetViewers(std::uint16_t id);
    std::int32_t RepaintViewers(std::uint16_t id);

    std::size_t GetBlockCount() const { return m_count; }
    GraphBlock* GetBlock(std::size_t index) const;
    const GraphArrayTable& GetArrayTable() const { return m_arrays; }
    GraphArrayTable& GetArrayTable() { return m_arrays; }

private:
    std::vector<std::unique_ptr<GraphBlock>> m_blocks;
    std::size_t m_count = 0;
    std::shared_ptr<GraphBlockSettingsAbs> m_settings;
    GraphArrayTable m_arrays;
    bool m_remote;
    std::weak_ptr<SF::SpecialFunctionsAbs> m_functions;
};
