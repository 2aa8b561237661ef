#include "platform/lq/Communication.h"

#include <algorithm>
#include <sstream>

namespace lq::detail {

namespace {

std::string Count(const char* what, std::size_t n)
{
    return std::string(what) + "=" + std::to_string(n);
}

} // namespace

Communication::Communication(CommonSettings settings, std::unique_ptr<TransportAbs> transport,
                             std::shared_ptr<ErrorHub> errors)
    : m_settings(std::move(settings)), m_transport(std::move(transport)), m_errors(std::move(errors))
{
    m_backoffMs = m_settings.reconnectMinMs;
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
    std::string reason = hook.text;
    const bool ok = !hook.refuse && m_transport->Resolve(tag, leaves, reason);
    std::string where = leaves.empty() || !leaves.front().address ? std::string("-") : leaves.front().address->Describe();
    if (!ok) {
        m_transport->Record("RegisterTag(c=" + std::to_string(m_settings.commIndex) + ", rejected: " + reason + ")");
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const ResolvedLeaf& leaf : leaves) {
            if (!leaf.data) {
                continue;
            }
            auto item = std::make_shared<Item>();
            item->data = leaf.data;
            item->valueType = leaf.data->GetValueType();
            item->accessMode = leaf.accessMode;
            item->cycle = leaf.cycle;
            item->address = leaf.address;
            m_items[leaf.data] = std::move(item);
        }
        m_scheduleDirty = true;
    }
    m_transport->Record("RegisterTag(c=" + std::to_string(m_settings.commIndex) + ", " + where + ", " +
                        Count("n", leaves.size()) + ")");
    m_wake.notify_all();
    return true;
}

bool Communication::RegisterTag(Core::Tag::Special::Base& tag)
{
    if (IsGone() || !tag.GetData()) {
        return false;
    }
    return tag.Accept(*this);
}

namespace {
bool AddOnce(std::vector<DataModel::DataAbs*>& list, DataModel::DataAbs* data)
{
    if (std::find(list.begin(), list.end(), data) == list.end()) {
        list.push_back(data);
    }
    return true;
}
} // namespace

bool Communication::RegisterSpecial(Core::Tag::Special::Base& tag, const char* kind, DataModel::ValueTypeCode type,
                                    std::vector<DataModel::DataAbs*>& holders)
{
    if (m_transport->Decide(Operation::Special, kind, nullptr).refuse || tag.GetData()->GetValueType() != type) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        AddOnce(holders, tag.GetData());
    }
    m_transport->Record("RegisterSpecial(c=" + std::to_string(m_settings.commIndex) + ", " + kind + ")");
    return true;
}

bool Communication::VisitKind2(Core::Tag::Special::Base& tag)
{
    if (!RegisterSpecial(tag, "LastError", DataModel::TypeUInt32, m_lastErrorTags)) {
        return false;
    }
    PublishCounters();
    return true;
}

bool Communication::VisitKind3(Core::Tag::Special::Base& tag)
{
    if (!RegisterSpecial(tag, "Failures", DataModel::TypeUInt32, m_failureTags)) {
        return false;
    }
    PublishCounters();
    return true;
}

bool Communication::VisitKind4(Core::Tag::Special::Base& tag)
{
    if (!RegisterSpecial(tag, "Name", DataModel::TypeString, m_nameTags)) {
        return false;
    }
    DataModel::String name;
    name = m_settings.name;
    StoreValue(*tag.GetData(), Value(name));
    return true;
}

bool Communication::VisitConnectionState(Core::Tag::Special::Base& tag)
{
    if (m_transport->Decide(Operation::Special, "ConnectionState", nullptr).refuse || tag.GetData()->GetValueType() != DataModel::TypeBool) {
        return false;
    }
    bool inOrder = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        AddOnce(m_connectionStates, tag.GetData());
        inOrder = m_started && m_switchedOn && m_connected;
    }
    m_transport->Record("RegisterSpecial(c=" + std::to_string(m_settings.commIndex) + ", ConnectionState)");
    if (inOrder) {
        StoreValue(*tag.GetData(), Value(true));
    }
    return true;
}

