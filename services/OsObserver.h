#pragma once
// The only observer of system messages from the start of the run until the GUI runner takes
// over: it shows each message at once, as a "Fatal Error" box when its action stops the
// runtime, otherwise as a line of the boot error log window (or, before that window exists, an
// "Error" box). It remembers every id; when it goes, the ids are entered in the history.

#include "utility/SystemMessageObserver.h"

#include <cstdint>
#include <vector>

namespace SystemMessage {

class ObserverOS : public Observer {
public:
    ObserverOS() = default;
    // Releases the boot error log window and hands the remembered ids to the message list.
    ~ObserverOS() override;

    void OnMessage(uint32_t id, const std::string& text, Level level, Action action) override;

    // The ids shown so far, in order (shared by all instances, never cleared).
    static std::vector<uint32_t> KeptIds();

private:
    static void ShowFatal(const std::string& text);
    static void ShowError(const std::string& text);
};

} // namespace SystemMessage
