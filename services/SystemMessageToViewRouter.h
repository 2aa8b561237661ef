#pragma once
// The observer the GUI runner registers once the GUI runs: every system message goes to the
// message list, which decides how the operator sees it.

#include "utility/SystemMessageObserver.h"

class SystemMessageToViewRouter final : public SystemMessage::Observer {
public:
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level level,
                   SystemMessage::Action action) override;
};
