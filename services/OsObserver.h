#pragma once
// The only observer of system messages from the start of the run until the GUI runner takes
// over: it shows each message at once, as a "Fatal Error" box when its action stops the
// runtime, otherwise as a line of the boot error log window (or, before that window exists, an
// "Error" box), and writes it to the debug log. A message like one already shown (same id,
// level, action and text) is neither shown nor logged again. It remembers every message; when
// it goes (the GUI runner takes over), the messages that did not stop the runtime go to the
// message list, which keeps them in its confirmation list with the traces of any message, and
// the others' ids to the history.

#include "utility/SystemMessageObserver.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace SystemMessage {

class ObserverOS : public Observer {
public:
    ObserverOS() = default;
    // Releases the boot error log window and hands the remembered messages to the message list.
    ~ObserverOS() override;

    void OnMessage(uint32_t id, const std::string& text, Level level, Action action) override;

    // The ids shown so far, in order (shared by all instances, never cleared).
    static std::vector<uint32_t> KeptIds();

private:
    struct Kept {
        uint32_t id;
        std::string text;
        Level level;
        Action action;
    };

    static void ShowFatal(const std::string& text);
    static void ShowError(const std::string& text);

    std::mutex m_lock;
    std::vector<Kept> m_kept;
};

} // namespace SystemMessage