bool Communication::VisitDateTime(Core::Tag::Special::DateTimeBase& tag)
{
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
    item->accessMode = Core::Tag::Access::DateTime;
    item->address = std::move(address);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_items[item->data] = item;
        m_scheduleDirty = true;
    }
    m_transport->Record("RegisterSpecial(c=" + std::to_string(m_settings.commIndex) + ", DateTime " +
                        item->address->Describe() + ")");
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
        m_scheduleDirty = true;
    }
    m_transport->Record("RegistrationFinished(c=" + std::to_string(m_settings.commIndex) + ")");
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
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (DataModel::DataAbs* data : add) {
            if (data && m_items.count(data)) {
                ++m_uses[data];
            }
        }
        for (DataModel::DataAbs* data : drop) {
            const auto it = m_uses.find(data);
            if (it != m_uses.end() && --it->second == 0) {
                m_uses.erase(it);
            }
        }
        m_scheduleDirty = true;
    }
    if (completion) {
        Request request;
        request.kind = RequestKind::Flush;
        request.completion = std::move(completion);
        Enqueue(std::move(request));
    } else {
        m_wake.notify_all();
    }
    return true;
}

Communication::Request Communication::MakeRequest(RequestKind kind, const Core::DataList& list) const
{
    Request request;
    request.kind = kind;
    request.items.reserve(list.size());
    for (DataModel::DataAbs* data : list) {
        if (!data) {
            continue;
        }
        const auto it = m_items.find(data);
        if (it == m_items.end()) {
            request.complete = false;
        } else {
            request.items.push_back(it->second);
        }
    }
    return request;
}

bool Communication::CanTransferNow() const
{
    return !m_gone && m_started && m_switchedOn && !m_quiet && m_connected;
}

bool Communication::Enqueue(Request request, bool front)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            return false;
        }
        if (front) {
            m_requests.push_front(std::move(request));
        } else {
            m_requests.push_back(std::move(request));
        }
    }
    m_wake.notify_all();
    return true;
}

bool Communication::RunSync(Request request, std::size_t itemCount)
{
    auto wait = std::make_shared<SyncWait>();
    request.sync = wait;
    if (!Enqueue(std::move(request))) {
        return false;
    }
    const auto budget = std::chrono::milliseconds(m_transport->BudgetMs(itemCount));
    std::unique_lock<std::mutex> lock(wait->mutex);
    if (!wait->cv.wait_for(lock, budget, [&] { return wait->done; })) {
        // Too late: the request is dropped unserved or its answer ignored.
        wait->abandoned = true;
        return false;
    }
    return wait->result;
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
    if (list.empty()) {
        return true;
    }
    const HookDecision hook = m_transport->Decide(operation, {}, &list);
    if (hook.refuse || hook.fail) {
        return false;
    }
    Request request;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!CanTransferNow()) {
            return false;
        }
        request = MakeRequest(kind, list);
    }
    request.hook = hook;
    return RunSync(std::move(request), list.size());
}

bool Communication::PriorityReadAsync(const Core::DataList& list, std::function<void(bool)> completion)
{
    if (IsGone()) {
        return false;
    }
    m_transport->Record("PriorityReadAsync(c=" + std::to_string(m_settings.commIndex) + ", " + Count("n", list.size()) + ")");
    const HookDecision hook = m_transport->Decide(Operation::ReadAsync, {}, &list);
    if (hook.refuse) {
        return false;
    }
    Request request;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        request = MakeRequest(RequestKind::Read, list);
    }
    request.hookFail = hook.fail;
    request.hook = hook;
    request.completion = std::move(completion);
    if (!request.completion) {
        request.completion = [](bool) {};
    }
    return Enqueue(std::move(request));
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
        m_switchedOn = command.on;
        if (command.on) {
            m_started = true;
        }
    }
    Request request;
    request.kind = RequestKind::Switch;
    request.on = command.on;
    request.completion = command.completion;
    return Enqueue(std::move(request), true);
}

bool Communication::Visit(Core::Command::DisableErrorReporting&)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_reportingDisabled = true;
    return true;
}

bool Communication::Visit(Core::Command::EnableErrorReporting&)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_reportingDisabled = false;
    return true;
}

bool Communication::Visit(Core::Command::GetName& command)
{
    command.name = m_settings.name.substr(0, 255);
    return true;
}

