#pragma once
// Holds the password worker at one stage of a password change until released; the other stages
// pass. Installed for its lifetime.

#include "users/PasswordChangeStages.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace TestSupport {

class PasswordStageHold : public Users::PasswordChangeStages {
public:
    explicit PasswordStageHold(std::optional<Stage> at) : m_at(at)
    {
        m_previous = Users::PasswordChangeStagesSlot::Install(this);
    }
    ~PasswordStageHold() override
    {
        Release();
        if (m_releaser.joinable()) {
            m_releaser.join();
        }
        Users::PasswordChangeStagesSlot::Remove(this, m_previous);
    }
    PasswordStageHold(const PasswordStageHold&) = delete;
    PasswordStageHold& operator=(const PasswordStageHold&) = delete;

    void Reached(Stage stage) override
    {
        if (stage != m_at) {
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached = true;
        m_changed.wait(lock, [this] { return m_released; });
    }
    // Whether the worker waits at the stage now.
    bool IsHeld()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_reached && !m_released;
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Releases the worker from a thread of its own after `delay` (the caller closes meanwhile).
    void ReleaseAfter(std::chrono::milliseconds delay)
    {
        m_releaser = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            Release();
        });
    }

private:
    std::optional<Stage> m_at;
    Users::PasswordChangeStages* m_previous = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
    std::thread m_releaser;
};

} // namespace TestSupport
