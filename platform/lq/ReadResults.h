#pragma once
// What becomes of the values a communication reads: each is stored into its data object through
// the typed store, on the reading thread and under the data object's lock only, unless the data
// object is held (TagHold), has a local change still to be written (read before that change
// reached the PLC, the value would replace it and be written back in its place) or it is a
// life-sign word; while a script runs (ScriptEnter to the outermost ScriptLeave) cyclic results
// are kept and stored at its end.

#include "platform/lq/CommTag.h"
#include "platform/lq/ItemTable.h"
#include "platform/lq/LocalChanges.h"
#include "platform/lq/ValueCodec.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace lq::detail {

class ReadResults {
public:
    explicit ReadResults(const ItemTable& items) : m_items(items) {}
    // The communication's local changes, asked about every value read; none until set.
    void WatchLocalChanges(const LocalChanges* changes) { m_localChanges = changes; }

    // Inline: it runs once for every value read.
    void Store(const Item& item, const Value& value, bool cyclic)
    {
        StoreAs(
            item, cyclic, [&]() -> const Value& { return value; }, [&] { item.store(*item.data, value); });
    }
    // The same for one word into an item with a word store.
    void StoreWord(const Item& item, std::uint16_t word, bool cyclic)
    {
        StoreAs(
            item, cyclic, [&] { return WordValue(*item.data, word); }, [&] { item.storeWord(*item.data, word); });
    }

    // Whether a synchronous writer holds the data object now; under the data object's lock.
    bool IsHeldNow(const DataModel::DataAbs* data) const { return m_holdCount.load() != 0 && IsHeld(data); }

    void EnterScript();
    // Stores what was kept once the outermost frame ends.
    void LeaveScript();
    // Holds nest per data object; a read being stored right now finishes first.
    void Hold(DataModel::DataAbs& data, bool hold);

private:
    // `value` makes the value for a script's end, `put` stores it under the data object's lock.
    template <class MakeValue, class Put>
    void StoreAs(const Item& item, bool cyclic, const MakeValue& value, const Put& put)
    {
        if (item.accessMode & Core::Tag::Access::LifeSign) {
            return;
        }
        if (cyclic && m_scriptDepth.load() > 0 && KeepForScript(item, value())) {
            return;
        }
        const DataModel::DataLock lock = item.data->Lock();
        if (m_holdCount.load() != 0 && IsHeld(item.data)) {
            return;
        }
        if (m_localChanges != nullptr && m_localChanges->IsPending(item.data)) {
            return;
        }
        const LocalChanges::OwnStore own(item.data);
        put();
    }

    // While a script runs: keeps a cyclic result for its end; false when none runs.
    bool KeepForScript(const Item& item, const Value& value);
    bool IsHeld(const DataModel::DataAbs* data) const;

    const ItemTable& m_items;
    const LocalChanges* m_localChanges = nullptr;

    std::mutex m_scriptMutex;
    // Changed under m_scriptMutex; read without it on every cyclic store (no frame, no lock).
    std::atomic<unsigned> m_scriptDepth{0};
    std::vector<std::pair<std::shared_ptr<Item>, Value>> m_scriptPending;

    mutable std::mutex m_holdMutex; // taken inside a data object's lock only
    std::map<const DataModel::DataAbs*, unsigned> m_held;
    std::atomic<unsigned> m_holdCount{0}; // read without the mutex: no hold, no look-up
};

} // namespace lq::detail
