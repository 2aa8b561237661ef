#pragma once
// The process's receiver of device events: it keeps the touch status word and calls the
// callbacks registered per event value. The device calls OnEvent on its event thread; the
// runtime registers and reads on its own threads.
//
// Locks: the sink's lock guards the status word and the map of entries; each entry has its own
// lock, held while its callbacks run. OnEvent lets go of the sink's lock before it calls, so a
// callback may read the status; it must not register or unregister for its own value.

#include "platform/hwservices/HwApi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace HwApi::detail {

class EventSink {
public:
    explicit EventSink(uint16_t initialStatus) : m_status(initialStatus) {}
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    // Replaces the value's group in the status word, then calls the value's callbacks in
    // registration order. Values outside both groups are ignored.
    void OnEvent(int32_t value);
    uint16_t Status() const;

    Result Register(int32_t value, EventCallback callback, void* context);
    Result Unregister(int32_t value, EventCallback callback);

    // The status word after `value` was reported on `status`.
    static uint16_t Apply(uint16_t status, int32_t value);
    static bool IsEventValue(int32_t value);

private:
    struct Entry {
        std::mutex lock;
        std::vector<std::pair<EventCallback, void*>> callbacks;
    };

    mutable std::mutex m_lock;
    uint16_t m_status;
    std::map<int32_t, std::unique_ptr<Entry>> m_entries; // entries stay until the sink goes
};

} // namespace HwApi::detail
