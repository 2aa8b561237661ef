#pragma once
// Writes every system message to the diagnostic log while the GUI runs, in category "SysMsg":
// errors at level "Error", warnings at "Warning", information at "Info".

#include "utility/SystemMessageObserver.h"

namespace SystemMessage {

class SystemMessageToLogger : public Observer {
public:
    // A level other than 0, 1 or 2 throws std::logic_error("System message level not supported").
    void OnMessage(uint32_t id, const std::string& text, Level level, Action action) override;
};

} // namespace SystemMessage
