/*
 * Brings tag values up to date once at start-up, first by reading them and then by copying gateway
 * masters into their slaves. StartupSelection sorts the elements into read lists and syncer cells;
 * the lists are then moved into StartupSync, so they must be filled before it is made. Its thread
 * makes passes until nothing is left, posting each read and waiting for the answer on a shared
 * Signal. SlaveSyncer works on threads of its own and answers through a callback that sets the
 * same Signal. Stopping the Signal ends the passes, while a slave sync already running goes to its
 * own end and is collected by JoinAll.
 */
#include "communication/StartupSync.h"

#include "communication/ProjectAbs.h"
#include "communication/RuntimeTagContainers.h"
#include "utility/GuiCallQueue.h"
#include "platform/lq/Manager.h"
#include "utility/SystemMessagePosters.h"
#include "tags/TagValue.h"
#include "utility/Exceptions.h"

#include <chrono>
#include <stdexcept>

namespace KTN::DeSer::Tag::detail {

// Opens a request and returns the number that Set and Wait need for it. Only one request can be
// open: raising the generation makes the one before it stale.
std::uint64_t Signal::Begin()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_arrived = false;
    return ++m_generation;
}

void Signal::Set(std::uint64_t generation, bool value)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (generation != m_generation) {
            return; // the answer to a request that was given up
        }
        m_arrived = true;
        m_value = value;
    }
    m_cv.notify_all();
}

// An answer that came before this call is not lost, because m_arrived remembers it and the
// condition is tested before sleeping.
Signal::Outcome Signal::Wait(std::uint64_t generation, std::uint32_t ms, bool& value)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool woken = m_cv.wait_for(lock, std::chrono::milliseconds(ms),
                                     [&] { return m_stop || (m_arrived && m_generation == generation); });
    // Stop wins over an answer that arrived as well, so value is left untouched then.
    if (m_stop) {
        return Outcome::Stopped;
    }
    if (!woken) {
        // If request 5 times out, the generation becomes 6, a late Set(5) is dropped, and the next
        // Begin returns 7.
        ++m_generation; // a late answer is not taken for the next request
        return Outcome::TimedOut;
    }
    value = m_value;
    return Outcome::Answered;
}

// Set wakes this wait too, but the condition looks at m_stop alone, so an answer does not cut the
// delay short.
bool Signal::WaitForStop(std::uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stop; });
}

// Final: nothing clears m_stop again, so every later Wait on this signal returns Stopped.
void Signal::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
}

bool Signal::IsStopped() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

} // namespace KTN::DeSer::Tag::detail

// ----------------------------------------------------------------------------------------------

namespace lq::Feature::detail {

// Stores the bare pointers without owning them; both tags must outlive the cells and any sync
// started from them.
template <std::size_t N>
void SlaveSyncer<N>::AddSlave(std::uint8_t masterIndex, ::TagValue* slave, ::TagValue* master)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (masterIndex >= N) {
        throw SlotIndexOutOfRange();
    }
    m_cells[masterIndex].pairs.push_back({slave, master});
}

template <std::size_t N>
std::size_t SlaveSyncer<N>::CountFilledCells() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = 0;
    for (const Cell& cell : m_cells) {
        count += cell.pairs.empty() ? 0 : 1;
    }
    return count;
}

template <std::size_t N>
bool SlaveSyncer<N>::IsOwnEnabled() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_own.isCommunicationEnabled();
}

template <std::size_t N>
void SlaveSyncer<N>::RefreshHandles()
{
    auto& manager = lq::Manager::Instance();
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t k = 0; k < N; ++k) {
        m_cells[k].handle = manager.GetCommunication(static_cast<std::uint32_t>(k));
    }
    m_own = manager.GetCommunication(m_ownIndex);
}

template <std::size_t N>
int SlaveSyncer<N>::Start(std::function<void(bool)> callback)
{
    // With nothing to do the callback runs here, on the caller's thread and before Start returns.
    // These checks and RefreshHandles lock m_mutex themselves, so they must come before the lock
    // below; the mutex is not recursive.
    if (CountFilledCells() == 0 || !IsOwnEnabled()) {
        if (callback) {
            callback(true);
        }
        return 1;
    }
    RefreshHandles();
    Job job;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        job.own = m_own;
        // The thread gets its own copy of handles and pairs, so Clear or AddSlave can change the
        // cells while it runs.
        job.cells = m_cells;
        job.callback = std::move(callback);
        try {
            // Added under the lock because JoinAll swaps m_threads out under the same lock. A
            // finished thread stays in the list until then.
            m_threads.emplace_back([job = std::move(job)]() mutable { DoSync(std::move(job)); });
        } catch (const std::system_error&) {
            throw KTN::Utility::SystemError(0);
        }
    }
    return 1;
}

