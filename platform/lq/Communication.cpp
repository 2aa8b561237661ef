/*
 * Drives one communication: registered tags become items, callers queue requests and commands, and
 * one I/O thread serves them, keeps the link up and does the cyclic reads, life-sign writes and
 * writes of local changes. A synchronous read or write runs on its caller's thread when nothing is
 * in the way, otherwise through the queue. m_mutex guards the state flags, m_ioMutex the transfers
 * on the transport, and m_stepMutex one whole step of work. Tags are registered first, then the
 * communication is switched on; transfers need it on, connected and not quiet. Shutdown ends the
 * thread and fails what still waits.
 */
#include "platform/lq/Communication.h"

#include <algorithm>

namespace lq::detail {

namespace {

// Count("add", 3) gives "add=3", the form used in the call records.
std::string Count(const char* what, std::size_t n)
{
    return std::string(what) + "=" + std::to_string(n);
}

} // namespace

// Stores what a read brought into the data objects, on the reading thread.
class Communication::Delivery final : public ReadSinkAbs {
public:
    Delivery(ReadResults& results, bool cyclic) : m_results(results), m_cyclic(cyclic) {}
    void Store(const Item& item, const Value& value) override { m_results.Store(item, value, m_cyclic); }
    void StoreWord(const Item& item, std::uint16_t word) override { m_results.StoreWord(item, word, m_cyclic); }
    void StoreWords(const Item* const* items, const std::uint16_t* words, std::size_t count) override
    {
        // words[i] belongs to items[i]; both arrays have count entries.
        for (std::size_t i = 0; i < count; ++i) {
            m_results.StoreWord(*items[i], words[i], m_cyclic);
        }
    }
    // One refused item does not stop the delivery of the others. RunRead looks at the flag after
    // the transfer, answers false for the whole read and has the schedule rebuilt.
    void Failed(const Item&) override { itemFailed = true; }

    bool itemFailed = false;

private:
    ReadResults& m_results;
    const bool m_cyclic;
};

// An empty wait is replaced by RealTimeWait, so m_wait can be called without a check.
Communication::Communication(CommonSettings settings, std::unique_ptr<TransportAbs> transport,
                             std::shared_ptr<ErrorHub> errors, ScheduleWait wait)
    : m_settings(std::move(settings)), m_transport(std::move(transport)),
      m_wait(wait ? std::move(wait) : ScheduleWait(RealTimeWait)), m_reporter(std::move(errors)),
      m_connection(*m_transport, m_ioMutex, m_settings.reconnectMinMs, m_settings.reconnectMaxMs)
{
    m_results.WatchLocalChanges(&m_localChanges);
    // Started last: Run uses the queue, the connection and the results at once, so they have to be
    // set up before it.
    m_thread = std::thread([this] { Run(); });
}

Communication::~Communication()
{
    Shutdown();
}

// ----------------------------------------------------------------------------------------------
// Registration

bool Communication::RegisterTag(const Core::Tag::Base& tag)
{
    if (IsGone()) {
        return false;
    }
    const HookDecision hook = m_transport->Decide(Operation::Register, {}, nullptr);
    std::vector<ResolvedLeaf> leaves;
    // Starts with the hook's text, which is recorded when the hook refuses. Resolve is then not
    // called at all; otherwise it gets the string for its own reason.
    std::string reason = hook.text;
    const bool ok = !hook.refuse && m_transport->Resolve(tag, leaves, reason);
    if (!ok) {
        m_transport->Record("RegisterTag(c=" + std::to_string(m_settings.commIndex) + ", rejected: " + reason + ")");
        return false;
    }
    for (const ResolvedLeaf& leaf : leaves) {
        if (!leaf.data) {
            continue;
        }
        // Asked before the Add below, which would make the answer true. A data object registered a
        // second time gets a new item but is not watched twice.
        const bool known = m_items.Find(leaf.data) != nullptr;
        auto item = std::make_shared<Item>();
        item->data = leaf.data;
        item->valueType = leaf.data->GetValueType();
        item->accessMode = leaf.accessMode;
        item->cycle = leaf.cycle;
        item->address = leaf.address;
        item->store = LockedStoreFor(*leaf.data);
        item->storeWord = WordStoreFor(*leaf.data);
        if (!known && WrittenOnChange(*item)) {
            m_localChanges.Watch(*leaf.data);
        }
        m_items.Add(std::move(item));
    }
    // Set after the items are in the table, so the rebuild that sees the flag also sees them.
    m_scheduleStale = true;
    // One text per registered tag: put together in place.
    std::string call = "RegisterTag(c=";
    // A tag without leaves, or whose first leaf has no address, shows "-": on communication 2 a
    // tag without leaves is recorded as "RegisterTag(c=2, -, n=0)".
    call += std::to_string(m_settings.commIndex);
    call += ", ";
    call += leaves.empty() || !leaves.front().address ? std::string("-") : leaves.front().address->Describe();
    call += ", n=";
    call += std::to_string(leaves.size());
    call += ')';
    m_transport->Record(call);
    WakeForRegistration();
    return true;
}

// Accept calls back the Visit method for the tag's kind. The data object is checked here because
// those methods use it without asking again.
bool Communication::RegisterTag(Core::Tag::Special::Base& tag)
{
    if (IsGone() || !tag.GetData()) {
        return false;
    }
    return tag.Accept(*this);
}

// Common path of the special tags without an address: the hook may refuse, and the value type must
// match exactly. When either check fails, add is not called and nothing is recorded.
bool Communication::RegisterSpecial(Core::Tag::Special::Base& tag, const char* kind, DataModel::ValueTypeCode type,
                                    const std::function<void(DataModel::DataAbs*)>& add)
{
    if (m_transport->Decide(Operation::Special, kind, nullptr).refuse || tag.GetData()->GetValueType() != type) {
        return false;
    }
    add(tag.GetData());
    m_transport->Record("RegisterSpecial(c=" + std::to_string(m_settings.commIndex) + ", " + kind + ")");
    return true;
}

bool Communication::VisitKind2(Core::Tag::Special::Base& tag)
{
    return RegisterSpecial(tag, "LastError", DataModel::TypeUInt32,
                           [this](DataModel::DataAbs* data) { m_reporter.AddLastErrorTag(data); });
}

bool Communication::VisitKind3(Core::Tag::Special::Base& tag)
{
    return RegisterSpecial(tag, "Failures", DataModel::TypeUInt32,
                           [this](DataModel::DataAbs* data) { m_reporter.AddFailureTag(data); });
}

bool Communication::VisitKind4(Core::Tag::Special::Base& tag)
{
    const bool taken = RegisterSpecial(tag, "Name", DataModel::TypeString, [this](DataModel::DataAbs* data) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Registering the same data object again keeps one entry in the list, though the name is
        // stored into it again below.
        if (std::find(m_nameTags.begin(), m_nameTags.end(), data) == m_nameTags.end()) {
            m_nameTags.push_back(data);
        }
    });
    // The lock taken in the lambda is released by now, so the store into the data object happens
    // outside m_mutex.
    if (taken) {
        DataModel::String name;
        name = m_settings.name;
        StoreValue(*tag.GetData(), Value(name));
    }
    return taken;
}

