#pragma once
// What the project read and the layers beside the trends need of the trend subsystem: the graph
// factory, and the graph-block manager that reads its records, creates the graph blocks, starts
// and stops their recording and finds them by id. The do-nothing variants have no graph blocks.

#include "project/FileListOrder.h"

#include <cstdint>
#include <memory>

class DisplayableValue;
class ProjectRoot;
namespace SF {
class ScreenObject;
class SpecialFunctionsAbs;
} // namespace SF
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

    // --- archive files (the do-nothing answers: a block without archiving) ---
    // Records the special function whose file operation runs once the file is named.
    virtual void SetArchiveOperation(std::uint16_t id) { (void)id; }
    // The block's file-name value (300 characters), emptied; the operation goes on when it
    // changes. Null when it cannot be made.
    virtual DisplayableValue* TakeFileNameValue() { return nullptr; }
    // Empties the file-name value without going on.
    virtual void ClearFileNameValue() {}
    // Opens the selection list of the archive folder's "*.gdb" files, sorted as the project's
    // file lists are, for the calling object, bound to the file-name value. False when there is
    // no list to show.
    virtual bool OpenArchiveFileList(SF::ScreenObject* caller, FileListOrder order)
    {
        (void)caller;
        (void)order;
        return false;
    }
    // The keyboard-table index of the confirmation dialog of an operation; 0xFFFF: none.
    virtual std::uint16_t GetConfirmationFor(std::uint16_t operation) const
    {
        (void)operation;
        return 0xFFFF;
    }
    // Hands the recorded operation with the file-name value's text to the block's thread; false
    // when archiving is off or nothing is recorded.
    virtual bool QueueArchiveOperation() { return false; }
    // Forgets the samples of a viewed archive.
    virtual void ClearViewer() {}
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
    // Where a block whose file-name value changed runs the confirmation step of its operation.
    virtual void SetSpecialFunctions(std::weak_ptr<SF::SpecialFunctionsAbs> functions) { (void)functions; }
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
