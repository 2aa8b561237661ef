#pragma once
// The error observers registered with the manager, shared by every communication it made.
// Observers are called outside the hub's lock, on the reporting communication's thread.

#include "platform/lq/Error.h"

#include <memory>
#include <mutex>
#include <vector>

namespace lq::detail {

class ErrorHub {
public:
    void Add(std::shared_ptr<Error::ObserverAbs> observer)
    {
        if (!observer) {
            return;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_observers.push_back(std::move(observer));
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_observers.clear();
    }
    void Report(const std::shared_ptr<Error::MessageAbs>& message)
    {
        std::vector<std::shared_ptr<Error::ObserverAbs>> observers;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            observers = m_observers;
        }
        for (const auto& observer : observers) {
            observer->OnError(message);
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Error::ObserverAbs>> m_observers;
};

} // namespace lq::detail