bool Communication::VisitConnectionState(Core::Tag::Special::Base& tag)
{
    bool inOrder = false;
    const bool taken =
        RegisterSpecial(tag, "ConnectionState", DataModel::TypeBool, [this, &inOrder](DataModel::DataAbs* data) {
            // The tag is added and the switch flags are read under one lock, so inOrder describes
            // a single moment. A tag registered while the connection is up and switched on starts
            // with true; in the other cases nothing is stored here.
            const std::lock_guard<std::mutex> lock(m_mutex);
            inOrder = m_connection.AddStateTag(data) && m_started && m_switchedOn;
        });
    if (inOrder) {
        StoreValue(*tag.GetData(), Value(true));
    }
    return taken;
}

bool Communication::VisitDateTime(Core::Tag::Special::DateTimeBase& tag)
{
    // Does not use RegisterSpecial, because this kind has an address to resolve and becomes an
    // item in the table instead of a tag kept by the reporter or the connection.
    if (m_transport->Decide(Operation::Special, "DateTime", nullptr).refuse ||
        tag.GetData()->GetValueType() != DataModel::TypeUInt32) {
        return false;
    }
    std::shared_ptr<const ItemAddress> address;
    std::string reason;
    if (!m_transport->ResolveDateTime(tag.GetAddress(), address, reason)) {
        m_transport->Record("RegisterSpecial(c=" + std::to_string(m_settings.commIndex) + ", DateTime rejected: " +
                            reason + ")");
        return false;
    }
    auto item = std::make_shared<Item>();
    item->data = tag.GetData();
    item->valueType = DataModel::TypeUInt32;
    // The value 3 is Read 1 + Write 2 without Cyclic 4. The data object is also not watched for
    // local changes, so its transfers come from requests.
    item->accessMode = Core::Tag::Access::DateTime;
    item->address = std::move(address);
    item->store = LockedStoreFor(*item->data);
    // Taken before the item is moved into the table, which leaves the local pointer null.
    const std::string where = item->address->Describe();
    m_items.Add(std::move(item));
    m_scheduleStale = true;
    m_transport->Record("RegisterSpecial(c=" + std::to_string(m_settings.commIndex) + ", DateTime " + where + ")");
    WakeForRegistration();
    return true;
}

void Communication::RegistrationFinished()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gone) {
            return;
        }
        m_registrationFinished = true;
    }
    m_scheduleStale = true;
    m_transport->Record("RegistrationFinished(c=" + std::to_string(m_settings.commIndex) + ")");
    m_wake.Notify();
}

