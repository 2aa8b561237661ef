/*
 * Maps data objects to their items and counts their subscriptions, both under one mutex. The two
 * maps share the data object's address as key but are otherwise separate, so replacing an item
 * keeps its subscriptions. Look-ups return shared pointers, which stay valid after the lock is
 * released even if Add puts another item in that place.
 */
#include "platform/lq/ItemTable.h"

namespace lq::detail {

void ItemTable::Add(std::shared_ptr<Item> item)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Read before the move below, which empties the pointer.
    const DataModel::DataAbs* data = item->data;
    m_items[data] = std::move(item);
    ++m_generation;
}

std::shared_ptr<Item> ItemTable::Find(const DataModel::DataAbs* data) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_items.find(data);
    return it == m_items.end() ? nullptr : it->second;
}

// `complete` is only ever set to false here, so the caller sets it to true first. Null entries are
// skipped without counting as unknown.
std::vector<std::shared_ptr<Item>> ItemTable::Find(const Core::DataList& list, bool& complete) const
{
    std::vector<std::shared_ptr<Item>> items;
    items.reserve(list.size());
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (DataModel::DataAbs* data : list) {
        if (!data) {
            continue;
        }
        const auto it = m_items.find(data);
        if (it == m_items.end()) {
            complete = false;
        } else {
            items.push_back(it->second);
        }
    }
    return items;
}

void ItemTable::Subscribe(const Core::DataList& add, const Core::DataList& drop)
{
    // Adds come before drops: an unused object named in both lists goes from 0 to 1 and back to 0,
    // where the other order would leave it at 1.
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (DataModel::DataAbs* data : add) {
        if (data && m_items.count(data)) {
            ++m_uses[data];
        }
    }
    for (DataModel::DataAbs* data : drop) {
        const auto it = m_uses.find(data);
        // A drop without a use is ignored, so the count cannot wrap below zero.
        if (it != m_uses.end() && --it->second == 0) {
            m_uses.erase(it);
        }
    }
}

bool ItemTable::IsSubscribed(const DataModel::DataAbs* data) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_uses.count(data) != 0;
}

std::size_t ItemTable::SubscribedCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_uses.size();
}

std::vector<std::shared_ptr<Item>> ItemTable::SubscribedReads(bool withFaulty) const
{
    std::vector<std::shared_ptr<Item>> items;
    const std::lock_guard<std::mutex> lock(m_mutex);
    items.reserve(m_uses.size());
    for (const auto& [data, uses] : m_uses) {
        const auto it = m_items.find(data);
        if (it != m_items.end() && Readable(*it->second) && (withFaulty || !it->second->faulty)) {
            items.push_back(it->second);
        }
    }
    return items;
}

std::vector<std::shared_ptr<Item>> ItemTable::LifeSigns() const
{
    std::vector<std::shared_ptr<Item>> items;
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [data, item] : m_items) {
        if ((item->accessMode & Core::Tag::Access::LifeSign) && item->cycle > 0) {
            items.push_back(item);
        }
    }
    return items;
}

} // namespace lq::detail
