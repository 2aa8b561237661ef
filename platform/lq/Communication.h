#pragma once
// The communication core both drivers share. One I/O thread per communication serves, in this
// order: queued priority requests (reads, writes, switching, synchronisation), connecting with
// back-off, and the cyclic work of the poll schedule (reads of the subscribed data objects and
// life-sign writes). Its time is the platform tick, and it waits through the schedule wait it
// was given. Synchronous requests wait at most the transport's budget and fail at once while
// the communication is off, quiet or not connected.
//
// A synchronous request that finds the I/O thread between two steps with nothing queued would be
// its very next step: the caller then makes the transfer itself, in the I/O thread's place, and
// spares the two hand-offs between threads (the stores of a read then run on the caller's
// thread). Otherwise it is queued as any other.
//
// Lock order: caller-transfer lock, step lock, I/O lock, then the leaf locks (state, queue,
// connection, data objects). A caller only ever tries the first two, since it may hold data
// locks that a step of the I/O thread is waiting for; the I/O lock is then free, as everyone
// else takes it under one of them (or, at shutdown, without holding anything else).
//
// The roles live in their own classes: ItemTable (registered data objects and subscriptions),
// RequestQueue (priority requests and held completions), Connection with ReconnectBackoff
// (connecting, losing the link, the connection state), PollSchedule (which group is due),
// ReadResults (storing what was read: holds and script frames) and ErrorReporter (reports and
// error counters). This class takes the calls and runs the I/O thread.

#include "platform/lq/CommunicationAbs.h"
#include "platform/lq/Connection.h"
#include "platform/lq/ErrorHub.h"
#include "platform/lq/ErrorReporter.h"
#include "platform/lq/ItemTable.h"
#include "platform/lq/LocalChanges.h"
#include "platform/lq/PollSchedule.h"
#include "platform/lq/ReadResults.h"
#include "platform/lq/RequestQueue.h"
#include "platform/lq/ScheduleClock.h"
#include "platform/lq/Transport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lq::detail {

class Communication final : public CommunicationAbs,
                            public std::enable_shared_from_this<Communication>,
                            private Core::Command::VisitorAbs,
                            private Core::Tag::Special::VisitorAbs {
public:
    Communication(CommonSettings settings, std::unique_ptr<TransportAbs> transport, std::shared_ptr<ErrorHub> errors,
                  ScheduleWait wait = RealTimeWait);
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
    class Delivery;

    // Takes a special tag of the given kind and value type, as the driver allows, handing its
    // data object to `add`; false when refused.
    bool RegisterSpecial(Core::Tag::Special::Base& tag, const char* kind, DataModel::ValueTypeCode type,
                         const std::function<void(DataModel::DataAbs*)>& add);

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

    // Caller side.
    bool RunSync(Request request, std::size_t itemCount);
    // The synchronous transfer made on the caller's thread in the I/O thread's place; nothing
    // when the I/O thread is busy or has work queued (the request is then queued).
    std::optional<bool> TransferOnCaller(Request& request);
    // The synchronous priority read or write: recorded, asked of the test hooks, then run.
    bool PrioritySync(const Core::DataList& list, const char* name, Operation operation, RequestKind kind);
    Request MakeRequest(RequestKind kind, const Core::DataList& list) const;
    // The items of a synchronous transfer's list, and for a read the plan of those that are
    // read: those of the last one again when it named the same data objects and no tag was
    // registered since.
    void FindKnown(const Core::DataList& list, Request& request);
    bool CanTransferNow() const; // m_mutex held
    bool MayReport() const;
    bool IsSwitchedOn() const;
    void Finish(std::function<void(bool)> completion, bool result); // any thread, no lock

    // I/O thread.
    void Run();
    // One step of work; the milliseconds to wait when there was none, nothing when stopping.
    std::optional<std::uint32_t> Work();
    void Serve(Request& request);
    bool Transfer(Request& request);
    // The simulator's delay of a request, on the tick.
    void PassTime(std::uint32_t ms);
    // Reads items with the transport's plan of them (planned now when null or when some of them
    // cannot be read).
    bool DoRead(const std::vector<std::shared_ptr<Item>>& items, const ReadPlan* plan, bool cyclic);
    bool RunRead(const ReadPlan& plan, bool cyclic);
    bool DoWrite(const std::vector<std::shared_ptr<Item>>& items);
    // Writes what changed outside the reads since the last cycle; false when nothing had.
    bool WriteLocalChanges();
    // Written when its value changes outside the reads: everything but life signs and clock words.
    static bool WrittenOnChange(const Item& item);
    void DoConnect();
    void ApplySwitch(bool on);
    void AfterTransfer(const TransferResult& result);
    void DropLink();
    void RebuildSchedule(Tick now);
    // Tags registered after the start wake the I/O thread at once; those of the start wait for
    // RegistrationFinished.
    void WakeForRegistration();
    void Report(std::uint32_t kind, const std::string& text);
    std::uint32_t PollPeriodMs(const Item& item) const;

    const CommonSettings m_settings;
    const std::unique_ptr<TransportAbs> m_transport;
    const ScheduleWait m_wait;
    WakeUp m_wake; // the I/O thread's
    ItemTable m_items;
    ReadResults m_results{m_items};
    RequestQueue m_requests{m_wake};
    ErrorReporter m_reporter;
    // Changes made outside the reads, written on the next cycle.
    LocalChanges m_localChanges{[this] { m_wake.Notify(); },
                                [this](const DataModel::DataAbs* data) { return m_results.IsHeldNow(data); }};
    // Transfers made off the I/O thread: a synchronous one on its caller's thread and the
    // simulator's manual poll.
    std::mutex m_callerMutex;
    std::atomic<std::thread::id> m_callerOwner{};
    // One step of the I/O thread's work, or a synchronous transfer made in its place.
    std::mutex m_stepMutex;
    std::atomic<std::thread::id> m_stepOwner{};
    std::mutex m_ioMutex; // one transport call at a time
    // The items of the last synchronous transfer's list and the plan of their read (the plan
    // points into the items it keeps alive).
    struct KnownList {
        Core::DataList list;
        std::uint64_t generation = 0;
        bool complete = true;
        std::shared_ptr<const std::vector<std::shared_ptr<Item>>> items;
        std::shared_ptr<const ReadPlan> plan; // null when none of them is read
    };
    std::mutex m_knownMutex;
    std::shared_ptr<const KnownList> m_knownList;
    Connection m_connection;
    PollSchedule m_schedule;                 // I/O thread only
    // I/O thread only: switched on as far as the switching requests served so far tell; the
    // flags below answer callers at once, before the I/O thread has come to the request.
    bool m_running = false;
    std::atomic<bool> m_scheduleStale{true}; // the poll schedule is to be built again
    std::atomic<bool> m_lastTransferOk{true};
    // Until the project's tags are all registered, a registration leaves the I/O thread asleep:
    // woken for each of a thousand tags it rebuilt its schedule a thousand times, against the
    // start for the items' lock. RegistrationFinished wakes it once.
    std::atomic<bool> m_registrationFinished{false};

    mutable std::mutex m_mutex; // everything below
    bool m_started = false;   // switched on at least once
    bool m_switchedOn = true; // false between an Off and the next On
    bool m_quiet = false;
    bool m_stopping = false;
    bool m_gone = false;
    std::vector<DataModel::DataAbs*> m_nameTags;

    std::thread m_thread;
};

} // namespace lq::detail