// Tags registered before RegistrationFinished do not wake the I/O thread one by one;
// RegistrationFinished wakes it once for all of them. A tag registered later wakes it itself.
void Communication::WakeForRegistration()
{
    if (m_registrationFinished) {
        m_wake.Notify();
    }
}

// ----------------------------------------------------------------------------------------------
// Subscriptions and priority requests

bool Communication::Subscribe(const Core::DataList& add, const Core::DataList& drop, std::function<void(bool)> completion)
{
    if (IsGone()) {
        return false;
    }
    m_transport->Record("Subscribe(c=" + std::to_string(m_settings.commIndex) + ", " + Count("add", add.size()) + ", " +
                        Count("drop", drop.size()) + ")");
    if (m_transport->Decide(Operation::Subscribe, {}, &add).refuse) {
        return false;
    }
    m_items.Subscribe(add, drop);
    m_scheduleStale = true;
    // The completion travels on a Flush request, which transfers nothing: it runs with true on the
    // I/O thread once its turn in the queue comes. It does not say that the added data objects
    // have been read yet.
    if (completion) {
        Request request;
        request.kind = RequestKind::Flush;
        request.completion = std::move(completion);
        m_requests.Push(std::move(request));
    } else {
        // Nothing was queued, so the thread is woken directly to rebuild its schedule.
        m_wake.Notify();
    }
    return true;
}

Request Communication::MakeRequest(RequestKind kind, const Core::DataList& list) const
{
    Request request;
    request.kind = kind;
    // Find also sets complete, which Transfer combines with the result: the items that were found
    // are still transferred, but an incomplete look-up makes the request answer false.
    request.items = m_items.Find(list, request.complete);
    return request;
}

// The caller must hold m_mutex; this method does not take it, so that it can be one part of a
// larger check.
bool Communication::CanTransferNow() const
{
    return !m_gone && m_started && m_switchedOn && !m_quiet && m_connection.IsConnected();
}

// Takes m_mutex itself, so it must not be called with that lock held. Errors go unreported while
// the communication is quiet, switched off or shutting down.
bool Communication::MayReport() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return !m_quiet && m_switchedOn && !m_stopping;
}

bool Communication::IsSwitchedOn() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_switchedOn;
}

bool Communication::RunSync(Request request, std::size_t itemCount)
{
    // Shared between the caller and the request, because the caller may stop waiting before the
    // request is served. Serve then still finds a valid answer object and sees that nobody awaits
    // it.
    auto answer = std::make_shared<SyncAnswer>();
    request.answer = answer;
    if (!m_requests.Push(std::move(request))) {
        return false;
    }
    // The time limit comes from the transport and depends on the number of items.
    return answer->Await(m_transport->BudgetMs(itemCount));
}

bool Communication::PriorityReadSync(const Core::DataList& list)
{
    return PrioritySync(list, "PriorityReadSync", Operation::ReadSync, RequestKind::Read);
}

bool Communication::PriorityWriteSync(const Core::DataList& list)
{
    return PrioritySync(list, "PriorityWriteSync", Operation::WriteSync, RequestKind::Write);
}

bool Communication::PrioritySync(const Core::DataList& list, const char* name, Operation operation, RequestKind kind)
{
    if (IsGone()) {
        return false;
    }
    m_transport->Record(std::string(name) + "(c=" + std::to_string(m_settings.commIndex) + ", " + Count("n", list.size()) + ")");
    // An empty list succeeds without asking the hook and even without a connection.
    if (list.empty()) {
        return true;
    }
    const HookDecision hook = m_transport->Decide(operation, {}, &list);
    if (hook.refuse || hook.fail) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Answers false at once instead of letting the caller wait out its budget. The lock ends
        // with this block, since Transfer takes it again for its own check.
        if (!CanTransferNow()) {
            return false;
        }
    }
    Request request;
    request.kind = kind;
    FindKnown(list, request);
    request.hook = hook;
    // No value means that the transfer was not tried here and goes to the queue; a false value is
    // a finished, failed transfer and must not be repeated.
    if (const std::optional<bool> result = TransferOnCaller(request)) {
        return *result;
    }
    return RunSync(std::move(request), list.size());
}

