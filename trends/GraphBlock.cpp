/*
 * Runs the life of a block of sampled tags: reads its configuration, watches its triggers, starts
 * and stops recording and keeps the lists of graphs that show the samples. A trigger change or an
 * outside request reaches StartStop, which checks it, prepares or ends the recording, flips the
 * running flag and queues a command for the block's thread. A stop delay is counted down on that
 * thread, but the stop itself is posted to the GUI thread. The constructor does only what needs no
 * ring; the concrete block calls SetUpSamplers for the rest.
 */
#include "trends/GraphBlock.h"

#include "communication/TagSubscriber.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "trends/GraphBlockManager.h"
#include "trends/GraphBlockSettings.h"
#include "trends/GraphBlockThread.h"
#include "trends/TdbFile.h"
#include "trends/TdbFileOperations.h"
#include "trends/TdbToArchiveExporter.h"
#include "utility/Exceptions.h"
#include "utility/GuiCallQueue.h"
#include "utility/Logging.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <utility>

namespace {

std::array<TextOperand, 3> MakeOperands(const GraphBlockSettingsAbs& settings, const GraphBlockRecord& record)
{
    const std::uint8_t b = record.optionsB;
    return {TextOperand(settings, record.operands[0], (b & GraphBlockRecord::Operand1IsTag) != 0),
            TextOperand(settings, record.operands[1], (b & GraphBlockRecord::Operand2IsTag) != 0),
            TextOperand(settings, record.operands[2], (b & GraphBlockRecord::Operand3IsTag) != 0)};
}

} // namespace

// The base gets one more than the configured samples, 101 for 100. Two options are stored
// inverted: m_keepBufferOnStart and m_relativeToStorage are true when their bit is clear.
GraphBlock::GraphBlock(GraphBlockManager& manager, GraphBlockSettingsAbs& settings, const GraphBlockRecord& record,
                       const std::vector<GraphBlockTagRecord>& tags, bool remote)
    : GraphDataSource(record.samples + 1, TimeOperand(record.interval, (record.optionsA & GraphBlockRecord::IntervalIsTag) != 0),
                      static_cast<std::uint8_t>(tags.size())),
      m_manager(manager),
      m_settings(settings),
      m_id(record.id),
      m_operands(MakeOperands(settings, record)),
      m_stopDelay(record.stopDelay),
      m_keepBufferOnStart((record.optionsA & GraphBlockRecord::ClearOnStart) == 0),
      m_relativeToStorage((record.optionsB & GraphBlockRecord::ArchivePathAsConfigured) == 0),
      m_archiving((record.optionsB & GraphBlockRecord::ArchivingEnabled) != 0),
      m_continuousSaving((record.optionsB & GraphBlockRecord::ContinuousSaving) != 0),
      m_importTdb((record.optionsB & GraphBlockRecord::ImportTdbAtStart) != 0),
      m_remote(remote),
      m_confirmations(record.confirmations),
      m_runningState(MakeNumericValueU8(0)),
      m_tdb(std::make_unique<TdbFile>(*this, record.archiveCount))
{
    if (!m_remote) {
        m_running = m_settings.GetGraphsRunning(GetBlockIndex());
    }
    // Tag look-up and trigger creation come before any use is counted. If one throws, the
    // destructor does not run, so a use counted earlier would never be released.
    m_tags.reserve(tags.size());
    for (const GraphBlockTagRecord& entry : tags) {
        m_tags.push_back(&LookUpTag(entry.tagId));
    }
    m_startTrigger = GraphTrigger::Create(record.start, *this);
    m_stopTrigger = GraphTrigger::Create(record.stop, *this);
    ApplyStartUpRule();
    // A block that comes up running never passes through StartRecording, so its tag uses are
    // counted here.
    if (m_running) {
        CountTags(true);
        TagSubscriptionManager::Instance().UpdateSubscriptions();
    }
    m_runningState->SetFromUInt8(m_running ? 1 : 0);
}

