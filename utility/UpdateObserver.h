#pragma once
// The base of every observer that reacts to tag changes on the GUI thread: a data object's
// notification (on whatever thread stored the value) only posts the work to the GuiCallQueue;
// OnUpdate then runs on the GUI thread. An observer destroyed before its posted call runs is
// not called. Observers are created and destroyed on the GUI thread.

#include "utility/GuiCallQueue.h"
#include "platform/lq/DataModelObserver.h"

#include <atomic>
#include <memory>

class UpdateObserver : public DataModel::ObserverAbs {
public:
    UpdateObserver() : m_alive(std::make_shared<std::atomic<bool>>(true)) {}
    ~UpdateObserver() override { m_alive->store(false); }
    UpdateObserver(const UpdateObserver&) = delete;
    UpdateObserver& operator=(const UpdateObserver&) = delete;

    void PostUpdate(DataModel::DataAbs* data) override
    {
        Post([this, data] { OnUpdate(data); });
    }
    void PostSuspendRefresh() override
    {
        Post([this] { OnSuspendRefresh(); });
    }
    void PostResumeRefresh() override
    {
        Post([this] { OnResumeRefresh(); });
    }

protected:
    virtual void OnUpdate(DataModel::DataAbs* data) = 0;
    virtual void OnSuspendRefresh() {}
    virtual void OnResumeRefresh() {}

private:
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
};