// Keeps the last list with its items and read plan, so a program that repeats the same call skips
// the look-up and the planning. There is one entry: calls with A, A, B, A look up three times, as
// B replaces A.
void Communication::FindKnown(const Core::DataList& list, Request& request)
{
    // Read before the look-up: a tag registered meanwhile makes the next call look again.
    const std::uint64_t generation = m_items.Generation();
    std::shared_ptr<const KnownList> known;
    {
        const std::lock_guard<std::mutex> lock(m_knownMutex);
        // Both must match: the generation shows that the item table is unchanged, the comparison
        // that it is the same list.
        if (m_knownList && m_knownList->generation == generation && m_knownList->list == list) {
            known = m_knownList;
        }
    }
    if (!known) {
        auto made = std::make_shared<KnownList>();
        made->list = list;
        made->generation = generation;
        made->items = std::make_shared<const std::vector<std::shared_ptr<Item>>>(m_items.Find(list, made->complete));
        // The plan gets plain pointers to items. The vector of shared pointers beside it keeps
        // them alive, so the two are handed to a request together.
        std::vector<const Item*> readable;
        for (const auto& item : *made->items) {
            if (ItemTable::Readable(*item)) {
                readable.push_back(item.get());
            }
        }
        if (!readable.empty()) {
            made->plan = m_transport->PlanRead(std::move(readable));
        }
        known = made;
        // The look-up ran without this lock. Two callers may both build an entry; the later one
        // stays, and the other caller goes on with its own shared copy.
        const std::lock_guard<std::mutex> lock(m_knownMutex);
        m_knownList = known;
    }
    request.knownItems = known->items;
    request.complete = known->complete;
    if (request.kind == RequestKind::Read) {
        request.knownPlan = known->plan;
    }
}

// Does the transfer on the calling thread and saves the hand-over to the I/O thread. It only tries
// the locks: if another caller or a step of the I/O thread holds one, it returns no value and the
// request is queued.
std::optional<bool> Communication::TransferOnCaller(Request& request)
{
    // The simulator's delay passes on the I/O thread's wait; a caller inside a step of the I/O
    // thread (an observer, a completion) or inside its own transfer waits for its turn.
    const std::thread::id self = std::this_thread::get_id();
    // The owner checks must come before try_lock, which is undefined for a std::mutex that the
    // same thread already holds.
    if (request.hook.delayMs > 0 || m_stepOwner.load() == self || m_callerOwner.load() == self) {
        return std::nullopt;
    }
    const std::unique_lock<std::mutex> caller(m_callerMutex, std::try_to_lock);
    if (!caller.owns_lock()) {
        return std::nullopt;
    }
    const std::unique_lock<std::mutex> step(m_stepMutex, std::try_to_lock);
    // Requests already waiting go first, so a synchronous call does not overtake them.
    if (!step.owns_lock() || m_requests.HasWork()) {
        return std::nullopt;
    }
    // Lets a nested call made from within Transfer on this thread recognise itself in the check
    // above.
    m_callerOwner = self;
    m_stepOwner = self;
    const bool result = Transfer(request);
    // Cleared while both locks are still held, so the next owner's id cannot be wiped.
    m_stepOwner = std::thread::id();
    m_callerOwner = std::thread::id();
    if (!result) {
        m_wake.Notify(); // a lost link or a refused item changes what the I/O thread does next
    }
    return result;
}

bool Communication::PriorityReadAsync(const Core::DataList& list, std::function<void(bool)> completion)
{
    if (IsGone()) {
        return false;
    }
    m_transport->Record("PriorityReadAsync(c=" + std::to_string(m_settings.commIndex) + ", " + Count("n", list.size()) + ")");
    // Unlike the synchronous calls, a hook that says fail is accepted here, as is a call without a
    // connection: the request is queued and Transfer ends it with false.
    const HookDecision hook = m_transport->Decide(Operation::ReadAsync, {}, &list);
    if (hook.refuse) {
        return false;
    }
    Request request = MakeRequest(RequestKind::Read, list);
    request.hook = hook;
    request.completion = std::move(completion);
    if (!request.completion) {
        request.completion = [](bool) {};
    }
    return m_requests.Push(std::move(request));
}

// ----------------------------------------------------------------------------------------------
// Commands

bool Communication::Execute(Core::Command::Abs& command)
{
    if (IsGone()) {
        return false;
    }
    m_transport->Record("Execute(c=" + std::to_string(m_settings.commIndex) + ", " + command.Name() + ")");
    const HookDecision hook = m_transport->Decide(Operation::Execute, command.Name(), nullptr);
    if (hook.refuse) {
        return false;
    }
    return command.Accept(*this);
}

bool Communication::Visit(Core::Command::SwitchState& command)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The flags change on the caller's thread, so new synchronous calls see the switch at
        // once. The link and m_running follow when the I/O thread reaches ApplySwitch.
        m_switchedOn = command.on;
        if (command.on) {
            // Stays set after the first switching on; a later Off clears only m_switchedOn.
            m_started = true;
        }
    }
    Request request;
    request.kind = RequestKind::Switch;
    request.on = command.on;
    request.completion = command.completion;
    // Put in front of waiting transfers: an Off with five reads queued is applied first and fails
    // those reads instead of serving them.
    return m_requests.PushFront(std::move(request));
}

bool Communication::Visit(Core::Command::DisableErrorReporting&)
{
    m_reporter.SetEnabled(false);
    return true;
}

bool Communication::Visit(Core::Command::EnableErrorReporting&)
{
    m_reporter.SetEnabled(true);
    return true;
}