template <std::size_t N>
void SlaveSyncer<N>::DoSync(Job job)
{
    struct Collector {
        std::mutex mutex;
        std::condition_variable cv;
        std::size_t finished = 0;
        std::size_t succeeded = 0;
    };
    bool result = false;
    try {
        // Shared with the completions, since one may still arrive after the wait below has given
        // up and this function has returned.
        auto collector = std::make_shared<Collector>();
        std::size_t reads = 0;
        std::vector<const Cell*> started;
        for (const Cell& cell : job.cells) {
            if (cell.handle.IsEmpty() || !cell.handle.isCommunicationEnabled() || cell.pairs.empty()) {
                continue;
            }
            // The masters are read on their own communication.
            lq::Core::DataList masters;
            for (const Pair& pair : cell.pairs) {
                if (pair.master) {
                    masters.push_back(pair.master->GetData());
                }
            }
            auto notify = [collector](bool ok) {
                {
                    const std::lock_guard<std::mutex> lock(collector->mutex);
                    ++collector->finished;
                    collector->succeeded += ok ? 1 : 0;
                }
                collector->cv.notify_all();
            };
            CommunicationProxy handle = cell.handle;
            // A refused read is counted as finished but failed, otherwise the wait below would run
            // its full time.
            if (!handle.PriorityReadAsync(masters, notify)) {
                notify(false); // refused: it will never complete
            }
            started.push_back(&cell);
            ++reads;
        }
        bool allRead = false;
        {
            std::unique_lock<std::mutex> lock(collector->mutex);
            // Waits for all reads, even after one has failed. With 3 reads of which one is
            // refused, finished reaches 3 and succeeded 2, so allRead is false and no slave is
            // written.
            const bool done = collector->cv.wait_for(lock, std::chrono::minutes(2),
                                                     [&] { return collector->finished == reads; });
            allRead = done && collector->succeeded == reads;
        }
        if (allRead && !job.own.IsEmpty()) {
            // Slaves are written only with what their masters gave in this pass.
            lq::Core::DataList slaves;
            // The pointers in started lead into job.cells, which this function owns and does not
            // change, so they stay valid here.
            for (const Cell* cell : started) {
                for (const Pair& pair : cell->pairs) {
                    if (pair.master && pair.slave) {
                        pair.master->AssignTo(*pair.slave);
                        slaves.push_back(pair.slave->GetData());
                    }
                }
            }
            result = job.own.PriorityWriteSync(slaves);
        }
    } catch (const std::exception& error) {
        SystemMessage::PostError(std::string("Gateway synchronisation failed: ") + error.what(),
                                 SystemMessage::Action::None);
        result = false;
    }
    // Reached after a timeout or a caught exception too, so the waiting side gets an answer. It
    // stands outside the try block: the callback must not throw, as that would end the process.
    if (job.callback) {
        job.callback(result);
    }
}

template <std::size_t N>
void SlaveSyncer<N>::Clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (Cell& cell : m_cells) {
        cell.handle.Reset();
        cell.pairs.clear();
    }
    m_own.Reset();
}

// Must not be called from a sync's callback, because that thread would then join itself. The joins
// happen outside the lock, so other callers are not held up while a sync waits for its reads.
template <std::size_t N>
void SlaveSyncer<N>::JoinAll()
{
    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

// The member templates are defined in this source file, so a size other than 8 needs its own
// instantiation here to link.
template class SlaveSyncer<8>;

} // namespace lq::Feature::detail

StartupReadSlots::StartupReadSlots()
{
    for (std::size_t i = 0; i < Count; ++i) {
        m_slots[i].SetOwnIndex(static_cast<std::uint32_t>(i));
    }
}

lq::Feature::detail::SlaveSyncer<8>& StartupReadSlots::At(std::size_t index)
{
    if (index >= Count) {
        throw SlotIndexOutOfRange();
    }
    return m_slots[index];
}

int StartupReadSlots::StartSync(std::uint8_t index, std::function<void(bool)> callback)
{
    return At(index).Start(std::move(callback));
}

void StartupReadSlots::ClearAll()
{
    for (auto& slot : m_slots) {
        slot.Clear();
    }
}

void StartupReadSlots::JoinAll()
{
    for (auto& slot : m_slots) {
        slot.JoinAll();
    }
}

// ----------------------------------------------------------------------------------------------

