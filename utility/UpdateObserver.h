#pragma once
// The base of every observer that reacts to tag changes on the GUI thread: a data object's
// notification (on whatever thread stored the value) only posts the work to the GuiCallQueue;
// OnUpdate then runs on the GUI thread. Observers are created and destroyed on the GUI thread.
//
// A posted update carries a lifetime token of its observer, checked on the GUI thread: an
// observer destroyed before its posted call runs (a screen dropped from a cache, a pop-up closed,
// a language switched while updates wait) is not called.
//
// An update of a data object that is already queued for this observer and has not begun to run
// is not queued again: the queued one reads the latest value when it runs. A burst of changes then
// costs one call, and a chain of changes (a trigger whose script stores its own tag many times)
// cannot grow the queue without bound.
//
// While deferred (BeginDeferral/EndDeferral, nested) updates are collected; the outermost end
// delivers each changed data object once, in ascending address order.

#include "utility/GuiCallQueue.h"
#include "utility/LockedPointerSet.h"
#include "utility/RefreshSuspension.h"
#include "platform/lq/DataModelObserver.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class UpdateObserver : public DataModel::ObserverAbs {
public:
    UpdateObserver() : m_state(std::make_shared<SharedState>()) {}
    ~UpdateObserver() override { m_state->alive.store(false); }
    UpdateObserver(const UpdateObserver&) = delete;
    UpdateObserver& operator=(const UpdateObserver&) = delete;

    void PostUpdate(DataModel::DataAbs* data) override
    {
        if (m_state->Enqueue(data)) {
            GuiCallQueue::Instance().Post(QueuedUpdate(m_state, this, data));
        }
    }
    void PostSuspendRefresh() override { Post([this] { OnSuspendRefresh(); }); }
    void PostResumeRefresh() override { Post([this] { OnResumeRefresh(); }); }

    // GUI thread: the half of PostUpdate that runs there.
    void Update(DataModel::DataAbs* data)
    {
        if (m_deferral == 0) {
            Deliver(data);
            return;
        }
        const auto at = std::lower_bound(m_pending.begin(), m_pending.end(), data, std::less<>());
        if (at == m_pending.end() || *at != data) {
            m_pending.insert(at, data);
        }
    }

    void BeginDeferral() { ++m_deferral; }
    // An unmatched end is ignored. The pending list is taken before delivery, so an update that
    // arrives during a delivery (or a deferral begun by one) is handled on its own.
    void EndDeferral()
    {
        if (m_deferral == 0 || --m_deferral != 0) {
            return;
        }
        std::vector<DataModel::DataAbs*> pending;
        pending.swap(m_pending);
        for (DataModel::DataAbs* data : pending) {
            Deliver(data);
        }
    }
    unsigned DeferralCount() const { return m_deferral; }

protected:
    virtual void OnUpdate(DataModel::DataAbs* data) = 0;
    // GUI thread: the drawing front's refresh suspension (the installed renderer's).
    virtual void OnSuspendRefresh() { RefreshSuspensionSlot::Get().SuspendRefresh(); }
    virtual void OnResumeRefresh() { RefreshSuspensionSlot::Get().ResumeRefresh(); }

private:
    // The scripts' "updated since the last cycle" condition reads the set.
    void Deliver(DataModel::DataAbs* data)
    {
        OnUpdate(data);
        LockedPointerSet::Instance().Insert(data);
    }

    // What the posted calls share with the observer: whether it still lives, and which data
    // objects have an update queued (written on any thread, hence the lock).
    struct SharedState {
        std::atomic<bool> alive{true};
        std::mutex mutex;
        std::vector<DataModel::DataAbs*> queued;

        bool Enqueue(DataModel::DataAbs* data)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (std::find(queued.begin(), queued.end(), data) != queued.end()) {
                return false;
            }
            queued.push_back(data);
            return true;
        }
        void Dequeue(DataModel::DataAbs* data)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            const auto at = std::find(queued.begin(), queued.end(), data);
            if (at != queued.end()) {
                *at = queued.back();
                queued.pop_back();
            }
        }
    };

    // The queued half of PostUpdate. It takes its data object off the queued list as it begins
    // (so that a change made by the update itself is queued anew), or when it is dropped unrun (a
    // queue cleared at shut-down or between tests). The queue only moves its calls; a copy, should
    // one be made, leaves the list to the original.
    class QueuedUpdate {
    public:
        QueuedUpdate(std::shared_ptr<SharedState> state, UpdateObserver* observer, DataModel::DataAbs* data)
            : m_state(std::move(state)), m_observer(observer), m_data(data), m_listed(true)
        {
        }
        QueuedUpdate(const QueuedUpdate& other)
            : m_state(other.m_state), m_observer(other.m_observer), m_data(other.m_data), m_listed(false)
        {
        }
        QueuedUpdate(QueuedUpdate&& other) noexcept
            : m_state(std::move(other.m_state)),
              m_observer(other.m_observer),
              m_data(other.m_data),
              m_listed(std::exchange(other.m_listed, false))
        {
        }
        QueuedUpdate& operator=(const QueuedUpdate&) = delete;
        QueuedUpdate& operator=(QueuedUpdate&&) = delete;
        ~QueuedUpdate() { Unlist(); }

        void operator()()
        {
            Unlist();
            if (m_state->alive.load()) {
                m_observer->Update(m_data);
            }
        }

    private:
        void Unlist()
        {
            if (m_listed) {
                m_listed = false;
                m_state->Dequeue(m_data);
            }
        }

        std::shared_ptr<SharedState> m_state;
        UpdateObserver* m_observer;
        DataModel::DataAbs* m_data;
        bool m_listed;
    };

    template <class Call>
    void Post(Call call)
    {
        GuiCallQueue::Instance().Post([state = m_state, call = std::move(call)] {
            if (state->alive.load()) {
                call();
            }
        });
    }

    std::shared_ptr<SharedState> m_state;
    std::vector<DataModel::DataAbs*> m_pending;
    unsigned m_deferral = 0;
};