GraphBlock::~GraphBlock()
{
    // A delayed stop still waiting in the GUI queue shares this flag and checks it before it
    // touches the block.
    m_alive->store(false);
    StopObservingFileName();
    WorkerThread::Stop();
    m_startTrigger.reset();
    m_stopTrigger.reset();
    // A stopped block has already released its uses in StopRecording; a second release would upset
    // the counts.
    if (m_running) {
        CountTags(false);
    }
}

TagValue& GraphBlock::LookUpTag(std::uint32_t tagId)
{
    TagValue* tag = TagRegistry::Instance().Find(tagId);
    if (tag == nullptr) {
        if (IsLogLineEnabled(lq::Logger::Log::Error, "GraphBlock")) {
            LogLine(lq::Logger::Log::Error, "GraphBlock") << "Tag not found\n";
        }
        throw Exception("Tag not found");
    }
    return *tag;
}

// The stop condition wins: a stored running state is dropped if it holds, and a start needs it not
// to hold. The flag and setting are written directly, because StartStop could reach the ring's
// pure virtual hooks, which cannot be called during this base's construction.
void GraphBlock::ApplyStartUpRule()
{
    const bool startHolds = m_startTrigger && m_startTrigger->Holds();
    const bool stopHolds = m_stopTrigger && m_stopTrigger->Holds();
    if (!m_running && startHolds && !stopHolds) {
        m_settings.SetGraphsRunning(GetBlockIndex(), true);
        m_running = true;
    } else if (m_running && stopHolds) {
        m_settings.SetGraphsRunning(GetBlockIndex(), false);
        m_running = false;
    }
}

// Calls hooks that are pure virtual here, so it cannot move into this class's constructor. A
// remote block creates its buffers on demand whatever the setting says.
void GraphBlock::SetUpSamplers(const std::vector<GraphBlockTagRecord>& tags)
{
    ResizeTimeStamps();
    ResizeSegmentMarks();
    m_liveTimes = std::make_unique<TimeStampColumn>(*this, false);
    m_viewerTimes = std::make_unique<TimeStampColumn>(*this, true);
    const bool onDemand = m_remote || m_settings.GetCreateGraphBufferOnDemand(GetBlockIndex());
    for (const GraphBlockTagRecord& entry : tags) {
        CreateTagSamplers(LookUpTag(entry.tagId), onDemand, entry);
    }
}

// Both lists grow together, so the same index is the same tag's live and viewer sampler.
void GraphBlock::AddSamplers(std::unique_ptr<TagSampler> live, std::unique_ptr<TagSampler> viewer)
{
    m_liveSamplers.push_back(std::move(live));
    m_viewerSamplers.push_back(std::move(viewer));
}

TagValue* GraphBlock::GetRunningStateValue()
{
    return m_runningState.get();
}

void GraphBlock::CountTags(bool in)
{
    TagSubscriptionManager& subscriptions = TagSubscriptionManager::Instance();
    for (TagValue* tag : m_tags) {
        if (in) {
            subscriptions.AddUse(tag);
        } else {
            subscriptions.ReleaseUse(tag);
        }
    }
}

// A refused request returns without a result; IsRunning tells whether it took effect.
void GraphBlock::StartStop(bool start)
{
    const std::lock_guard<std::mutex> lock(m_startStopLock);
    // A repeated request ends here, which keeps AddUse and ReleaseUse in balance.
    if (start == m_running.load()) {
        return;
    }
    if (m_tdbRefused) {
        SystemMessage::PostInvalidPath("Cannot start GraphBlock: It is not allowed to store TDB file on boot medium.",
                                       SystemMessage::Action::None);
        return;
    }
    if (m_remote) {
        if (m_archiving) {
            SystemMessage::PostError("Archiving of graph block is not supported by remote access", SystemMessage::Action::None);
        }
        return;
    }
    if (start) {
        // Each direction is refused while the opposite trigger's condition holds, for manual
        // requests as well as for triggered ones.
        if (m_stopTrigger && m_stopTrigger->Holds()) {
            return;
        }
        StartRecording();
    } else {
        if (m_startTrigger && m_startTrigger->Holds()) {
            return;
        }
        StopRecording();
    }
    m_running = start;
    TagSubscriptionManager::Instance().UpdateSubscriptions();
    // Queued last, so the thread that takes the command finds the running flag already changed.
    QueueCommand(start ? QueueCodes::GraphBlock::Sample : QueueCodes::GraphBlock::Recompute);
}

