/*
 * Keeps a ring where m_first is the front's slot and m_count the records in use; a shown record
 * stays at the front until PopFrontIf takes it off. The public methods take m_lock themselves,
 * while HoldsLocked and ClearLocked need it held already, since one thread cannot lock a
 * std::mutex twice. Front and PopFrontIf answer copies, which stay valid after the lock is
 * released.
 */
#include "services/SystemMessageListQueue.h"

#include <utility>

SystemMessageListQueue::Appended SystemMessageListQueue::AppendForPopup(SystemMessageRecord& record)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    record.serial = m_nextSerial++;
    const bool opened = m_count == 0;
    // Only a record with an owner is compared with those held; the serial is used up even when the
    // record is refused.
    if (record.owner != nullptr && HoldsLocked(record)) {
        return Appended::Standing;
    }
    if (m_count == Capacity) {
        ++m_dropped;
        return Appended::Dropped;
    }
    // The slot behind the last record, wrapped: with m_first 18 and m_count 5 it is 23 % 20 = 3.
    m_ring[(m_first + m_count) % Capacity] = record;
    ++m_count;
    return opened ? Appended::Opened : Appended::Queued;
}

void SystemMessageListQueue::DropOwned(const void* owner)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (owner == nullptr || m_count == 0) {
        return;
    }
    // The records kept stay in order and are packed from slot 0.
    std::array<SystemMessageRecord, Capacity> kept;
    size_t count = 0;
    for (size_t i = 0; i < m_count; ++i) {
        SystemMessageRecord& record = m_ring[(m_first + i) % Capacity];
        if (record.owner != owner) {
            kept[count++] = std::move(record);
        }
    }
    m_ring = std::move(kept);
    m_first = 0;
    m_count = count;
}

bool SystemMessageListQueue::HoldsLocked(const SystemMessageRecord& record) const
{
    for (size_t i = 0; i < m_count; ++i) {
        const SystemMessageRecord& held = m_ring[(m_first + i) % Capacity];
        if (held.owner == record.owner && held.id == record.id && held.level == record.level &&
            held.text == record.text) {
            return true;
        }
    }
    return false;
}

bool SystemMessageListQueue::EmptyForFatal(SystemMessageRecord& record)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    record.serial = m_nextSerial++;
    ClearLocked();
    m_requests.queueEmptied = true;
    // A further fatal message still empties the queue, but its record is not stored. TakeRequests
    // leaves this flag set; FatalWindowClosed resets it.
    if (m_fatalWindowWanted) {
        return false;
    }
    m_fatalWindowWanted = true;
    m_requests.fatalWindow = record;
    return true;
}

uint64_t SystemMessageListQueue::DroppedCount() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_dropped;
}

SystemMessageListQueue::Requests SystemMessageListQueue::TakeRequests()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_requests, {});
}

std::optional<SystemMessageRecord> SystemMessageListQueue::Front() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_count == 0) {
        return std::nullopt;
    }
    return m_ring[m_first];
}

std::optional<SystemMessageRecord> SystemMessageListQueue::PopFrontIf(uint64_t serial)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Another serial takes nothing off: if the pop-up showed 5 and the front is now 8, the answer
    // is 8 and it stays queued.
    if (m_count != 0 && m_ring[m_first].serial == serial) {
        m_ring[m_first] = {};
        m_first = (m_first + 1) % Capacity;
        --m_count;
    }
    if (m_count == 0) {
        return std::nullopt;
    }
    return m_ring[m_first];
}

size_t SystemMessageListQueue::Count() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}

void SystemMessageListQueue::Clear()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    ClearLocked();
}

void SystemMessageListQueue::FatalWindowClosed()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_fatalWindowWanted = false;
}

void SystemMessageListQueue::ClearLocked()
{
    m_ring.fill({});
    m_first = 0;
    m_count = 0;
}
