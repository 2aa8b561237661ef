#pragma once
// One connection state per communication (true while it is in order), written by the
// communication library through a special tag. It keeps status word 0 bit 2 of every
// control-status slot set while all communications are in order, and tells the operator
// "<name>: Communication OK" when a communication has come back and is still in order 15
// seconds later. Every observer here runs on the GUI thread.

#include "utility/UpdateObserver.h"
#include "tags/NumericValue.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class ProjectAbs;

namespace Tag {

namespace CS {
class ServiceVRN;
}

class ConnectionStatus;

namespace detail {

class ConnectionStateObserver final : public UpdateObserver {
public:
    ConnectionStateObserver(ConnectionStatus& status, NumericValue<bool>& entry, std::size_t index)
        : m_status(status), m_entry(entry), m_index(index)
    {
    }
    void OnUpdate(DataModel::DataAbs* data) override;

private:
    ConnectionStatus& m_status;
    NumericValue<bool>& m_entry;
    std::size_t m_index;
};

class ConnectionStatusVisualizer final : public UpdateObserver {
public:
    ConnectionStatusVisualizer(ConnectionStatus& status, NumericValue<bool>& entry, std::uint8_t index);
    ~ConnectionStatusVisualizer() override;
    void OnUpdate(DataModel::DataAbs* data) override;
    void ShowCommunicationOk();
    bool IsTimerActive() const { return m_timerActive; }

private:
    ConnectionStatus& m_status;
    NumericValue<bool>& m_entry;
    bool m_last;
    std::uint8_t m_index;
    bool m_timerActive = false;
    std::uint32_t m_timerId = 0;
};

} // namespace detail

class ConnectionStatus {
public:
    explicit ConnectionStatus(CS::ServiceVRN* controlStatus);
    ~ConnectionStatus();
    ConnectionStatus(const ConnectionStatus&) = delete;
    ConnectionStatus& operator=(const ConnectionStatus&) = delete;

    // Adds the entry of the next communication; answers the number of entries.
    unsigned AddCommunication();
    // boost::bad_index "'at()' out of bounds" for an entry that does not exist.
    NumericValue<bool>& GetEntry(std::size_t index);
    std::size_t GetEntryCount() const { return m_entries.size(); }
    bool IsAllOk() const { return m_allOk; }

    // The project whose system values 48-55 hold the communications' names.
    void SetProject(ProjectAbs* project) { m_project = project; }
    // The text of system value 48 + n, refreshed; empty for n of 8 or more.
    std::string GetCommunicationName(std::uint8_t index) const;

    // The GUI-thread side of the observers.
    void OnStateChanged(std::size_t index, bool inOrder);

private:
    CS::ServiceVRN* m_controlStatus;
    ProjectAbs* m_project = nullptr;
    std::vector<std::unique_ptr<NumericValue<bool>>> m_entries;
    std::vector<std::unique_ptr<detail::ConnectionStatusVisualizer>> m_visualizers;
    std::vector<std::unique_ptr<detail::ConnectionStateObserver>> m_watches;
    std::deque<std::uint8_t> m_states;
    bool m_allOk = false;
};

} // namespace Tag
