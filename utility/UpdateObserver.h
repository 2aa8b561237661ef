#pragma once
// The base of every observer that reacts to tag changes on the GUI thread: a data object's
// notification (on whatever thread stored the value) only posts the work to the GuiCallQueue;
// OnUpdate then runs on the GUI thread. Observers are created and destroyed on the GUI thread.
//
// A posted update carries a lifetime token of its observer, checked on the GUI thread: an
// observer destroyed before its posted call runs (a screen dropped from a cache, a pop-up closed,
// a language switched while updates wait) is not called.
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
#include <vector>

class UpdateObserver : public DataModel::ObserverAbs {
public:
    UpdateObserver() : m_alive(std::make_shared<std::atomic<bool>>(true)) {}
    ~UpdateObserver() override { m_alive->store(false); }
    UpdateObserver(const UpdateObserver&) = delete;
    UpdateObserver& operator=(const UpdateObserver&) = delete;

    void PostUpdate(DataModel::DataAbs* data) override
    {
        Post([this, data] { Update(data); });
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

    template <class Call>
    void Post(Call call)
    {
        GuiCallQueue::Instance().Post([alive = m_alive, call = std::move(call)] {
            if (alive->load()) {
                call();
            }
        });
    }

    std::shared_ptr<std::atomic<bool>> m_alive;
    std::vector<DataModel::DataAbs*> m_pending;
    unsigned m_deferral = 0;
};
