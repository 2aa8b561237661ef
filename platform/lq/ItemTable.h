#pragma once
// The data objects one communication knows (its items, from the registered tags) and the
// number of users that subscribed each. Any thread; the I/O thread builds its poll schedule
// from the subscribed items and the life-sign items.

#include "platform/lq/CommTag.h"
#include "platform/lq/DataList.h"
#include "platform/lq/Transport.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace lq::detail {

class ItemTable {
public:
    // Replaces the item of the same data object.
    void Add(std::shared_ptr<Item> item);
    // Changes with every Add: a look-up made at an equal generation still holds.
    std::uint64_t Generation() const { return m_generation.load(); }
    std::shared_ptr<Item> Find(const DataModel::DataAbs* data) const;
    // The items of a list; `complete` turns false when it names a data object not known here.
    std::vector<std::shared_ptr<Item>> Find(const Core::DataList& list, bool& complete) const;

    // One more use of each known data object in `add`, one less of each in `drop`.
    void Subscribe(const Core::DataList& add, const Core::DataList& drop);
    bool IsSubscribed(const DataModel::DataAbs* data) const;
    std::size_t SubscribedCount() const;
    // The subscribed items that are read; without those the device refused unless `withFaulty`.
    std::vector<std::shared_ptr<Item>> SubscribedReads(bool withFaulty) const;
    // The life-sign items with a period.
    std::vector<std::shared_ptr<Item>> LifeSigns() const;

    // Read by cyclic and priority reads: everything but life signs and gateway slaves, which are
    // only written.
    static bool Readable(const Item& item)
    {
        return !(item.accessMode & Core::Tag::Access::LifeSign) && item.accessMode != Core::Tag::Access::Write;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<const DataModel::DataAbs*, std::shared_ptr<Item>> m_items;
    std::map<const DataModel::DataAbs*, unsigned> m_uses;
    std::atomic<std::uint64_t> m_generation{0};
};

} // namespace lq::detail