void GraphBlock::StartRecording()
{
    // The samples of the last run go to their archive before the ring may be emptied.
    if (std::exchange(m_exportPending, false)) {
        TdbToArchiveExporter(*m_tdb, m_tdbName);
    }
    m_recording = true;
    m_segmentStart = true;
    if (!m_keepBufferOnStart) {
        ClearBuffer();
    }
    m_settings.SetGraphsRunning(GetBlockIndex(), true);
    m_runningState->SetFromUInt8(1);
    CountTags(true);
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    for (GraphViewerAbs* graph : m_liveGraphs) {
        graph->SetAutoScale(true);
    }
}

void GraphBlock::StopRecording()
{
    m_settings.SetGraphsRunning(GetBlockIndex(), false);
    m_runningState->SetFromUInt8(0);
    CountTags(false);
    {
        const std::lock_guard<std::mutex> lock(m_viewerListLock);
        // The last refresh is made while m_recording is still true, under the same lock as the
        // change of the flag.
        RefreshViewers();
        m_recording = false;
    }
    ExportTdb();
}

void GraphBlock::QueueCommand(QueueCodes::GraphBlock command)
{
    m_queue.Push(static_cast<std::uint32_t>(command));
}

void GraphBlock::EmptyRing()
{
    const BufferLock lock(*this);
    SetWriteIndex(0);
    SetSampleCount(0);
    m_oldestIndex = 0;
    // Writes the empty state through to the file too, so that it does not keep the old count and
    // oldest slot.
    SaveSample(0, 0, 0, 0);
}

void GraphBlock::ClearBuffer()
{
    EmptyRing();
    m_manager.RepaintViewers(m_id);
}

void GraphBlock::OnTagChanged(DataModel::DataAbs* data)
{
    // A change of the file name is no trigger event, so nothing below is tested.
    if (m_fileName && m_fileName->GetValue()->GetData() == data) {
        OnFileNameChosen();
        return;
    }
    if (m_startTrigger && m_startTrigger->GetTag().GetData() == data) {
        if (m_startTrigger->Holds() && !(m_stopTrigger && m_stopTrigger->Holds())) {
            StartStop(true);
        }
    }
    // One tag may serve both triggers, so this is tested even after the start trigger matched.
    if (m_stopTrigger && m_stopTrigger->GetTag().GetData() == data) {
        std::unique_lock<std::mutex> countdown(m_countdownLock);
        if (m_stopTrigger->Holds() && m_running.load()) {
            // A new stop event cancels a stop already posted and restarts the count: with a delay
            // of 5, a second event after 3 samples sets it from 2 back to 5.
            m_delayedStopPending = false;
            if (m_stopDelay != 0) {
                m_stopCountdown = m_stopDelay;
            } else {
                StartStop(false);
            }
        } else if (m_startTrigger && m_startTrigger->Holds()) {
            if (m_running.load()) {
                // The start condition cancels a running delay. Without one that holds, the delay
                // runs on even if the stop condition has gone.
                m_stopCountdown = 0;
                m_delayedStopPending = false;
            } else {
                countdown.unlock();
                StartStop(true);
            }
        }
    }
}

void GraphBlock::NotifyGraphsSampled()
{
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    RefreshViewers();
}

void GraphBlock::ResetLiveGraphs()
{
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    for (GraphViewerAbs* graph : m_liveGraphs) {
        graph->PostReset();
    }
}

void GraphBlock::InvalidateLiveGraphs()
{
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    for (GraphViewerAbs* graph : m_liveGraphs) {
        graph->Invalidate();
    }
}

// Takes no lock itself: the mutex is not recursive, and the caller already holds it.
void GraphBlock::PostLiveRefreshes()
{
    for (GraphViewerAbs* graph : m_liveGraphs) {
        graph->PostRefresh();
    }
}