bool Communication::Visit(Core::Command::SetConnectionCallback& command)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_connectionCallback = command.callback;
    return true;
}

bool Communication::Visit(Core::Command::ConnectionFailureQuery& command)
{
    if (const auto answer = m_transport->FailureQueryOverride()) {
        command.answer = *answer;
        return true;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    command.answer = m_connectFailures >= std::max<std::uint32_t>(1, m_settings.connectFailConfirm);
    return true;
}

bool Communication::Visit(Core::Command::OkCheck& command)
{
    if (const auto answer = m_transport->OkCheckOverride()) {
        command.result = *answer ? 1 : 0;
        return true;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    command.result = (m_started && m_switchedOn && m_connected && m_lastTransferOk) ? 1 : 0;
    return true;
}

bool Communication::Visit(Core::Command::DataSync& command)
{
    Request request;
    request.kind = RequestKind::DataSync;
    request.completion = command.completion ? command.completion : [](bool) {};
    return Enqueue(std::move(request));
}

bool Communication::Visit(Core::Command::ScriptEnter&)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_scriptDepth;
    return true;
}

bool Communication::Visit(Core::Command::ScriptLeave&)
{
    std::vector<std::pair<std::shared_ptr<Item>, Value>> pending;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_scriptDepth == 0) {
            return true;
        }
        if (--m_scriptDepth == 0) {
            pending.swap(m_scriptPending);
        }
    }
    for (const auto& [item, value] : pending) {
        StoreRead(*item, value, false);
    }
    return true;
}

bool Communication::Visit(Core::Command::WrittenData& command)
{
    Request request;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        request = MakeRequest(RequestKind::ReadBack, command.list);
    }
    if (request.items.empty()) {
        return true;
    }
    return Enqueue(std::move(request));
}

bool Communication::Visit(Core::Command::TagHold& command)
{
    if (!command.data) {
        return false;
    }
    // Inside the data lock, so that a read being stored right now finishes first.
    const DataModel::DataLock dataLock = command.data->Lock();
    const std::lock_guard<std::mutex> lock(m_holdMutex);
    if (command.hold) {
        ++m_held[command.data];
        ++m_holdCount;
    } else {
        const auto it = m_held.find(command.data);
        if (it != m_held.end()) {
            --m_holdCount;
            if (--it->second == 0) {
                m_held.erase(it);
            }
        }
    }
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
        m_scheduleDirty = true;
    }
    m_wake.notify_all();
    return true;
}

bool Communication::Visit(Core::Command::ResetCounters&)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failures = 0;
        m_lastErrorCode = 0;
    }
    PublishCounters();
    return true;
}

bool Communication::Visit(Core::Command::Flush&)
{
    Request request;
    request.kind = RequestKind::Flush;
    return RunSync(std::move(request), 4 * 125);
}

bool Communication::Visit(Core::Command::ModbusStation& command)
{
    m_transport->SetStationEnabled(command.station, command.state != 0);
    return true;
}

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
        if (m_stopping) {
            return;
        }
        m_stopping = true;
        m_gone = true;
    }
    m_transport->Record("Destroy(c=" + std::to_string(m_settings.commIndex) + ")");
    m_wake.notify_all();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    const std::lock_guard<std::mutex> io(m_ioMutex);
    m_transport->Disconnect();
}

void Communication::FailQueued(std::deque<Request>& requests)
{
    for (Request& request : requests) {
        if (request.sync) {
            const std::lock_guard<std::mutex> lock(request.sync->mutex);
            request.sync->done = true;
            request.sync->result = false;
            request.sync->cv.notify_all();
        }
        if (request.completion) {
            request.completion(false);
        }
    }
    requests.clear();
}

// ----------------------------------------------------------------------------------------------
// The I/O thread

