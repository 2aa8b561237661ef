#pragma once
// The communication core both drivers share. One I/O thread per communication serves, in this
// order: queued priority requests (reads, writes, switching, synchronisation), connecting with
// back-off, cyclic reads of the subscribed data objects grouped by period, and life-sign writes.
// Synchronous requests wait at most the transport's budget and fail at once while the
// communication is off, quiet or not connected.
//
// Data objects are stored through their typed store on the thread that read them, with no
// other lock held than the data object's own (and the hold check, taken inside it). A held
// data object, a life-sign object and (while a script runs) cyclic results are not stored.

#include "platform/lq/CommunicationAbs.h"
#include "platform/lq/ErrorHub.h"
#include "platform/lq/Transport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lq::detail {

class Communication final : public CommunicationAbs,
                            public std::enable_shared_from_this<Communication>,
                            private Core::Command::VisitorAbs,
                            private Core::Tag::Special::VisitorAbs {
public:
    using Clock = std::chrono::steady_clock;

    Communication(CommonSettings settings, std::unique_ptr<TransportAbs> transport, std::shared_ptr<ErrorHub> errors);
    ~Communication() override;
    Communication(const Communication&) = delete;
    Communication& operator=(const Communication&) = delete;

    // CommunicationAbs
    bool RegisterTag(const Core::Tag::Base& tag) override;
    bool RegisterTag(Core::Tag::Special::Base& tag) override;
    void RegistrationFinished() override;
    bool Subscribe(const Core::DataList& add, const Core::DataList& drop,
                   std::function<void(bool)> completion) override;
    bool PriorityReadSync(const Core::DataList& list) override;
    bool PriorityWriteSync(const Core::DataList& list) override;
    bool PriorityReadAsync(const Core::DataList& list, std::function<void(bool)> completion) override;
    bool Execute(Core::Command::Abs& command) override;
    bool IsEnabled() const override;
    bool IsGone() const override;
    void Shutdown() override;

    // Lets the transport's test hooks reach this communication; called once after construction.
    void AttachTransport() { m_transport->Attach(weak_from_this()); }

    const CommonSettings& Settings() const { return m_settings; }
    TransportAbs& Transport() { return *m_transport; }

    // --- test access (the simulator's hooks) ---
    // One cyclic pass over every subscribed readable data object, on the caller's thread.
    void PollNow();
    // The transport's link came or went: drop the connection now; the I/O thread reconnects.
    void LinkChanged();
    void InjectError(std::uint32_t kind, const std::string& text);
    std::size_t PendingCompletions() const;
    void ReleaseCompletions(std::size_t count);
    bool IsSubscribed(const DataModel::DataAbs* data) const;
    std::size_t SubscribedCount() const;
    bool IsConnected() const;
    bool IsQuiet() const;
    std::uint32_t FailureCount() const;

private:
    // Takes a special tag of the given kind and value type into `holders` (once), as the driver
    // allows; false when refused.
    bool RegisterSpecial(Core::Tag::Special::Base& tag, const char* kind, DataModel::ValueTypeCode type,
                         std::vector<DataModel::DataAbs*>& holders);

    struct SyncWait {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        bool result = false;
        bool abandoned = false;
    };
    enum class RequestKind { Read, Write, Switch, DataSync, ReadBack, Flush, LifeSign };
    struct Request {
        RequestKind kind = RequestKind::Read;
        std::vector<std::shared_ptr<Item>> items;
        bool complete = true; // false when the list named data objects this communication does not know
        bool on = false;
        std::function<void(bool)> completion;
        std::shared_ptr<SyncWait> sync;
        bool hookFail = false;
        HookDecision hook;
    };
    struct PollGroup {
        std::vector<std::shared_ptr<Item>> items;
        Clock::time_point due;
    };
    struct HeldCompletion {
        std::function<void(bool)> completion;
        bool result = false;
    };

    // Command visitor (caller's thread, Execute).
    bool Visit(Core::Command::SwitchState& command) override;
    bool Visit(Core::Command::DisableErrorReporting& command) override;
    bool Visit(Core::Command::EnableErrorReporting& command) override;
    bool Visit(Core::Command::GetName& command) override;
    bool Visit(Core::Command::SetConnectionCallback& command) override;
    bool Visit(Core::Command::ConnectionFailureQuery& command) override;
    bool Visit(Core::Command::OkCheck& command) override;
    bool Visit(Core::Command::DataSync& command) override;
    bool Visit(Core::Command::ScriptEnter& command) override;
    bool Visit(Core::Command::ScriptLeave& command) override;
    bool Visit(Core::Command::WrittenData& command) override;
    bool Visit(Core::Command::TagHold& command) override;
    bool Visit(Core::Command::CanSdoNode& command) override;
    bool Visit(Core::Command::CanPdo& command) override;
    bool Visit(Core::Command::Quiet& command) override;
    bool Visit(Core::Command::ResetCounters& command) override;
    bool Visit(Core::Command::Flush& command) override;
    bool Visit(Core::Command::ModbusStation& command) override;

    // Special tag visitor (caller's thread, RegisterTag).
    bool VisitKind2(Core::Tag::Special::Base& tag) override;
    bool VisitKind3(Core::Tag::Special::Base& tag) override;
    bool VisitKind4(Core::Tag::Special::Base& tag) override;
    bool VisitConnectionState(Core::Tag::Special::Base& tag) override;
    bool VisitDateTime(Core::Tag::Special::DateTimeBase& tag) override;

    // Caller side helpers (take m_mutex themselves).
    bool Enqueue(Request request, bool front = false);
    bool RunSync(Request request, std::size_t itemCount);
    // The synchronous priority read or write: recorded, asked of the test hooks, then run.
    bool PrioritySync(const Core::DataList& list, const char* name, Operation operation, RequestKind kind);
    Request MakeRequest(RequestKind kind, const Core::DataList& list) const; // m_mutex held
    bool CanTransferNow() const;                                             // m_mutex held
    void Finish(std::function<void(bool)> completion, bool result);          // any thread, no lock

    // I/O thread.
    void Run();
    void Serve(Request& request);
    bool DoRead(const std::vector<std::shared_ptr<Item>>& items, bool cyclic);
    bool DoWrite(const std::vector<std::shared_ptr<Item>>& items);
    void DoConnect();
    void DoPoll(std::vector<std::shared_ptr<Item>> items);
    void ApplySwitch(bool on);
    void FailQueued(std::deque<Request>& requests);
    void AfterTransfer(const TransferResult& result);
    void DropLink();
    void RebuildSchedule(Clock::time_point now); // m_mutex held
    void SetConnectionState(bool inOrder);
    void StoreRead(const Item& item, const Value& value, bool cyclic);
    void PublishCounters();
    void Report(std::uint32_t kind, const std::string& text);
    void ClearReportedError();
    bool IsHeld(const DataModel::DataAbs* data) const;
    std::uint32_t PollPeriodMs(const Item& item) const;
    static bool Readable(const Item& item);
    static bool Writable(const Item& item);

    const CommonSettings m_settings;
    const std::unique_ptr<TransportAbs> m_transport;
    const std::shared_ptr<ErrorHub> m_errors;

    mutable std::mutex m_mutex; // everything below unless noted
    std::condition_variable m_wake;
    std::unordered_map<const DataModel::DataAbs*, std::shared_ptr<Item>> m_items;
    std::map<const DataModel::DataAbs*, unsigned> m_uses;
    std::map<std::uint32_t, PollGroup> m_polls;     // by period in ms
    std::map<std::uint32_t, PollGroup> m_lifeSigns; // by period in ms
    bool m_scheduleDirty = true;
    std::deque<Request> m_requests;
    std::deque<HeldCompletion> m_heldCompletions;
    std::size_t m_completionsToRelease = 0;

    bool m_started = false;   // switched on at least once
    bool m_switchedOn = true; // false between an Off and the next On
    bool m_quiet = false;
    bool m_reportingDisabled = false;
    bool m_registrationFinished = false;
    bool m_stopping = false;
    bool m_gone = false;
    bool m_connected = false;
    bool m_lastTransferOk = true;
    bool m_linkChanged = false;
    std::uint32_t m_connectFailures = 0;
    std::uint32_t m_backoffMs = 0;
    Clock::time_point m_nextConnect{};
    std::function<void(bool)> m_connectionCallback;
    std::string m_reportedError; // the error last reported; empty after a success

    std::vector<DataModel::DataAbs*> m_connectionStates;
    std::vector<DataModel::DataAbs*> m_nameTags;
    std::vector<DataModel::DataAbs*> m_lastErrorTags;
    std::vector<DataModel::DataAbs*> m_failureTags;
    std::uint32_t m_failures = 0;
    std::uint32_t m_lastErrorCode = 0;

    // Script frames: cyclic results kept until the outermost leave.
    unsigned m_scriptDepth = 0;
    std::vector<std::pair<std::shared_ptr<Item>, Value>> m_scriptPending;

    mutable std::mutex m_holdMutex; // taken inside a data object's lock only
    std::map<const DataModel::DataAbs*, unsigned> m_held;
    std::atomic<unsigned> m_holdCount{0}; // read without the mutex: no hold, no look-up

    std::mutex m_ioMutex; // one transport call at a time
    std::thread m_thread;
};

} // namespace lq::detail
