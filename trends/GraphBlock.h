#pragma once
// A graph block: a fixed set of tags sampled together at one interval into a ring of a fixed
// number of slots, on a thread of its own (GraphBlockThread), with optional start and stop
// triggers and a stop delay. This base holds the configuration, the triggers, the samplers and
// the start/stop logic; the ring itself is SampledGraphBlock's.
//
// Threads: the GUI thread creates and destroys the block, runs the triggers (tag changes arrive
// through UpdateObserver), start and stop requests and the viewer registration; the block's
// thread samples and counts the stop delay down, and may stop the block through the manager.
// Locks, always taken in this order: the countdown lock, the start/stop lock, the buffer lock,
// the viewer-list lock, the command queue's lock. The buffer lock guards the ring: a sample
// and every change of the ring from outside the thread (start, stop, clear) hold it, so the
// ring is never seen half changed.

#include "project/GraphBlockManagerAbs.h"
#include "trends/BlockColumn.h"
#include "trends/GraphBlockRecord.h"
#include "trends/GraphDataSource.h"
#include "trends/GraphTrigger.h"
#include "trends/TagSampler.h"
#include "utility/BlockingQueue.h"
#include "utility/OperatorFileName.h"
#include "utility/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class DisplayableValue;
class FileListSource;
class GraphBlockManager;
class TdbFile;
class GraphBlockSettingsAbs;
template <class T>
class NumericValue;

class GraphBlock : public GraphDataSource, public WorkerThread, public GraphBlockAbs {
public:
    ~GraphBlock() override;

    // GraphBlockAbs
    std::uint16_t GetId() const override { return m_id; }
    bool IsRunning() const override { return m_running.load(); }
    void StartStop(bool start) override;
    void ClearBuffer() override;
    TagValue* GetRunningStateValue() override;

    // GraphDataSource
    void RegisterViewer(GraphViewerAbs* graph, bool viewer) override;
    void UnregisterViewer(GraphViewerAbs* graph, bool viewer) override;
    GraphColumn* GetXColumn(bool viewer) override { return viewer ? m_viewerTimes.get() : m_liveTimes.get(); }
    GraphColumn* FindColumn(std::uint32_t key, bool viewer) override;
    void Reset() override { ClearBuffer(); }

    // At start-up: makes the archive folder and, with continuous saving, takes over the TDB ring
    // file of the last run (archived, loaded back or replaced) or makes a new one. False after a
    // system message when the folder cannot be made or lies where storing is not allowed.
    bool SetupContinuousSaving();
    GraphBlockSettingsAbs& GetSettings() const { return m_settings; }
    TdbFile* GetTdbFile() const { return m_tdb.get(); }
    const std::string& GetTdbName() const { return m_tdbName; }
    bool IsArchiving() const { return m_archiving; }
    bool IsExportPending() const { return m_exportPending; }
    // On the block's thread after a sample, under the buffer lock: mirrors the slot into the file.
    void SaveSample(std::uint32_t slot, std::int64_t time, std::uint32_t count, std::uint32_t oldest);

    // Archive operations (load, save, delete, view a text archive), by special-function id. The
    // id is recorded first; queuing captures it with the file text, and the block's thread runs
    // each queued operation in turn.
    static constexpr std::uint16_t LoadArchiveFile = 0x0C0C;
    static constexpr std::uint16_t SaveArchiveFileAs = 0x0C0D;
    static constexpr std::uint16_t DeleteArchiveFile = 0x0C13;
    static constexpr std::uint16_t SaveArchiveFile = 0x0C15;
    static constexpr std::uint16_t LoadArchiveFileVar = 0x0C16;
    static constexpr std::uint16_t SaveArchiveFileAsVar = 0x0C17;
    static constexpr std::uint16_t ViewArchiveFile = 0x0C18;
    static constexpr std::uint16_t ViewArchiveFileVar = 0x0C19;
    static constexpr std::uint16_t SaveArchiveFileAsPath = 0x0C1D;
    static constexpr std::uint16_t LoadArchiveFilePath = 0x0C1E;
    static constexpr std::uint16_t ViewArchiveFilePath = 0x0C1F;
    void SetArchiveOperation(std::uint16_t id) override;
    std::int32_t GetArchiveOperation() const;
    // False (nothing queued) when archiving is off or no operation is recorded.
    bool QueueArchiveOperation(const std::string& text);
    // GraphBlockAbs: the file-name value, the archive file list, the confirmations.
    DisplayableValue* TakeFileNameValue() override;
    void ClearFileNameValue() override;
    bool OpenArchiveFileList(SF::ScreenObject* caller, FileListOrder order) override;
    // The "*.gdb" files of the archive folder; null without archiving.
    std::unique_ptr<FileListSource> CreateFileList(FileListOrder order = {});
    std::uint16_t GetConfirmationFor(std::uint16_t operation) const override;
    bool QueueArchiveOperation() override;
    static constexpr std::uint16_t kFileNameLength = 300;
    // The confirmation step that a chosen file name starts.
    static constexpr std::uint16_t kConfirmGraphAction = 0xFF00;
    void RunArchiveOperation();