void Communication::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const auto now = Clock::now();
        if (m_completionsToRelease > 0 && !m_heldCompletions.empty()) {
            HeldCompletion held = std::move(m_heldCompletions.front());
            m_heldCompletions.pop_front();
            --m_completionsToRelease;
            lock.unlock();
            held.completion(held.result);
            lock.lock();
            continue;
        }
        if (!m_requests.empty()) {
            Request request = std::move(m_requests.front());
            m_requests.pop_front();
            lock.unlock();
            Serve(request);
            lock.lock();
            continue;
        }
        if (m_linkChanged) {
            m_linkChanged = false;
            lock.unlock();
            DropLink();
            lock.lock();
            continue;
        }
        const bool running = m_started && m_switchedOn;
        if (running && !m_connected && now >= m_nextConnect) {
            lock.unlock();
            DoConnect();
            lock.lock();
            continue;
        }
        auto next = Clock::time_point::max();
        if (running && !m_connected) {
            next = m_nextConnect;
        }
        if (running && m_connected && !m_quiet) {
            if (m_scheduleDirty) {
                RebuildSchedule(now);
            }
            std::vector<std::shared_ptr<Item>> due;
            bool write = false;
            if (!m_transport->ManualPolling()) {
                for (auto& [period, group] : m_polls) {
                    if (group.due <= now) {
                        due = group.items;
                        group.due = now + std::chrono::milliseconds(period); // a late group runs once
                        break;
                    }
                    next = std::min(next, group.due);
                }
            }
            if (due.empty()) {
                for (auto& [period, group] : m_lifeSigns) {
                    if (group.due <= now) {
                        due = group.items;
                        write = true;
                        group.due = now + std::chrono::milliseconds(period);
                        break;
                    }
                    next = std::min(next, group.due);
                }
            }
            if (!due.empty()) {
                lock.unlock();
                if (write) {
                    DoWrite(due);
                } else {
                    DoPoll(std::move(due));
                }
                lock.lock();
                continue;
            }
        }
        if (next == Clock::time_point::max()) {
            m_wake.wait(lock);
        } else {
            m_wake.wait_until(lock, next);
        }
    }
    std::deque<Request> left;
    left.swap(m_requests);
    std::deque<HeldCompletion> held;
    held.swap(m_heldCompletions);
    lock.unlock();
    FailQueued(left);
    for (HeldCompletion& completion : held) {
        completion.completion(false);
    }
}

void Communication::Finish(std::function<void(bool)> completion, bool result)
{
    if (!completion) {
        return;
    }
    if (m_transport->HoldCompletions()) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_heldCompletions.push_back({std::move(completion), result});
        return;
    }
    completion(result);
}

void Communication::Serve(Request& request)
{
    if (request.sync) {
        const std::lock_guard<std::mutex> lock(request.sync->mutex);
        if (request.sync->abandoned) {
            return;
        }
    }
    bool result = true;
    switch (request.kind) {
    case RequestKind::Switch:
        ApplySwitch(request.on);
        break;
    case RequestKind::Flush:
        break;
    default: {
        bool can = false;
        std::vector<std::shared_ptr<Item>> items = std::move(request.items);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            can = CanTransferNow();
            if (request.kind == RequestKind::DataSync) {
                for (const auto& [data, uses] : m_uses) {
                    const auto it = m_items.find(data);
                    if (it != m_items.end() && Readable(*it->second)) {
                        items.push_back(it->second);
                    }
                }
            }
        }
        if (request.hook.delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(request.hook.delayMs));
        }
        if (!can || request.hookFail) {
            result = false;
        } else if (request.kind == RequestKind::Write) {
            result = DoWrite(items) && request.complete;
        } else {
            result = DoRead(items, false) && request.complete;
        }
        break;
    }
    }
    if (request.sync) {
        const std::lock_guard<std::mutex> lock(request.sync->mutex);
        request.sync->done = true;
        request.sync->result = result;
        request.sync->cv.notify_all();
    }
    Finish(std::move(request.completion), result);
}

void Communication::ApplySwitch(bool on)
{
    if (on) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_nextConnect = Clock::now();
            m_backoffMs = m_settings.reconnectMinMs;
            m_scheduleDirty = true;
        }
        return;
    }
    std::deque<Request> failed;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = false;
        // Switching off drops what waits, except further switching requests.
        std::deque<Request> keep;
        for (Request& request : m_requests) {
            (request.kind == RequestKind::Switch ? keep : failed).push_back(std::move(request));
        }
        m_requests.swap(keep);
    }
    {
        const std::lock_guard<std::mutex> io(m_ioMutex);
        m_transport->Disconnect();
    }
    FailQueued(failed);
}

bool Communication::Readable(const Item& item)
{
    if (item.accessMode & Core::Tag::Access::LifeSign) {
        return false;
    }
    return item.accessMode != Core::Tag::Access::Write; // a gateway slave is only written
}

