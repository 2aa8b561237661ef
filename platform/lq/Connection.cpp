/*
 * Opens and closes the transport's link and records the outcome for the back-off, the state tags
 * and the callback. The flags, back-off, tag list and callback are guarded by m_mutex, transport
 * calls by the shared I/O lock. The two are taken one after the other, never nested, so state
 * queries need not wait for a slow connect. Stores and the callback run with neither held.
 */
#include "platform/lq/Connection.h"

#include <algorithm>

namespace lq::detail {

Connection::Connection(TransportAbs& transport, std::mutex& ioMutex, std::uint32_t reconnectMinMs,
                       std::uint32_t reconnectMaxMs)
    : m_transport(transport), m_ioMutex(ioMutex), m_backoff(reconnectMinMs, reconnectMaxMs)
{
}

TransferResult Connection::Connect(bool tellState)
{
    {
        // The attempt meets the link as it is now: a change told before it is no reason to drop
        // the connection it makes.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the attempt rather than after it: a change told while the transport is
        // connecting sets the flag again and is still there for TakeLinkChanged.
        m_linkChanged = false;
    }
    TransferResult result;
    {
        const std::lock_guard<std::mutex> io(m_ioMutex);
        result = m_transport.Connect();
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (result.ok) {
            m_connected = true;
            m_backoff.Succeeded();
        } else {
            // From the end of the attempt: a connect may take its whole time-out.
            m_backoff.Failed(Now());
        }
    }
    if (tellState) {
        StoreState(result.ok);
    }
    return result;
}

bool Connection::Drop(bool tellState)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_connected) {
            return false;
        }
        // The flag falls before the transport is closed, so of two overlapping calls only one
        // disconnects and returns true, and IsConnected already answers false while this one waits
        // for the I/O lock.
        m_connected = false;
        m_backoff.Lost(Now());
    }
    {
        const std::lock_guard<std::mutex> io(m_ioMutex);
        m_transport.Disconnect();
    }
    if (tellState) {
        StoreState(false);
    }
    return true;
}

// Unlike Drop, disconnects even when no connection was recorded, and leaves the back-off and the
// state tags as they are.
void Connection::Close()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = false;
    }
    const std::lock_guard<std::mutex> io(m_ioMutex);
    m_transport.Disconnect();
}

void Connection::Restart(Tick now)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_backoff.Restart(now);
}

void Connection::LinkChanged(Tick now)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_linkChanged = true;
    m_backoff.TryNow(now);
}

bool Connection::TakeLinkChanged()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Reading and clearing under one lock loses no change; several told before this call count as
    // one.
    return std::exchange(m_linkChanged, false);
}

bool Connection::IsConnected() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

std::uint32_t Connection::MsUntilAttempt(Tick now) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return MsUntil(m_backoff.Next(), now);
}

std::uint32_t Connection::Failures() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_backoff.Failures();
}

void Connection::SetCallback(std::function<void(bool)> callback)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = std::move(callback);
}

void Connection::TellCallback(bool established)
{
    std::function<void(bool)> callback;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Called through a copy because m_mutex is not recursive: a callback that asks IsConnected
        // or sets another callback would otherwise deadlock.
        callback = m_callback;
    }
    if (callback) {
        callback(established);
    }
}

// Adding the same data object twice keeps one entry. The answer is the connection state at the
// moment of adding, read under the same lock.
bool Connection::AddStateTag(DataModel::DataAbs* data)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (std::find(m_stateTags.begin(), m_stateTags.end(), data) == m_stateTags.end()) {
        m_stateTags.push_back(data);
    }
    return m_connected;
}

void Connection::StoreState(bool inOrder)
{
    std::vector<DataModel::DataAbs*> targets;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Only pointers are copied, so the data objects must still exist when the stores below
        // run.
        targets = m_stateTags;
    }
    for (DataModel::DataAbs* data : targets) {
        StoreValue(*data, Value(inOrder));
    }
}

} // namespace lq::detail