bool Communication::Visit(Core::Command::GetName& command)
{
    // A name of 300 characters is cut to its first 255; a shorter one is copied whole.
    command.name = m_settings.name.substr(0, 255);
    return true;
}

bool Communication::Visit(Core::Command::SetConnectionCallback& command)
{
    m_connection.SetCallback(command.callback);
    return true;
}

bool Communication::Visit(Core::Command::ConnectionFailureQuery& command)
{
    if (const auto answer = m_transport->FailureQueryOverride()) {
        command.answer = *answer;
        return true;
    }
    // With a confirmation count of 3, two failures answer false and the third true. The minimum of
    // 1 matters for a configured 0, which would otherwise answer true without a single failure.
    command.answer = m_connection.Failures() >= std::max<std::uint32_t>(1, m_settings.connectFailConfirm);
    return true;
}

bool Communication::Visit(Core::Command::OkCheck& command)
{
    if (const auto answer = m_transport->OkCheckOverride()) {
        command.result = *answer ? 1 : 0;
        return true;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    // DoConnect also sets m_lastTransferOk, so a fresh connection counts as ok before its first
    // transfer. Quiet is not part of the check.
    command.result = (m_started && m_switchedOn && m_connection.IsConnected() && m_lastTransferOk.load()) ? 1 : 0;
    return true;
}

bool Communication::Visit(Core::Command::DataSync& command)
{
    Request request;
    request.kind = RequestKind::DataSync;
    request.completion = command.completion ? command.completion : [](bool) {};
    return m_requests.Push(std::move(request));
}

bool Communication::Visit(Core::Command::ScriptEnter&)
{
    m_results.EnterScript();
    return true;
}

bool Communication::Visit(Core::Command::ScriptLeave&)
{
    m_results.LeaveScript();
    return true;
}

bool Communication::Visit(Core::Command::WrittenData& command)
{
    Request request = MakeRequest(RequestKind::ReadBack, command.list);
    // None of the data objects belongs to this communication: there is nothing to read back, which
    // counts as success.
    if (request.items.empty()) {
        return true;
    }
    return m_requests.Push(std::move(request));
}

bool Communication::Visit(Core::Command::TagHold& command)
{
    if (!command.data) {
        return false;
    }
    m_results.Hold(*command.data, command.hold);
    return true;
}

bool Communication::Visit(Core::Command::CanSdoNode&)
{
    return true;
}

bool Communication::Visit(Core::Command::CanPdo&)
{
    return true;
}

bool Communication::Visit(Core::Command::Quiet& command)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quiet = command.quiet;
    }
    // On leaving quiet the I/O thread may be in the endless wait that Work asks for, so it needs
    // the wake; the schedule is then built anew.
    m_scheduleStale = true;
    m_wake.Notify();
    return true;
}

bool Communication::Visit(Core::Command::ResetCounters&)
{
    m_reporter.ResetCounters();
    return true;
}

bool Communication::Visit(Core::Command::Flush&)
{
    Request request;
    request.kind = RequestKind::Flush;
    // The 4 * 125 = 500 is passed as an item count and only sets how long the caller waits; the
    // request itself transfers nothing.
    return RunSync(std::move(request), 4 * 125);
}

bool Communication::Visit(Core::Command::ModbusStation& command)
{
    // Each state other than 0 enables the station. Items of a disabled station are left out by
    // DoRead and DoWrite, which then answer false.
    m_transport->SetStationEnabled(command.station, command.state != 0);
    return true;
}

// Tells the requested state, not whether a transfer is possible: the connection and quiet are not
// asked.
bool Communication::IsEnabled() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return !m_gone && m_switchedOn;
}

bool Communication::IsGone() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_gone;
}

// ----------------------------------------------------------------------------------------------
// Shutdown

void Communication::Shutdown()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A second call, such as the destructor's after an explicit Shutdown, has nothing left to
        // do.
        if (m_stopping) {
            return;
        }
        // Both flags are set before the wake below: m_stopping makes Work end the loop, m_gone
        // makes the public calls refuse.
        m_stopping = true;
        m_gone = true;
    }
    m_transport->Record("Destroy(c=" + std::to_string(m_settings.commIndex) + ")");
    m_localChanges.Close();
    m_requests.Close();
    m_wake.Notify();
    if (m_thread.joinable()) {
        // A thread cannot join itself, so a Shutdown that runs on the I/O thread, for example from
        // a completion, detaches it instead.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    // The I/O thread has ended unless it was detached, but a caller's own transfer may still be
    // running; the lock lets it finish before the transport disconnects.
    const std::lock_guard<std::mutex> io(m_ioMutex);
    m_transport->Disconnect();
}

// ----------------------------------------------------------------------------------------------
// The I/O thread