bool Communication::Writable(const Item&)
{
    return true;
}

bool Communication::DoRead(const std::vector<std::shared_ptr<Item>>& items, bool cyclic)
{
    std::vector<const Item*> readable;
    readable.reserve(items.size());
    bool failed = false;
    for (const auto& item : items) {
        if (!Readable(*item)) {
            continue;
        }
        if (!m_transport->IsStationEnabledFor(*item)) {
            failed = true;
            continue;
        }
        readable.push_back(item.get());
    }
    if (readable.empty()) {
        return !failed;
    }
    bool itemFailed = false;
    TransferResult result;
    {
        const std::lock_guard<std::mutex> io(m_ioMutex);
        result = m_transport->Read(readable, [&](const Item& item, std::optional<Value> value) {
            if (value) {
                StoreRead(item, *value, cyclic);
            } else {
                itemFailed = true;
            }
        });
    }
    if (itemFailed) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_scheduleDirty = true;
    }
    AfterTransfer(result);
    return result.ok && !itemFailed && !failed;
}

bool Communication::DoWrite(const std::vector<std::shared_ptr<Item>>& items)
{
    std::vector<std::pair<const Item*, Value>> values;
    values.reserve(items.size());
    bool failed = false;
    for (const auto& item : items) {
        if (!Writable(*item) || !m_transport->IsStationEnabledFor(*item)) {
            failed = true;
            continue;
        }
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

void Communication::DoPoll(std::vector<std::shared_ptr<Item>> items)
{
    DoRead(items, true);
}

void Communication::PollNow()
{
    std::vector<std::shared_ptr<Item>> items;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!CanTransferNow()) {
            return;
        }
        for (const auto& [data, uses] : m_uses) {
            const auto it = m_items.find(data);
            if (it != m_items.end() && Readable(*it->second) && !it->second->faulty) {
                items.push_back(it->second);
            }
        }
    }
    DoRead(items, true);
}

void Communication::DoConnect()
{
    TransferResult result;
    {
        const std::lock_guard<std::mutex> io(m_ioMutex);
        result = m_transport->Connect();
    }
    std::function<void(bool)> callback;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_connectionCallback;
        if (result.ok) {
            m_connected = true;
            m_connectFailures = 0;
            m_backoffMs = m_settings.reconnectMinMs;
            m_lastTransferOk = true;
            m_scheduleDirty = true;
            m_polls.clear();
            m_lifeSigns.clear();
        } else {
            ++m_connectFailures;
            m_nextConnect = Clock::now() + std::chrono::milliseconds(m_backoffMs);
            m_backoffMs = std::min(m_backoffMs * 2, std::max(m_settings.reconnectMaxMs, m_settings.reconnectMinMs));
        }
    }
    if (result.ok) {
        ClearReportedError();
        SetConnectionState(true);
    } else {
        SetConnectionState(false);
        Report(result.kind ? result.kind : Error::Kind::ConnectFailed, result.text);
    }
    if (callback) {
        callback(result.ok);
    }
}

void Communication::DropLink()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_connected) {
            return;
        }
        m_connected = false;
        m_nextConnect = Clock::now() + std::chrono::milliseconds(m_settings.reconnectMinMs);
    }
    {
        const std::lock_guard<std::mutex> io(m_ioMutex);
        m_transport->Disconnect();
    }
    SetConnectionState(false);
}

void Communication::LinkChanged()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_linkChanged = true;
        m_nextConnect = Clock::now();
    }
    m_wake.notify_all();
}

void Communication::AfterTransfer(const TransferResult& result)
{
    if (result.ok) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_lastTransferOk = true;
        }
        ClearReportedError();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lastTransferOk = false;
        ++m_failures;
        m_lastErrorCode = result.code;
    }
    PublishCounters();
    Report(result.kind ? result.kind : Error::Kind::InputOutput, result.text);
    if (result.linkLost) {
        DropLink();
    }
}

