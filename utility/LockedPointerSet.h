#pragma once
// The data objects whose values changed on the GUI thread since the event manager's previous
// cycle. UpdateObserver adds every data object it delivers; a script's "updated" condition asks
// for one; the event manager empties the set once per cycle. One process-wide set under its own
// lock, since the notifications may be delivered while a worker still holds a data object.

#include <mutex>
#include <set>

namespace DataModel {
class DataAbs;
}

class LockedPointerSet {
public:
    static LockedPointerSet& Instance();
    // Empties the singleton (the event manager's destruction); it is made anew on next use.
    static void Destroy();

    void Insert(const DataModel::DataAbs* data);
    bool Contains(const DataModel::DataAbs* data) const;
    void Clear();
    std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::set<const DataModel::DataAbs*> m_items;
};