void Communication::Run()
{
    // Work returns 0 to be called again at once, a number of milliseconds to sleep unless woken,
    // or no value when the communication is stopping.
    while (const std::optional<std::uint32_t> waitMs = Work()) {
        if (*waitMs > 0) {
            m_wait(m_wake, *waitMs);
        }
    }
    // Whatever is still queued or held is answered with false, so that no caller is left waiting
    // for a request that will not be served.
    std::deque<Request> left = m_requests.TakeAll();
    std::deque<HeldCompletion> held = m_requests.TakeAllHeld();
    RequestQueue::Fail(left);
    for (HeldCompletion& completion : held) {
        completion.completion(false);
    }
}

// Does at most one piece of work, in order of urgency: released completions, requests, a changed
// link, connecting, local changes, scheduled transfers. Returning 0 after each piece restarts the
// order, so a request that arrives during a cyclic read is served before the next one.
std::optional<std::uint32_t> Communication::Work()
{
    const std::lock_guard<std::mutex> step(m_stepMutex);
    m_stepOwner = std::this_thread::get_id();
    // Declared after the lock and therefore destroyed before it: on each return path the owner is
    // cleared while m_stepMutex is still held.
    struct LeaveStep {
        std::atomic<std::thread::id>& owner;
        ~LeaveStep() { owner = std::thread::id(); }
    } leave{m_stepOwner};
    bool quiet = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            return std::nullopt;
        }
        quiet = m_quiet;
    }
    if (std::optional<HeldCompletion> held = m_requests.TakeReleased()) {
        held->completion(held->result);
        return 0;
    }
    if (std::optional<Request> request = m_requests.Pop()) {
        Serve(*request);
        return 0;
    }
    if (m_connection.TakeLinkChanged()) {
        DropLink();
        return 0;
    }
    if (!m_running) {
        // Switched off: sleeps until a request or another wake arrives.
        return Forever;
    }
    const Tick now = Now();
    if (!m_connection.IsConnected()) {
        const std::uint32_t untilAttempt = m_connection.MsUntilAttempt(now);
        // After an attempt, 0 is returned as well, so the next step asks the connection again and
        // gets the wait that now applies.
        if (untilAttempt == 0) {
            DoConnect();
        }
        return untilAttempt;
    }
    // Placed after the requests and the connecting, so both go on during quiet; only the transfers
    // below stop.
    if (quiet) {
        return Forever;
    }
    // With manual polling, local changes wait for PollNow. The schedule is still asked, but is
    // told that polling is off.
    const bool polling = !m_transport->ManualPolling();
    if (polling && WriteLocalChanges()) {
        return 0;
    }
    RebuildSchedule(now);
    if (const std::optional<PollSchedule::Due> due = m_schedule.TakeDue(now, polling)) {
        if (due->write) {
            DoWrite(due->batch->items);
        } else {
            DoRead(due->batch->items, due->batch->plan.get(), true);
        }
        return 0;
    }
    return m_schedule.MsUntilNext(now, polling);
}

// When the transport holds completions, the callable is stored with its result and runs later on
// the I/O thread, after ReleaseCompletions has let it go.
void Communication::Finish(std::function<void(bool)> completion, bool result)
{
    if (!completion) {
        return;
    }
    if (m_transport->HoldCompletions()) {
        m_requests.Hold(std::move(completion), result);
        return;
    }
    completion(result);
}

void Communication::Serve(Request& request)
{
    // The caller has stopped waiting and was already answered, so a late write, for example, is
    // not sent any more.
    if (request.answer && !request.answer->IsAwaited()) {
        return;
    }
    bool result = true;
    switch (request.kind) {
    case RequestKind::Switch:
        ApplySwitch(request.on);
        break;
    case RequestKind::Flush:
        break;
    // Read, Write, ReadBack and DataSync requests all end here; Transfer tells them apart.
    default:
        result = Transfer(request);
        break;
    }
    if (request.answer) {
        request.answer->Give(result);
    }
    Finish(std::move(request.completion), result);
}

bool Communication::Transfer(Request& request)
{
    bool can = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Decided before the simulated delay but acted on after it, so a request that fails also
        // takes its delay.
        can = CanTransferNow();
    }
    std::vector<std::shared_ptr<Item>> own = std::move(request.items);
    // Refers to the shared known items without copying them, or to own, which has to live as long
    // as this reference.
    const std::vector<std::shared_ptr<Item>>& items = request.knownItems ? *request.knownItems : own;
    if (request.kind == RequestKind::DataSync) {
        // Collected when the request is served, so subscriptions changed while it waited are taken
        // into account.
        const std::vector<std::shared_ptr<Item>> subscribed = m_items.SubscribedReads(true);
        own.insert(own.end(), subscribed.begin(), subscribed.end()); // a data synchronisation has no known items
    }
    if (request.hook.delayMs > 0) {
        PassTime(request.hook.delayMs);
    }
    if (!can || request.hook.fail) {
        return false;
    }
    if (request.kind == RequestKind::Write) {
        // The write comes first in the expression, so the items found are written even when the
        // list was incomplete.
        return DoWrite(items) && request.complete;
    }
    return DoRead(items, request.knownPlan.get(), false) && request.complete;
}