void Communication::RebuildSchedule(Clock::time_point now)
{
    std::map<std::uint32_t, PollGroup> polls;
    for (const auto& [data, uses] : m_uses) {
        const auto it = m_items.find(data);
        if (it == m_items.end() || !Readable(*it->second) || it->second->faulty) {
            continue;
        }
        polls[PollPeriodMs(*it->second)].items.push_back(it->second);
    }
    for (auto& [period, group] : polls) {
        const auto old = m_polls.find(period);
        group.due = old != m_polls.end() ? old->second.due : now;
    }
    m_polls.swap(polls);

    std::map<std::uint32_t, PollGroup> lifeSigns;
    for (const auto& [data, item] : m_items) {
        if ((item->accessMode & Core::Tag::Access::LifeSign) && item->cycle > 0) {
            lifeSigns[std::uint32_t(item->cycle) * 1000u].items.push_back(item);
        }
    }
    for (auto& [period, group] : lifeSigns) {
        const auto old = m_lifeSigns.find(period);
        group.due = old != m_lifeSigns.end() ? old->second.due : now + std::chrono::milliseconds(period);
    }
    m_lifeSigns.swap(lifeSigns);
    m_scheduleDirty = false;
}

std::uint32_t Communication::PollPeriodMs(const Item& item) const
{
    const std::uint32_t period = item.cycle ? std::uint32_t(item.cycle) * m_settings.cycleUnitMs : m_settings.defaultPollMs;
    return std::max<std::uint32_t>(period, 10);
}

void Communication::SetConnectionState(bool inOrder)
{
    std::vector<DataModel::DataAbs*> targets;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_switchedOn) {
            return; // while switched off the runtime owns the state
        }
        targets = m_connectionStates;
    }
    for (DataModel::DataAbs* data : targets) {
        StoreValue(*data, Value(inOrder));
    }
}

void Communication::StoreRead(const Item& item, const Value& value, bool cyclic)
{
    if (item.accessMode & Core::Tag::Access::LifeSign) {
        return;
    }
    if (cyclic) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_scriptDepth > 0) {
            const auto it = m_items.find(item.data);
            if (it != m_items.end()) {
                m_scriptPending.emplace_back(it->second, value);
            }
            return;
        }
    }
    const DataModel::DataLock lock = item.data->Lock();
    if (IsHeld(item.data)) {
        return;
    }
    StoreValue(*item.data, value);
}

bool Communication::IsHeld(const DataModel::DataAbs* data) const
{
    if (m_holdCount.load() == 0) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(m_holdMutex);
    return m_held.count(data) != 0;
}

void Communication::PublishCounters()
{
    std::vector<DataModel::DataAbs*> failureTags;
    std::vector<DataModel::DataAbs*> errorTags;
    std::uint32_t failures = 0;
    std::uint32_t code = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        failureTags = m_failureTags;
        errorTags = m_lastErrorTags;
        failures = m_failures;
        code = m_lastErrorCode;
    }
    for (DataModel::DataAbs* data : failureTags) {
        StoreValue(*data, Value(failures));
    }
    for (DataModel::DataAbs* data : errorTags) {
        StoreValue(*data, Value(code));
    }
}

void Communication::Report(std::uint32_t kind, const std::string& text)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reportingDisabled || m_quiet || !m_switchedOn || m_stopping) {
            return; // not remembered: once reporting is back, the error is told
        }
        if (text == m_reportedError) {
            return; // told already; a success clears it
        }
        m_reportedError = text;
    }
    m_errors->Report(std::make_shared<Error::Message>(kind, text));
}

void Communication::ClearReportedError()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_reportedError.clear();
}

void Communication::InjectError(std::uint32_t kind, const std::string& text)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reportingDisabled || m_quiet || !m_switchedOn) {
            return;
        }
    }
    m_errors->Report(std::make_shared<Error::Message>(kind, text));
}

std::size_t Communication::PendingCompletions() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_heldCompletions.size() - std::min(m_heldCompletions.size(), m_completionsToRelease);
}

void Communication::ReleaseCompletions(std::size_t count)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_completionsToRelease += count;
    }
    m_wake.notify_all();
}

bool Communication::IsSubscribed(const DataModel::DataAbs* data) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_uses.count(data) != 0;
}

std::size_t Communication::SubscribedCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_uses.size();
}

bool Communication::IsConnected() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

bool Communication::IsQuiet() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_quiet;
}

std::uint32_t Communication::FailureCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failures;
}

} // namespace lq::detail