void GraphBlock::CountDownAfterSample()
{
    const std::lock_guard<std::mutex> lock(m_countdownLock);
    if (m_stopCountdown == 0) {
        return;
    }
    // With a count of 3 the samples leave 2, 1 and 0, and the third one posts the stop.
    if (--m_stopCountdown == 0) {
        m_delayedStopPending = true;
        GuiCallQueue::Instance().Post([alive = m_alive, this] {
            if (alive->load()) {
                RunDelayedStop();
            }
        });
    }
}

void GraphBlock::RunDelayedStop()
{
    const std::lock_guard<std::mutex> lock(m_countdownLock);
    // The flag is cleared on use, so of two posted stops only the first acts, and a cancelled one
    // does nothing.
    if (!std::exchange(m_delayedStopPending, false)) {
        return;
    }
    // The countdown lock is held during this call, so nothing it runs on this thread may take that
    // lock again.
    m_manager.StartStopGraphBlock(m_id, 0);
}

std::uint16_t GraphBlock::GetStopCountdown() const
{
    const std::lock_guard<std::mutex> lock(m_countdownLock);
    return m_stopCountdown;
}

void GraphBlock::RegisterViewer(GraphViewerAbs* graph, bool viewer)
{
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    if (viewer) {
        {
            const std::lock_guard<std::mutex> times(m_viewerTimeLock);
            // Filled only when empty, so another viewer graph does not wipe the times of a loaded
            // archive.
            if (m_viewerTimes64.empty()) {
                m_viewerTimes64.assign(GetCapacity(), 0);
            }
        }
        m_viewerGraphs.push_back(graph);
        return;
    }
    // A live graph is listed once however often it registers; a viewer graph is listed once per
    // call and needs as many removals.
    if (std::find(m_liveGraphs.begin(), m_liveGraphs.end(), graph) == m_liveGraphs.end()) {
        m_liveGraphs.push_back(graph);
    }
}

void GraphBlock::UnregisterViewer(GraphViewerAbs* graph, bool viewer)
{
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    std::vector<GraphViewerAbs*>& list = viewer ? m_viewerGraphs : m_liveGraphs;
    const auto at = std::find(list.begin(), list.end(), graph);
    if (at != list.end()) {
        list.erase(at);
    }
    // Times stay while a viewer graph or loaded samples need them. The swap gives the memory back,
    // which clear() would not have to do.
    if (m_viewerGraphs.empty() && m_viewerSampleCount.load() == 0) {
        const std::lock_guard<std::mutex> times(m_viewerTimeLock);
        std::vector<std::int64_t>().swap(m_viewerTimes64);
    }
}

GraphColumn* GraphBlock::FindColumn(std::uint32_t key, bool viewer)
{
    const auto& samplers = viewer ? m_viewerSamplers : m_liveSamplers;
    for (const auto& sampler : samplers) {
        if (sampler && sampler->GetTagId() == key) {
            return sampler.get();
        }
    }
    return nullptr;
}

std::uint32_t GraphBlock::GetViewerNewestIndex() const
{
    // The newest slot lies before the write index and wraps: with 101 slots, index 5 gives 4 and
    // index 0 gives 100. An empty viewer also gets a slot, so check the sample count first.
    return m_viewerWriteIndex == 0 ? GetCapacity() - 1 : m_viewerWriteIndex - 1;
}

std::int64_t GraphBlock::GetViewerTimeStamp(std::uint32_t slot) const
{
    const std::lock_guard<std::mutex> lock(m_viewerTimeLock);
    // Gives 0 for a slot out of range, and for every slot once the buffer has been released.
    return slot < m_viewerTimes64.size() ? m_viewerTimes64[slot] : 0;
}

std::uint32_t GraphBlock::Run()
{
    return GraphBlockThread(*this).Run();
}

void GraphBlock::RequestStop()
{
    // The request goes through the command queue, where the block's thread takes its other
    // commands.
    QueueCommand(QueueCodes::GraphBlock::Quit);
}
