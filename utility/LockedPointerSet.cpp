/*
 * Keeps one process-wide set of data object addresses, never dereferenced here, behind a mutex
 * held per call, so an answer may be outdated once returned.
 */
#include "utility/LockedPointerSet.h"

LockedPointerSet& LockedPointerSet::Instance()
{
    static LockedPointerSet set;
    return set;
}

void LockedPointerSet::Destroy()
{
    // Only the contents go; references obtained from Instance stay valid.
    Instance().Clear();
}

void LockedPointerSet::Insert(const DataModel::DataAbs* data)
{
    if (data == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_items.insert(data);
}

bool LockedPointerSet::Contains(const DataModel::DataAbs* data) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_items.count(data) != 0;
}

void LockedPointerSet::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_items.clear();
}

std::size_t LockedPointerSet::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_items.size();
}
