/*
 * Collects data objects that were changed locally until they are taken for writing. Each watched
 * object owns an observer that shares State with this class, so a late notification still finds
 * valid memory after the LocalChanges is gone. A change passes through PostUpdate into the pending
 * list and calls wake; Take then hands the list over, and Close ends the collecting for good.
 */
#include "platform/lq/LocalChanges.h"

#include <algorithm>

namespace lq::detail {

struct LocalChanges::State {
    std::mutex mutex;
    bool closed = false;
    std::vector<DataModel::DataAbs*> pending;
    std::atomic<std::size_t> pendingCount{0}; // pending.size(), changed under the mutex
    std::function<void()> wake;
    std::function<bool(const DataModel::DataAbs*)> isHeld;
};

class LocalChanges::Observer final : public DataModel::ObserverAbs {
public:
    explicit Observer(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    // On the storing thread, under the data object's lock. The state's mutex is held throughout,
    // so that Close waits for a notification in progress.
    void PostUpdate(DataModel::DataAbs* data) override
    {
        // Only the object being stored is exempt: another object changed by the same thread during
        // that store is still collected.
        if (t_ownStore == data) {
            return;
        }
        std::function<void()> wake;
        {
            // wake and isHeld run under this non-recursive mutex, so neither may call Take, Close
            // or anything else that locks it.
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->closed || (m_state->isHeld && m_state->isHeld(data))) {
                return;
            }
            if (std::find(m_state->pending.begin(), m_state->pending.end(), data) == m_state->pending.end()) {
                m_state->pending.push_back(data);
                m_state->pendingCount.store(m_state->pending.size(), std::memory_order_release);
            }
            if (m_state->wake) {
                m_state->wake();
            }
        }
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

private:
    std::shared_ptr<State> m_state;
};

LocalChanges::LocalChanges(std::function<void()> wake, std::function<bool(const DataModel::DataAbs*)> isHeld)
    : m_state(std::make_shared<State>()), m_pendingCount(&m_state->pendingCount)
{
    m_state->wake = std::move(wake);
    m_state->isHeld = std::move(isHeld);
}

LocalChanges::~LocalChanges() { Close(); }

void LocalChanges::Watch(DataModel::DataAbs& data)
{
    data.AddObserver(DataModel::ObserverWord::Owned(std::make_unique<Observer>(m_state)));
}

std::vector<DataModel::DataAbs*> LocalChanges::Take()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<DataModel::DataAbs*> taken;
    // Swapping empties the list while it is locked, so a change made after this call is queued for
    // the next one.
    taken.swap(m_state->pending);
    m_state->pendingCount.store(0, std::memory_order_release);
    return taken;
}

bool LocalChanges::IsPendingLocked(const DataModel::DataAbs* data) const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return std::find(m_state->pending.begin(), m_state->pending.end(), data) != m_state->pending.end();
}

void LocalChanges::Close()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->closed = true;
    m_state->pending.clear();
    m_state->pendingCount.store(0, std::memory_order_release);
    // Releases what the callbacks captured, since the State may live on in the observers.
    m_state->wake = nullptr;
    m_state->isHeld = nullptr;
}

} // namespace lq::detail