void Communication::PassTime(std::uint32_t ms)
{
    const Tick end = After(Now(), ms);
    // A wake can end a wait early, so the remainder is computed again: a delay of 200 ms woken
    // after 50 waits another 150. Stopping ends it ahead of time.
    for (Tick now = Now(); !IsDue(end, now); now = Now()) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                return;
            }
        }
        m_wait(m_wake, MsUntil(end, now));
    }
}

void Communication::ApplySwitch(bool on)
{
    m_running = on;
    if (on) {
        m_connection.Restart(Now());
        m_scheduleStale = true;
        return;
    }
    // Switching off drops what waits, except further switching requests.
    std::deque<Request> failed = m_requests.TakeAllButSwitches();
    m_connection.Close();
    // Failed after the connection is closed, so whoever receives the answer finds the link already
    // down.
    RequestQueue::Fail(failed);
}

bool Communication::DoRead(const std::vector<std::shared_ptr<Item>>& items, const ReadPlan* plan, bool cyclic)
{
    const bool askStations = m_transport->AnyStationDisabled();
    if (plan && !askStations) {
        return RunRead(*plan, cyclic); // planned with its readable items: all are read
    }
    std::vector<const Item*> readable;
    readable.reserve(items.size());
    bool failed = false;
    for (const auto& item : items) {
        // An item that cannot be read is skipped without failing the call, whereas one on a
        // disabled station makes the result false.
        if (!ItemTable::Readable(*item)) {
            continue;
        }
        if (askStations && !m_transport->IsStationEnabledFor(*item)) {
            failed = true;
            continue;
        }
        readable.push_back(item.get());
    }
    if (readable.empty()) {
        return !failed;
    }
    std::shared_ptr<const ReadPlan> planned;
    // An equal count means that no item was left out, so the given plan still fits. With a plan
    // for 5 items and one of them on a disabled station, 4 remain and a new plan is made.
    if (!plan || readable.size() != plan->Items().size()) {
        planned = m_transport->PlanRead(std::move(readable));
        plan = planned.get();
    }
    return RunRead(*plan, cyclic) && !failed;
}

bool Communication::RunRead(const ReadPlan& plan, bool cyclic)
{
    Delivery delivery(m_results, cyclic);
    TransferResult result;
    {
        // Covers only the transfer. AfterTransfer may drop the link through m_connection, which
        // was given this same mutex, so it has to run after the release.
        const std::lock_guard<std::mutex> io(m_ioMutex);
        result = m_transport->Read(plan, delivery);
    }
    if (delivery.itemFailed) {
        m_scheduleStale = true; // without the items the device refused
    }
    AfterTransfer(result);
    // A refused item makes the read false although the transfer itself succeeded; AfterTransfer
    // still counts it as a success and keeps the link.
    return result.ok && !delivery.itemFailed;
}

bool Communication::DoWrite(const std::vector<std::shared_ptr<Item>>& items)
{
    std::vector<std::pair<const Item*, Value>> values;
    values.reserve(items.size());
    bool failed = false;
    for (const auto& item : items) {
        if (!m_transport->IsStationEnabledFor(*item)) {
            failed = true;
            continue;
        }
        // The value is taken when the write is carried out, not when it was requested: if a data
        // object changes from 100 to 120 while its request waits, 120 is sent. This happens before
        // m_ioMutex is taken.
        values.emplace_back(item.get(), ReadValue(*item->data));
    }
    if (values.empty()) {
        return !failed;
    }
    TransferResult result;
    {
        const std::lock_guard<std::mutex> io(m_ioMutex);
        result = m_transport->Write(values);
    }
    AfterTransfer(result);
    return result.ok && !failed;
}

void Communication::PollNow()
{
    // Never while a synchronous transfer runs on its caller's thread: that caller may hold the
    // data locks this pass stores into, and it waits for the I/O lock without a time limit.
    std::unique_lock<std::mutex> caller(m_callerMutex, std::defer_lock);
    // A call from within this thread's own synchronous transfer already holds the mutex, and
    // locking it again would block the thread on itself.
    if (m_callerOwner.load() != std::this_thread::get_id()) {
        caller.lock();
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!CanTransferNow()) {
            return;
        }
    }
    // Local changes go out first, so the read that follows finds them already written.
    WriteLocalChanges();
    DoRead(m_items.SubscribedReads(false), nullptr, true);
}

bool Communication::WrittenOnChange(const Item& item)
{
    // Life signs have their own schedule, and the clock words are written on request. The second
    // test compares the whole mode: 7 (read, write, cyclic) passes, while 3 and 10 (write, life
    // sign) do not.
    return (item.accessMode & Core::Tag::Access::LifeSign) == 0 && item.accessMode != Core::Tag::Access::DateTime;
}

