/*
 * Keeps cyclic values back until the outermost script frame ends and counts the holds that block
 * read values, two states StoreAs consults before storing.
 */
#include "platform/lq/ReadResults.h"

namespace lq::detail {

bool ReadResults::KeepForScript(const Item& item, const Value& value)
{
    const std::lock_guard<std::mutex> lock(m_scriptMutex);
    if (m_scriptDepth == 0) {
        return false; // the script ended meanwhile
    }
    // Takes shared ownership for the wait; a value whose item is not found in the table is
    // dropped, yet still reported as kept.
    if (std::shared_ptr<Item> kept = m_items.Find(item.data)) {
        m_scriptPending.emplace_back(std::move(kept), value);
    }
    return true;
}

void ReadResults::EnterScript()
{
    const std::lock_guard<std::mutex> lock(m_scriptMutex);
    ++m_scriptDepth;
}

void ReadResults::LeaveScript()
{
    std::vector<std::pair<std::shared_ptr<Item>, Value>> pending;
    {
        const std::lock_guard<std::mutex> lock(m_scriptMutex);
        if (m_scriptDepth == 0) {
            return;
        }
        if (--m_scriptDepth == 0) {
            pending.swap(m_scriptPending);
        }
    }
    // Outside m_scriptMutex, as Store takes data locks; false for cyclic keeps a newly started
    // script from queuing these values again.
    for (const auto& [item, value] : pending) {
        Store(*item, value, false);
    }
}

void ReadResults::Hold(DataModel::DataAbs& data, bool hold)
{
    // Inside the data lock, so that a read being stored right now finishes first.
    const DataModel::DataLock dataLock = data.Lock();
    const std::lock_guard<std::mutex> lock(m_holdMutex);
    if (hold) {
        ++m_held[&data];
        ++m_holdCount;
        return;
    }
    // m_holdCount stays the sum of the counts in m_held, so an unmatched release changes neither.
    const auto it = m_held.find(&data);
    if (it != m_held.end()) {
        --m_holdCount;
        if (--it->second == 0) {
            m_held.erase(it);
        }
    }
}

bool ReadResults::IsHeld(const DataModel::DataAbs* data) const
{
    const std::lock_guard<std::mutex> lock(m_holdMutex);
    return m_held.count(data) != 0;
}

} // namespace lq::detail
