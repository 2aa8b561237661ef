/*
 * Turns changes of the per-communication state entries into two reactions. One observer per entry
 * feeds a list of states from which a single all-in-order flag is derived and passed to the
 * control-status service when it changes. The other waits 15 seconds after an entry rises and then
 * tells the operator that the communication is back. AddCommunication creates an entry with both
 * observers, and the destructor detaches them before anything is freed.
 */
#include "communication/ConnectionStatus.h"

#include "communication/Commands.h"
#include "communication/ControlStatusService.h"
#include "communication/ProjectAbs.h"
#include "platform/lq/Manager.h"
#include "utility/SystemMessagePosters.h"
#include "utility/TimerRegistry.h"

#include <boost/ptr_container/exception.hpp>

#include <algorithm>

namespace Tag {

namespace detail {

void ConnectionStateObserver::OnUpdate(DataModel::DataAbs*)
{
    m_status.OnStateChanged(m_index, m_entry.AsBool());
}

ConnectionStatusVisualizer::ConnectionStatusVisualizer(ConnectionStatus& status, NumericValue<bool>& entry,
                                                       std::uint8_t index)
    : m_status(status), m_entry(entry), m_last(entry.AsBool()), m_index(index)
{
}

ConnectionStatusVisualizer::~ConnectionStatusVisualizer()
{
    // A timer callback must never reach a visualiser that is gone.
    if (m_timerActive) {
        KTN::Utility::TimerRegistry::Instance().Stop(m_timerId);
    }
}

void ConnectionStatusVisualizer::OnUpdate(DataModel::DataAbs*)
{
    const bool now = m_entry.AsBool();
    // Comparing with the last value reacts to edges only, so a repeated true does not restart the
    // 15 seconds. Entries are created false, so the first successful connection counts as a rise
    // too.
    if (now && !m_last) {
        m_last = true;
        auto& timers = KTN::Utility::TimerRegistry::Instance();
        if (m_timerActive) {
            timers.Stop(m_timerId);
        }
        m_timerId = timers.Start(15000, [this] { ShowCommunicationOk(); });
        m_timerActive = true;
    } else if (!now && m_last) {
        // A fall within the 15 seconds cancels the pending message, so a connection that keeps
        // dropping is not announced as back.
        m_last = false;
        if (m_timerActive) {
            KTN::Utility::TimerRegistry::Instance().Stop(m_timerId);
            m_timerActive = false;
        }
    }
}

void ConnectionStatusVisualizer::ShowCommunicationOk()
{
    // A steady entry is not enough for the message: the communication must also accept this check
    // and confirm it.
    CommunicationOkCheck check;
    lq::CommunicationProxy handle = lq::Manager::Instance().GetCommunication(m_index);
    if (!handle.Execute(check) || !check.result) {
        return; // no second check until the entry falls and rises again
    }
    SystemMessage::PostInfo(m_status.GetCommunicationName(m_index) + ": Communication OK");
    if (m_timerActive) {
        KTN::Utility::TimerRegistry::Instance().Stop(m_timerId);
        m_timerActive = false;
    }
}

} // namespace detail

ConnectionStatus::ConnectionStatus(CS::ServiceVRN* controlStatus) : m_controlStatus(controlStatus) {}

// The entries hold borrowed observer pointers, so both observers are detached before they are
// destroyed. The entries go last because the observers refer to them. One index serves all three
// lists, which grow together in AddCommunication.
ConnectionStatus::~ConnectionStatus()
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i]->GetData()->RemoveObserver(m_visualizers[i].get());
        m_entries[i]->GetData()->RemoveObserver(m_watches[i].get());
    }
    m_watches.clear();
    m_visualizers.clear();
    m_entries.clear();
}

unsigned ConnectionStatus::AddCommunication()
{
    // Each entry is allocated on its own, so the references kept by its observers survive when the
    // list grows.
    m_entries.push_back(std::make_unique<NumericValue<bool>>(false));
    NumericValue<bool>& entry = *m_entries.back();
    // The size is read before the new element is added and is therefore its index: 0 for the first
    // communication.
    m_watches.push_back(std::make_unique<detail::ConnectionStateObserver>(*this, entry, m_watches.size()));
    // A new communication starts as not in order, so the all-in-order flag cannot rise until it
    // has reported true.
    m_states.resize(m_watches.size(), 0);
    entry.GetData()->AddObserver(DataModel::ObserverWord::Borrowed(m_watches.back().get()));
    m_visualizers.push_back(std::make_unique<detail::ConnectionStatusVisualizer>(
        *this, entry, static_cast<std::uint8_t>(m_visualizers.size())));
    entry.GetData()->AddObserver(DataModel::ObserverWord::Borrowed(m_visualizers.back().get()));
    return static_cast<unsigned>(m_entries.size());
}

NumericValue<bool>& ConnectionStatus::GetEntry(std::size_t index)
{
    if (index >= m_entries.size()) {
        throw boost::bad_index("'at()' out of bounds");
    }
    return *m_entries[index];
}

std::string ConnectionStatus::GetCommunicationName(std::uint8_t index) const
{
    if (index >= 8 || !m_project) {
        return {};
    }
    try {
        TagValue* name = m_project->GetSystemValue(static_cast<std::uint8_t>(48 + index));
        name->Refresh();
        return name->ToString();
    } catch (const UnkownSystemValueID&) {
        // A project without this system value gives an empty name, and the message is then posted
        // without one.
        return {};
    }
}

void ConnectionStatus::OnStateChanged(std::size_t index, bool inOrder)
{
    m_states.at(index) = inOrder ? 1 : 0;
    const bool allOk = std::find(m_states.begin(), m_states.end(), 0) == m_states.end() && !m_states.empty();
    // The service is told about changes of the combined flag, not of single states. With states 1,
    // 1, 0 the third turning 1 sets the bit, the first one to fall clears it, and a second fall
    // sends nothing.
    if (allOk != m_allOk) {
        m_allOk = allOk;
        if (m_controlStatus) {
            m_controlStatus->SetSW0Bit2All(m_allOk);
        }
    }
}

} // namespace Tag
