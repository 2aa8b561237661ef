#pragma once
// What the project read needs of the trend subsystem: the graph factory, and the graph-block
// manager that reads its records and creates the graph blocks. The do-nothing variants have
// no graph blocks.

#include <cstdint>

class ProjectStream;

class GraphFactoryAbs {
public:
    virtual ~GraphFactoryAbs() = default;
};

class GraphFactoryNull : public GraphFactoryAbs {};

class GraphBlockManagerAbs {
public:
    virtual ~GraphBlockManagerAbs() = default;
    // count configuration records of 8 bytes at the position.
    virtual bool ReadRecords(ProjectStream& stream, uint32_t position, uint16_t count) = 0;
    virtual bool CreateGraphBlocks(ProjectStream& stream, uint32_t position, uint16_t count, uint32_t value) = 0;
    virtual void StartContinuousSaving() = 0;
    // The thread of every graph block: started when the GUI runner is made, stopped when it goes.
    virtual void StartAll() = 0;
    virtual void StopAll() = 0;
};

class GraphBlockManagerNull : public GraphBlockManagerAbs {
public:
    bool ReadRecords(ProjectStream&, uint32_t, uint16_t) override { return true; }
    bool CreateGraphBlocks(ProjectStream&, uint32_t, uint16_t, uint32_t) override { return true; }
    void StartContinuousSaving() override {}
    void StartAll() override {}
    void StopAll() override {}
};