namespace KTN::DeSer::Tag::detail {

namespace {

template <class Element>
void Select(const Element& element, ReadOnceContainer& reads, StartupReadSlots& slots, bool withSlaves,
            const MasterLookup& masterOf)
{
    const std::uint8_t f = element.flags;
    const std::uint8_t comm = element.entry.value ? element.entry.value->GetCommIndex() : 255;
    // Flags 0x67 (AtCreation, Registered, ReadAtStartup) are read. A gateway slave with 0x57 is
    // not, even though it is marked for reading: its value comes from its master.
    if ((f & ElementFlag::Registered) && (f & ElementFlag::ReadAtStartup) &&
        (!(f & ElementFlag::GatewayMember) || (f & ElementFlag::Master))) {
        // An element without a value has index 255 and ends here, unless there are more than 255
        // read lists.
        if (comm >= reads.size()) {
            throw TableIndexOutOfRange();
        }
        reads[comm].list.push_back(element.entry.data);
    }
    if (withSlaves && (f & ElementFlag::Registered) && (f & ElementFlag::Created) && (f & ElementFlag::GatewayMember) &&
        !(f & ElementFlag::Master)) {
        // A slave whose masterCommIndex still has its default of 255 is rejected here.
        if (comm >= StartupReadSlots::Count || element.masterCommIndex >= StartupReadSlots::Count) {
            throw SlotIndexOutOfRange();
        }
        ::TagValue* master = element.entry.value && masterOf ? masterOf(*element.entry.value) : nullptr;
        slots.At(comm).AddSlave(element.masterCommIndex, element.entry.value, master);
    }
}

} // namespace

void StartupSelection(ReadOnceContainer& reads, StartupReadSlots& slots, std::size_t communicationCount,
                      RuntimeTagContainers& containers, const MasterLookup& masterOf)
{
    const bool withSlaves = communicationCount >= 2;
    for (const auto& [record, element] : containers.simple) {
        Select(element, reads, slots, withSlaves, masterOf);
    }
    for (const auto& [record, container] : containers.arrays) {
        for (const auto& element : container.elements) {
            Select(element, reads, slots, withSlaves, masterOf);
        }
    }
    for (const auto& [record, container] : containers.structs) {
        for (const auto& element : container.elements) {
            // The start of a substructure is skipped. Each struct element must have its member
            // set, as it is used without a check.
            if (element.member->NameId() != StructMemberRecord::SubstructureBegins) {
                Select(element, reads, slots, withSlaves, masterOf);
            }
        }
    }
}

StartupSync::StartupSync(ReadOnceContainer reads, SlaveSyncerOnceContainer slaves, ProjectAbs& project,
                         StartupSyncOptions options)
    : m_reads(std::move(reads)), m_slaves(std::move(slaves)), m_project(project), m_options(std::move(options))
{
    if (!m_options.post) {
        m_options.post = [](std::function<void()> call) { GuiCallQueue::Instance().Post(std::move(call)); };
    }
    if (!m_options.retryWait) {
        // Captures the shared signal rather than this, and can do so because m_signal is
        // initialised before the constructor body runs.
        m_options.retryWait = [signal = m_signal](std::uint32_t ms) { return signal->WaitForStop(ms); };
    }
}

StartupSync::~StartupSync()
{
    Stop();
}

// Call it once per object: assigning to m_thread while it is still joinable would end the process.
void StartupSync::Start()
{
    // Set before the thread exists; set afterwards, it could overwrite the false that a very short
    // Run has already stored.
    m_running = true;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_running = false;
        throw KTN::Utility::SystemError(0);
    }
}