    // The viewer buffer of a loaded archive.
    bool HasViewerGraphs();
    std::vector<std::string> CollectViewerCurveNames();
    void PrepareViewerTimes();
    void SetViewerTime(std::uint32_t slot, std::int64_t time);
    void SetViewerRing(std::uint32_t oldest, std::uint32_t count, std::uint32_t write);
    void ResetViewerGraphs();
    // Empties the viewer; its time buffer goes only when no viewer graph is left.
    void ClearViewer() override;
    std::uint32_t GetViewerOldestIndex() const { return m_viewerOldestIndex.load(); }

    // The ring, implemented by SampledGraphBlock. RefreshViewers is called under the viewer-list lock.
    virtual void RefreshViewers() = 0;
    virtual std::int64_t GetTimeStamp(std::uint32_t slot) const = 0;
    virtual void SetTimeStamp(std::uint32_t slot, std::int64_t time) = 0;
    virtual std::uint32_t GetWriteIndex() const = 0;
    virtual void SetWriteIndex(std::uint32_t index) = 0;
    virtual void ResizeTimeStamps() = 0;
    virtual void ResizeSegmentMarks() = 0;
    virtual void ClearSegmentMarks() = 0;
    virtual void MarkSegment(std::uint32_t slot) = 0;
    virtual void LockBuffer(bool on) = 0;
    virtual std::uint32_t NewestIndex() const = 0;
    virtual std::uint32_t GetSampleCount() const = 0;
    virtual void SetSampleCount(std::uint32_t count) = 0;
    virtual bool IsSegmentStart(std::uint32_t slot) const = 0;
    virtual void CreateTagSamplers(TagValue& tag, bool onDemand, const GraphBlockTagRecord& entry) = 0;
    // The trigger and file-name handling of a change of an observed data object.
    virtual void OnTagChanged(DataModel::DataAbs* data);

    // What the block's thread reads and writes.
    CommandQueue& Queue() { return m_queue; }
    bool IsRemote() const { return m_remote; }
    bool IsContinuousSaving() const { return m_continuousSaving; }
    bool IsSegmentStartFlag() const { return m_segmentStart.load(); }
    void ClearSegmentStartFlag() { m_segmentStart = false; }
    std::uint32_t GetOldestIndex() const { return m_oldestIndex.load(); }
    void SetOldestIndex(std::uint32_t index) { m_oldestIndex = index; }
    const std::vector<std::unique_ptr<TagSampler>>& LiveSamplers() const { return m_liveSamplers; }
    const std::vector<std::unique_ptr<TagSampler>>& ViewerSamplers() const { return m_viewerSamplers; }
    // Under the viewer-list lock: posts a refresh of every live graph.
    void NotifyGraphsSampled();
    // Under the viewer-list lock: posts a reset of, or invalidates, every live graph.
    void ResetLiveGraphs();
    void InvalidateLiveGraphs();
    // After a sample, under the countdown lock: counts a running stop delay down; when it
    // reaches 0 the stop goes to the GUI thread, which stops the block through the manager
    // unless the delayed stop was cancelled meanwhile. (A stop writes "AppState", which only the
    // GUI thread writes.)
    void CountDownAfterSample();
    std::uint16_t GetStopCountdown() const;
    std::uint16_t GetStopDelay() const { return m_stopDelay; }
    bool IsRecordingFlag() const { return m_recording.load(); }
    std::int16_t GetConfirmation(std::size_t which) const { return m_confirmations.at(which); }
    const TextOperand& GetOperand(std::size_t which) const { return m_operands.at(which); }
    const std::vector<TagValue*>& Tags() const { return m_tags; }

    // The viewer buffer of a loaded archive (nothing is loaded in this build).
    std::uint32_t GetViewerSampleCount() const { return m_viewerSampleCount.load(); }
    std::uint32_t GetViewerNewestIndex() const;
    std::int64_t GetViewerTimeStamp(std::uint32_t slot) const;

protected:
    // Configuration, operands, triggers and the start-up rule; throws Exception with "Invalid
    // time tag", "Invalid string tag ID" or "Tag not found".
    GraphBlock(GraphBlockManager& manager, GraphBlockSettingsAbs& settings, const GraphBlockRecord& record,
               const std::vector<GraphBlockTagRecord>& tags, bool remote);

