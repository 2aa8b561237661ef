#pragma once
// The start-up read and the gateway slave sync. One background thread reads every tag marked
// for it once, communication by communication in chunks of at most 100, retrying with a
// growing delay (100 ms, 1 s, then every 10 s) until every communication is done; after a
// communication's read it synchronises that communication's gateway slaves, whose values are
// read from their masters' communications and written through their own. System value
// 113 + n turns true when communication n is done.
//
// Every wait on a completion is bounded, a refused read counts as failed at once, and the
// threads report an unexpected error as a system message instead of ending the process.

#include "platform/lq/CommunicationProxy.h"
#include "platform/lq/DataList.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TagValue;
class ProjectAbs;
struct RuntimeTagContainers;

namespace KTN::DeSer::Tag::detail {

// Shared by the start-up thread, the GUI thread, the library's completions and Stop. Each
// request has its own generation, so that a late answer of an earlier request is not taken
// for the current one.
class Signal {
public:
    enum class Outcome { Answered, Stopped, TimedOut };

    std::uint64_t Begin();
    void Set(std::uint64_t generation, bool value);
    // Waits for the answer of the request (or stop), at most `ms`.
    Outcome Wait(std::uint64_t generation, std::uint32_t ms, bool& value);
    // Waits at most `ms`; true when stopped meanwhile.
    bool WaitForStop(std::uint32_t ms);
    void Stop();
    bool IsStopped() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::uint64_t m_generation = 0;
    bool m_arrived = false;
    bool m_value = false;
    bool m_stop = false;
};

struct ReadOnce {
    lq::CommunicationProxyWeak handle;
    lq::Core::DataList list;
    bool done = false;
};
using ReadOnceContainer = std::vector<ReadOnce>;

} // namespace KTN::DeSer::Tag::detail

namespace lq::Feature::detail {

// The gateway slaves of one communication, by the communication of their master.
template <std::size_t N>
class SlaveSyncer {
public:
    struct Pair {
        ::TagValue* slave = nullptr;
        ::TagValue* master = nullptr;
    };
    struct Cell {
        CommunicationProxy handle;
        std::vector<Pair> pairs;
    };

    SlaveSyncer() = default;
    ~SlaveSyncer() { JoinAll(); }
    SlaveSyncer(const SlaveSyncer&) = delete;
    SlaveSyncer& operator=(const SlaveSyncer&) = delete;

    void SetOwnIndex(std::uint32_t index) { m_ownIndex = index; }
    void AddSlave(std::uint8_t masterIndex, ::TagValue* slave, ::TagValue* master);
    std::size_t CountFilledCells() const;
    bool IsOwnEnabled() const;
    // Always 1; the outcome goes to the callback (on the syncing thread).
    int Start(std::function<void(bool)> callback);
    void RefreshHandles();
    // Drops every handle and list (teardown).
    void Clear();
    // Waits for the synchronisations still running (after the communications are gone).
    void JoinAll();

private:
    struct Job {
        CommunicationProxy own;
        std::array<Cell, N> cells;
        std::function<void(bool)> callback;
    };
    static void DoSync(Job job);

    mutable std::mutex m_mutex;
    std::uint32_t m_ownIndex = 0;
    CommunicationProxy m_own;
    std::array<Cell, N> m_cells;
    std::vector<std::thread> m_threads;
};

} // namespace lq::Feature::detail

// The 8 slave syncers of the communication directory; slot i belongs to communication i.
class StartupReadSlots {
public:
    static constexpr std::size_t Count = 8;
    StartupReadSlots();

    // SlotIndexOutOfRange for an index of 8 or more.
    lq::Feature::detail::SlaveSyncer<8>& At(std::size_t index);
    int StartSync(std::uint8_t index, std::function<void(bool)> callback);
    void ClearAll();
    void JoinAll();

private:
    std::array<lq::Feature::detail::SlaveSyncer<8>, Count> m_slots;
};

namespace KTN::DeSer::Tag::detail {

struct SlaveSyncerOnce {
    std::uint8_t index = 0;
    StartupReadSlots* slots = nullptr;
    bool done = false;
};
using SlaveSyncerOnceContainer = std::vector<SlaveSyncerOnce>;

// Finds the master tag of a gateway slave (null when there is none).
using MasterLookup = std::function<::TagValue*(const ::TagValue& slave)>;

// Fills the read lists and the slave syncers' cells from the containers.
void StartupSelection(ReadOnceContainer& reads, StartupReadSlots& slots, std::size_t communicationCount,
                      RuntimeTagContainers& containers, const MasterLookup& masterOf);

// Runs the start-up passes; tests give their own waits and posts.
struct StartupSyncOptions {
    // Bound of one wait for a completion.
    std::uint32_t completionTimeoutMs = 60000;
    // The wait between two passes; true when stopped meanwhile. Default: the signal's.
    std::function<bool(std::uint32_t ms)> retryWait;
    // How a chunk's read reaches the GUI thread. Default: the GuiCallQueue.
    std::function<void(std::function<void()>)> post;
};

// The running start-up thread; Stop ends it and waits for it.
class StartupSync {
public:
    StartupSync(ReadOnceContainer reads, SlaveSyncerOnceContainer slaves, ProjectAbs& project,
                StartupSyncOptions options = {});
    ~StartupSync();
    StartupSync(const StartupSync&) = delete;
    StartupSync& operator=(const StartupSync&) = delete;

    // Starts the thread (KTN::Utility::SystemError when it cannot be made).
    void Start();
    // Ends the thread and waits for it.
    void Stop();
    bool IsRunning() const { return m_running.load(); }
    // One pass over all communications; true when every one is done.
    bool Attempt();
    // The delays waited between passes so far.
    std::vector<std::uint32_t> Delays() const;

private:
    void Run();
    bool Read(std::size_t index);
    bool ReadChunk(ReadOnce& entry, const lq::Core::DataList& chunk, bool& stopped);
    bool Sync(std::size_t index);

    ReadOnceContainer m_reads;
    SlaveSyncerOnceContainer m_slaves;
    ProjectAbs& m_project;
    StartupSyncOptions m_options;
    std::shared_ptr<Signal> m_signal = std::make_shared<Signal>();
    mutable std::mutex m_delayMutex;
    std::vector<std::uint32_t> m_delays;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

// Starts the start-up thread and registers its stop with the deferred call list.
std::shared_ptr<StartupSync> StartSyncAtStartupThread(ReadOnceContainer reads, SlaveSyncerOnceContainer slaves,
                                                      ProjectAbs& project, StartupSyncOptions options = {});

} // namespace KTN::DeSer::Tag::detail
