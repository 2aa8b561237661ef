#pragma once
// What the project read and the layers beside the trends need of the trend subsystem: the graph
// factory, and the graph-block manager that reads its records, creates the graph blocks, starts
// and stops their recording and finds them by id. The do-nothing variants have no graph blocks.

#include <cstdint>
#include <memory>

class ProjectRoot;
class ScreenControlFactoryAbs;
class TrendButtonLinksAbs;
class ProjectStream;
class TagValue;

class GraphFactoryAbs {
public:
    virtual ~GraphFactoryAbs() = default;
    // The maker of the screen's trend graphs and legends, which the screen objects' readers hand
    // their records to; null: they stay inert.
    virtual std::shared_ptr<ScreenControlFactoryAbs> CreateScreenControls() { return nullptr; }
    // Where the graph-time buttons meet their graphs; null: they stay unlinked.
    virtual TrendButtonLinksAbs* GetButtonLinks() { return nullptr; }
};

class GraphFactoryNull : public GraphFactoryAbs {};

// One graph block as the special functions and buttons see it.
class GraphBlockAbs {
public:
    virtual ~GraphBlockAbs() = default;
    virtual std::uint16_t GetId() const = 0;
    virtual bool IsRunning() const = 0;
    // Requests recording on or off (refused while the opposite trigger holds).
    virtual void StartStop(bool start) = 0;
    // Forgets the recorded samples.
    virtual void ClearBuffer() = 0;
    // The stand-alone value that mirrors the running state (1 or 0).
    virtual TagValue* GetRunningStateValue() = 0;
};

class GraphBlockManagerAbs {
public:
    virtual ~GraphBlockManagerAbs() = default;
    // The project the blocks belong to; the root calls it once, right after making the manager.
    virtual void AttachProject(ProjectRoot& root) = 0;
    // The graph array table: count configuration records of 8 bytes at the position.
    virtual bool ReadRecords(ProjectStream& stream, uint32_t position, uint16_t count) = 0;
    virtual bool CreateGraphBlocks(ProjectStream& stream, uint32_t position, uint16_t count, uint32_t value) = 0;
    virtual void StartContinuousSaving() = 0;
    // The thread of every graph block: started when the GUI runner is made, stopped when it goes.
    virtual void StartAll() = 0;
    virtual void StopAll() = 0;
    // The first block with the id, or null.
    virtual GraphBlockAbs* FindGraphBlock(std::uint16_t id) = 0;
    // Mode -1 toggles, 0 stops, anything else starts; 1 when a block has the id, else 0.
    virtual int32_t StartStopGraphBlock(std::uint16_t id, int32_t mode) = 0;
    // The running-state value of the first block with the id, or null.
    virtual TagValue* FindRunningStateValue(std::uint16_t id) = 0;
};

class GraphBlockManagerNull : public GraphBlockManagerAbs {
public:
    void AttachProject(ProjectRoot&) override {}
    bool ReadRecords(ProjectStream&, uint32_t, uint16_t) override { return true; }
    bool CreateGraphBlocks(ProjectStream&, uint32_t, uint16_t, uint32_t) override { return true; }
    void StartContinuousSaving() override {}
    void StartAll() override {}
    void StopAll() override {}
    GraphBlockAbs* FindGraphBlock(std::uint16_t) override { return nullptr; }
    int32_t StartStopGraphBlock(std::uint16_t, int32_t) override { return 0; }
    TagValue* FindRunningStateValue(std::uint16_t) override { return nullptr; }
};