void StartupSync::Stop()
{
    m_signal->Stop();
    // The signal is stopped first so that a blocked Run wakes up and the join can finish. The
    // thread check keeps the start-up thread from joining itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

std::vector<std::uint32_t> StartupSync::Delays() const
{
    const std::lock_guard<std::mutex> lock(m_delayMutex);
    return m_delays;
}

void StartupSync::Run()
{
    try {
        std::uint32_t delay = 0;
        while (!Attempt()) {
            // Runs 0, 100, 1000, 10000; from there the product 100000 is cut back to 10000.
            delay = delay == 0 ? 100 : (delay * 10 > 10000 ? 10000 : delay * 10);
            if (m_signal->IsStopped()) {
                break;
            }
            {
                const std::lock_guard<std::mutex> lock(m_delayMutex);
                m_delays.push_back(delay);
            }
            if (m_options.retryWait(delay) || m_signal->IsStopped()) {
                break;
            }
        }
    } catch (const std::exception& error) {
        SystemMessage::PostError(std::string("Start-up read stopped: ") + error.what(), SystemMessage::Action::None);
    }
    m_running = false;
}

// The done flags outlast the pass, so a retry repeats only what is unfinished. Entry i of both
// containers must belong to the same communication, and its slaves wait until its read is done.
bool StartupSync::Attempt()
{
    if (m_reads.size() != m_slaves.size()) {
        throw std::logic_error("Reader and slave syncer have not the same dimension");
    }
    bool all = true;
    for (std::size_t i = 0; i < m_reads.size(); ++i) {
        if (m_signal->IsStopped()) {
            all = false;
            continue;
        }
        if (!m_reads[i].done) {
            m_reads[i].done = Read(i);
        }
        if (m_reads[i].done && !m_slaves[i].done) {
            m_slaves[i].done = Sync(i);
        }
        if (m_reads[i].done && m_slaves[i].done) {
            if (!m_signal->IsStopped()) {
                m_project.GetSystemValue(static_cast<std::uint8_t>(113 + i))->SetFromBool(true);
            }
        } else {
            all = false;
        }
    }
    return all;
}

// True means nothing is left to read, which includes an empty list and a missing or disabled
// communication. Chunks that failed stay in the list for the next pass.
bool StartupSync::Read(std::size_t index)
{
    ReadOnce& entry = m_reads[index];
    const lq::CommunicationProxy handle = entry.handle.Lock();
    if (handle.IsEmpty() || entry.list.empty()) {
        return true;
    }
    if (!handle.isCommunicationEnabled()) {
        return true;
    }
    bool stopped = false;
    std::size_t from = 0;
    // With 250 tags whose first 100 fail, the next 100 are read and erased, then the front is
    // tried again. If it fails again, the last 50 are read, and one more failure at the front ends
    // the loop with 100 left. Each success shortens the list and each failure moves on, so the
    // loop ends.
    while (from < entry.list.size()) {
        if (m_signal->IsStopped()) {
            return false;
        }
        const std::size_t count = std::min<std::size_t>(100, entry.list.size() - from);
        const lq::Core::DataList chunk(entry.list.begin() + static_cast<std::ptrdiff_t>(from),
                                       entry.list.begin() + static_cast<std::ptrdiff_t>(from + count));
        if (ReadChunk(entry, chunk, stopped)) {
            // Read: drop it and start again at the front, where a failed chunk may wait.
            entry.list.erase(entry.list.begin() + static_cast<std::ptrdiff_t>(from),
                             entry.list.begin() + static_cast<std::ptrdiff_t>(from + count));
            from = 0;
        } else if (stopped) {
            return false;
        } else {
            from += count;
        }
    }
    return entry.list.empty();
}

bool StartupSync::ReadChunk(ReadOnce& entry, const lq::Core::DataList& chunk, bool& stopped)
{
    // Begin must come before the post, or a quick answer would carry no valid generation. The
    // posted call captures no this, because it may run after the timeout or after this object is
    // gone.
    const std::uint64_t generation = m_signal->Begin();
    m_options.post([signal = m_signal, weak = entry.handle, chunk, generation] {
        lq::CommunicationProxy handle = weak.Lock();
        if (handle.IsEmpty()) {
            signal->Stop(); // the communication is gone: the whole pass ends
            return;
        }
        if (!handle.PriorityReadAsync(chunk, [signal, generation](bool ok) { signal->Set(generation, ok); })) {
            signal->Set(generation, false);
        }
    });
    bool value = false;
    switch (m_signal->Wait(generation, m_options.completionTimeoutMs, value)) {
    case Signal::Outcome::Answered: return value;
    case Signal::Outcome::Stopped: stopped = true; return false;
    // A timeout counts as a failed chunk: Read goes on to the next one and the pass is not
    // stopped.
    default: return false;
    }
}

bool StartupSync::Sync(std::size_t index)
{
    if (m_signal->IsStopped()) {
        return false;
    }
    SlaveSyncerOnce& entry = m_slaves[index];
    auto& syncer = entry.slots->At(entry.index);
    if (syncer.CountFilledCells() == 0 || !syncer.IsOwnEnabled()) {
        return true;
    }
    const std::uint64_t generation = m_signal->Begin();
    // The callback may already have run when StartSync returns; Wait then finds the answer at
    // once.
    entry.slots->StartSync(entry.index, [signal = m_signal, generation](bool ok) { signal->Set(generation, ok); });
    bool value = false;
    // The default limit of 60 seconds is shorter than the two minutes a sync may wait for its
    // masters. A result that comes later is dropped by its generation, and the next pass asks
    // again.
    return m_signal->Wait(generation, m_options.completionTimeoutMs, value) == Signal::Outcome::Answered && value;
}

// The caller must keep the returned pointer: dropping the last reference stops the thread and
// waits for it. The project and the slots are only referred to, so they must outlive it.
std::shared_ptr<StartupSync> StartSyncAtStartupThread(ReadOnceContainer reads, SlaveSyncerOnceContainer slaves,
                                                      ProjectAbs& project, StartupSyncOptions options)
{
    auto sync = std::make_shared<StartupSync>(std::move(reads), std::move(slaves), project, std::move(options));
    sync->Start();
    return sync;
}

} // namespace KTN::DeSer::Tag::detail
