#pragma once
// The data objects of one communication whose value changed by anything but the communication's
// own reads (a slider, a tag action, a script, a plain assignment): they are written to the PLC
// on the next cycle. A change stored by a read, or made while a synchronous writer holds the data
// object (the keyboards' assign-and-write), is not collected: those are the PLC's own value or are
// written already.

#include "platform/lq/DataModelData.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace lq::detail {

class LocalChanges {
public:
    // wake: tells the I/O thread there is work; isHeld: whether a synchronous writer holds the
    // data object (called under the data object's lock).
    LocalChanges(std::function<void()> wake, std::function<bool(const DataModel::DataAbs*)> isHeld);
    ~LocalChanges();
    LocalChanges(const LocalChanges&) = delete;
    LocalChanges& operator=(const LocalChanges&) = delete;

    // Observes the data object from now on (the observer belongs to the data object).
    void Watch(DataModel::DataAbs& data);
    // The changed data objects in the order of their first change since the last call.
    std::vector<DataModel::DataAbs*> Take();
    // Whether the data object has a change not yet taken for writing. Inline and without a lock
    // while nothing is pending: every value read asks.
    bool IsPending(const DataModel::DataAbs* data) const
    {
        return m_pendingCount->load(std::memory_order_acquire) != 0 && IsPendingLocked(data);
    }
    // No change is collected afterwards, and no observer calls back into the communication.
    void Close();

    // Marks the calling thread as storing a value the communication read into the data object.
    class OwnStore {
    public:
        // Inline: every value read is stored under one.
        explicit OwnStore(const DataModel::DataAbs* data) : m_previous(t_ownStore) { t_ownStore = data; }
        ~OwnStore() { t_ownStore = m_previous; }
        OwnStore(const OwnStore&) = delete;
        OwnStore& operator=(const OwnStore&) = delete;

    private:
        const DataModel::DataAbs* m_previous;
    };

private:
    struct State;
    // The data object the calling thread stores a read value into, if any.
    static inline thread_local const DataModel::DataAbs* t_ownStore = nullptr;
    class Observer;
    bool IsPendingLocked(const DataModel::DataAbs* data) const;

    std::shared_ptr<State> m_state;
    // The state's count of pending data objects, readable without its mutex.
    const std::atomic<std::size_t>* m_pendingCount;
};

} // namespace lq::detail
