/*
 * Keeps the touch status word up to date and hands each known event value to the callbacks
 * registered for it. A value first replaces its group's bits in the word, then its entry's
 * callbacks run in the order they were added. Two levels of lock separate the word and the map
 * from the callback lists, so a slow callback holds up its own value's entry but not readers of
 * the status.
 */
#include "platform/hwservices/EventSink.h"

#include "platform/hwservices/DeviceModel.h"

#include <algorithm>

namespace HwApi::detail {

bool EventSink::IsEventValue(int32_t value) {
    switch (value) {
    case 1: case 2: case 4: case 128: case 8: case 16: case 32: case 64:
        return true;
    default:
        return false;
    }
}

// The value replaces its whole group and leaves the other alone: status 17 (1 and 16) with value 8
// keeps the 1, drops the 16 and becomes 9.
uint16_t EventSink::Apply(uint16_t status, int32_t value) {
    if (!IsEventValue(value)) {
        return status;
    }
    const auto bits = static_cast<uint16_t>(value);
    if ((bits & TouchGroupAMask) != 0) {
        return static_cast<uint16_t>((status & 0xFF78) | bits);
    }
    return static_cast<uint16_t>((status & 0xFF87) | bits);
}

void EventSink::OnEvent(int32_t value) {
    if (!IsEventValue(value)) {
        return;
    }
    Entry* entry = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_status = Apply(m_status, value);
        const auto it = m_entries.find(value);
        if (it == m_entries.end()) {
            return;
        }
        // The raw pointer stays good after the lock is released because entries are never erased
        // from the map.
        entry = it->second.get();
    }
    std::lock_guard<std::mutex> guard(entry->lock);
    for (const auto& [callback, context] : entry->callbacks) {
        callback(context);
    }
}

uint16_t EventSink::Status() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_status;
}

Result EventSink::Register(int32_t value, EventCallback callback, void* context) {
    Entry* entry = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (DeviceModel::Instance().Answer(Operation::RegisterEventCallback) == Fault::OutOfMemory) {
            return HWAPI_Failure;
        }
        auto& slot = m_entries[value];
        if (!slot) {
            slot = std::make_unique<Entry>();
        }
        entry = slot.get();
    }
    std::lock_guard<std::mutex> guard(entry->lock);
    const bool known = std::any_of(entry->callbacks.begin(), entry->callbacks.end(),
                                   [callback](const auto& pair) { return pair.first == callback; });
    // A callback already listed for this value keeps its first context; the new one is dropped and
    // the call still succeeds.
    if (!known) {
        entry->callbacks.emplace_back(callback, context);
    }
    return HWAPI_Success;
}

Result EventSink::Unregister(int32_t value, EventCallback callback) {
    Entry* entry = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_entries.find(value);
        if (it == m_entries.end()) {
            return HWAPI_InvalidArgument;
        }
        entry = it->second.get();
    }
    // Waits for a delivery of this value in progress, so once another thread's call returns the
    // callback no longer runs through this entry.
    std::lock_guard<std::mutex> guard(entry->lock);
    const auto removed = std::erase_if(entry->callbacks, [callback](const auto& pair) { return pair.first == callback; });
    return removed == 0 ? HWAPI_InvalidArgument : HWAPI_Success;
}

} // namespace HwApi::detail
