#pragma once
// A system-message observer that records every message it is given, for the services tests.

#include "utility/SystemMessageDispatcher.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

struct RecordedMessage {
    uint32_t id = 0;
    std::string text;
    SystemMessage::Level level = SystemMessage::Level::Information;
    SystemMessage::Action action = SystemMessage::Action::None;
    std::thread::id thread;
};

class RecordingObserver : public SystemMessage::Observer {
public:
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level level,
                   SystemMessage::Action action) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_messages.push_back({id, text, level, action, std::this_thread::get_id()});
        }
        if (onMessage) {
            onMessage(id, text);
        }
    }

    std::vector<RecordedMessage> Messages() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }

    // Runs inside OnMessage, after the message was recorded.
    std::function<void(uint32_t, const std::string&)> onMessage;

private:
    mutable std::mutex m_lock;
    std::vector<RecordedMessage> m_messages;
};

} // namespace TestSupport