    // The sampler set-up of the concrete block: sizes the ring, makes both time-stamp columns and
    // the two samplers of every tag. Throws as the samplers do.
    void SetUpSamplers(const std::vector<GraphBlockTagRecord>& tags);
    void AddSamplers(std::unique_ptr<TagSampler> live, std::unique_ptr<TagSampler> viewer);
    // Posts a refresh of every live graph; the caller holds the viewer-list lock.
    void PostLiveRefreshes();

    // UpdateObserver
    void OnUpdate(DataModel::DataAbs* data) override { OnTagChanged(data); }

    // WorkerThread
    std::uint32_t Run() override;
    void RequestStop() override;

private:
    // A lock of the ring through the LockBuffer hook.
    class BufferLock {
    public:
        explicit BufferLock(GraphBlock& block) : m_block(block) { m_block.LockBuffer(true); }
        ~BufferLock() { m_block.LockBuffer(false); }
        BufferLock(const BufferLock&) = delete;
        BufferLock& operator=(const BufferLock&) = delete;

    private:
        GraphBlock& m_block;
    };

    static TagValue& LookUpTag(std::uint32_t tagId);
    void ApplyStartUpRule();
    void CountTags(bool in);
    void StartRecording();
    void StopRecording();
    void EmptyRing();
    void QueueCommand(QueueCodes::GraphBlock command);
    void RunDelayedStop();
    void SetUpTdbFile();
    void ReplaceTdbFile();
    void DisableContinuousSaving(const std::string& reason);
    void ExportTdb();
    void RunArchiveOperation(std::uint16_t id, const std::string& text);
    // The path of an operation's file, or empty after a system message.
    std::optional<KTN::Utility::PlacedFile> ArchivePath(std::uint16_t id, const std::string& text, bool addExtension,
                                                        bool absolute);
    void SaveRing(const KTN::Utility::FileDestination& path, const std::string& name, bool reportFailure);
    void DeleteArchive(const std::string& text);
    void OnFileNameChosen();
    void StopObservingFileName();

    GraphBlockManager& m_manager;
    GraphBlockSettingsAbs& m_settings;
    std::uint16_t m_id;
    std::array<TextOperand, 3> m_operands;
    std::unique_ptr<GraphTrigger> m_startTrigger;
    std::unique_ptr<GraphTrigger> m_stopTrigger;
    std::uint16_t m_stopDelay;
    std::uint16_t m_stopCountdown = 0;
    bool m_delayedStopPending = false;
    // Cleared when the block goes: a delayed stop posted before finds no block.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    mutable std::mutex m_countdownLock;
    std::mutex m_startStopLock;
    std::atomic<bool> m_running{false};
    bool m_keepBufferOnStart;
    bool m_relativeToStorage;
    std::atomic<bool> m_recording{true};
    bool m_archiving;
    bool m_continuousSaving;
    bool m_importTdb;
    bool m_tdbRefused = false;
    bool m_remote;
    std::atomic<bool> m_segmentStart{true};
    std::atomic<std::uint32_t> m_oldestIndex{0};
    std::vector<std::unique_ptr<TagSampler>> m_liveSamplers;
    std::vector<std::unique_ptr<TagSampler>> m_viewerSamplers;
    std::vector<TagValue*> m_tags;
    std::unique_ptr<TimeStampColumn> m_liveTimes;
    std::unique_ptr<TimeStampColumn> m_viewerTimes;
    std::mutex m_viewerListLock;
    std::vector<GraphViewerAbs*> m_liveGraphs;
    std::vector<GraphViewerAbs*> m_viewerGraphs;
    std::array<std::int16_t, 4> m_confirmations;
    CommandQueue m_queue;
    std::atomic<std::uint32_t> m_viewerSampleCount{0};
    std::atomic<std::uint32_t> m_viewerWriteIndex{0};
    mutable std::mutex m_viewerTimeLock;
    std::vector<std::int64_t> m_viewerTimes64;
    std::unique_ptr<NumericValue<std::uint8_t>> m_runningState;
    std::atomic<std::uint32_t> m_viewerOldestIndex{0};
    std::unique_ptr<TdbFile> m_tdb;
    std::string m_tdbName;
    bool m_exportPending = false;
    mutable std::mutex m_operationLock;
    std::int32_t m_operation = -1;
    std::vector<std::pair<std::uint16_t, std::string>> m_queuedOperations;
    // Made on first use; observed while it lives, except while it is emptied.
    std::unique_ptr<DisplayableValue> m_fileName;
};
