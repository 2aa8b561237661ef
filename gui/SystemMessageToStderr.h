#pragma once
// Every system message once the GUI runs, as one line on stderr: the stand-in of the message
// windows until they are shown in the runtime window.

#include "utility/SystemMessageObserver.h"

#include <cstdio>
#include <string>

class SystemMessageToStderr : public SystemMessage::Observer {
public:
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        std::fprintf(stderr, "System message %u: %s\n", id, text.c_str());
        std::fflush(stderr);
    }
};