bool Communication::WriteLocalChanges()
{
    const std::vector<DataModel::DataAbs*> changed = m_localChanges.Take();
    if (changed.empty()) {
        return false;
    }
    std::vector<std::shared_ptr<Item>> items;
    items.reserve(changed.size());
    for (DataModel::DataAbs* data : changed) {
        // The access mode is checked again, since a later registration may have replaced the item
        // that was there when the watch was set.
        if (std::shared_ptr<Item> item = m_items.Find(data); item && WrittenOnChange(*item)) {
            items.push_back(std::move(item));
        }
    }
    if (!items.empty()) {
        DoWrite(items);
    }
    // True even when nothing had to be written: the changes were taken, and Work begins a new
    // step.
    return true;
}

void Communication::DoConnect()
{
    const TransferResult result = m_connection.Connect(IsSwitchedOn());
    if (result.ok) {
        m_lastTransferOk = true;
        // A new connection starts every read at once and the life signs a period later.
        m_schedule.Clear();
        m_scheduleStale = true;
        m_reporter.Succeeded();
    } else {
        // A result without a kind of its own is reported as ConnectFailed.
        Report(result.kind ? result.kind : Error::Kind::ConnectFailed, result.text);
    }
    // Told last, when the flags, the schedule and the error report already match the outcome.
    m_connection.TellCallback(result.ok);
}

void Communication::DropLink()
{
    m_connection.Drop(IsSwitchedOn());
}

void Communication::LinkChanged()
{
    // Only notes the change and wakes the I/O thread, which drops the link in its own step.
    m_connection.LinkChanged(Now());
    m_wake.Notify();
}

// Runs on whichever thread did the transfer. A failure is counted and reported, but the link is
// dropped only when the result says it was lost.
void Communication::AfterTransfer(const TransferResult& result)
{
    if (result.ok) {
        m_lastTransferOk = true;
        m_reporter.Succeeded();
        return;
    }
    m_lastTransferOk = false;
    m_reporter.CountFailure(result.code);
    Report(result.kind ? result.kind : Error::Kind::InputOutput, result.text);
    if (result.linkLost) {
        DropLink();
    }
}

void Communication::RebuildSchedule(Tick now)
{
    // Cleared before the items are collected: a registration that arrives during the rebuild sets
    // the flag again and causes another one.
    if (!m_scheduleStale.exchange(false)) {
        return;
    }
    std::vector<PollSchedule::Entry> reads;
    for (std::shared_ptr<Item>& item : m_items.SubscribedReads(false)) {
        // Computed before the item is moved into the entry, after which the pointer is null.
        const std::uint32_t period = PollPeriodMs(*item);
        reads.push_back({std::move(item), period});
    }
    std::vector<PollSchedule::Entry> lifeSigns;
    for (std::shared_ptr<Item>& item : m_items.LifeSigns()) {
        // Seconds to milliseconds: 5 becomes 5000, and the largest 16-bit cycle, 65535, becomes
        // 65535000, which still fits 32 bits.
        const std::uint32_t period = std::uint32_t(item->cycle) * 1000u;
        lifeSigns.push_back({std::move(item), period});
    }
    m_schedule.Rebuild(reads, lifeSigns, now,
                       [this](const std::vector<const Item*>& items) { return m_transport->PlanRead(items); });
}

std::uint32_t Communication::PollPeriodMs(const Item& item) const
{
    // A cycle of 10 with a unit of 100 ms gives 1000 ms; a cycle of 0 takes the default period.
    // The product is formed in 64 bits so that it is capped at MaxIntervalMs instead of wrapping
    // around.
    const std::uint64_t period =
        item.cycle ? std::uint64_t(item.cycle) * m_settings.cycleUnitMs : std::uint64_t(m_settings.defaultPollMs);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(period, MaxIntervalMs));
}

void Communication::Report(std::uint32_t kind, const std::string& text)
{
    m_reporter.Report(kind, text, MayReport());
}

void Communication::InjectError(std::uint32_t kind, const std::string& text)
{
    m_reporter.Inject(kind, text, MayReport());
}

std::size_t Communication::PendingCompletions() const
{
    return m_requests.PendingHeld();
}

void Communication::ReleaseCompletions(std::size_t count)
{
    // The released completions are not called here but by the I/O thread, one per step of Work.
    m_requests.Release(count);
}

bool Communication::IsSubscribed(const DataModel::DataAbs* data) const
{
    return m_items.IsSubscribed(data);
}

std::size_t Communication::SubscribedCount() const
{
    return m_items.SubscribedCount();
}

bool Communication::IsConnected() const
{
    return m_connection.IsConnected();
}

bool Communication::IsQuiet() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_quiet;
}

std::uint32_t Communication::FailureCount() const
{
    return m_reporter.Failures();
}

} // namespace lq::detail
