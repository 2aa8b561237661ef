#pragma once
// The connection of one communication to its device: attempts on the reconnect back-off's
// schedule, closing a lost link, and telling the connection-state tags and the connection
// callback. Connecting and closing run under the communication's I/O lock (one transport call
// at a time); the state here has a lock of its own, taken after the communication's.

#include "platform/lq/DataModel.h"
#include "platform/lq/ReconnectBackoff.h"
#include "platform/lq/Transport.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace lq::detail {

class Connection {
public:
    Connection(TransportAbs& transport, std::mutex& ioMutex, std::uint32_t reconnectMinMs,
               std::uint32_t reconnectMaxMs);

    // I/O thread: one attempt; a failure schedules the next on the back-off. The state tags are
    // told when `tellState` (while switched off the runtime owns them).
    TransferResult Connect(bool tellState);
    // I/O thread: a lost link is closed and tried again after the minimum delay; false when
    // none was open.
    bool Drop(bool tellState);
    // I/O thread: switching off closes the link and leaves the state tags alone.
    void Close();
    // I/O thread: switching on tries at once, from the minimum delay.
    void Restart(Tick now);
    // Any thread (the simulator's link): the I/O thread drops the link and tries again at once.
    void LinkChanged(Tick now);
    // I/O thread: true once after each LinkChanged.
    bool TakeLinkChanged();

    bool IsConnected() const;
    // Milliseconds until the next attempt is due (0: due now).
    std::uint32_t MsUntilAttempt(Tick now) const;
    // Failed attempts since the last success.
    std::uint32_t Failures() const;

    void SetCallback(std::function<void(bool)> callback);
    // Tells the connection callback how an attempt ended.
    void TellCallback(bool established);
    // A connection-state tag; answers whether the link is up now.
    bool AddStateTag(DataModel::DataAbs* data);

private:
    void StoreState(bool inOrder);

    TransportAbs& m_transport;
    std::mutex& m_ioMutex;
    mutable std::mutex m_mutex; // everything below
    ReconnectBackoff m_backoff;
    bool m_connected = false;
    bool m_linkChanged = false;
    std::function<void(bool)> m_callback;
    std::vector<DataModel::DataAbs*> m_stateTags;
};

} // namespace lq::detail
