#pragma once
// Where the ids of the system messages shown during start-up go once the GUI takes over: the
// message list enters each one in the alarm history when the project asks for it. Until a
// message list is installed, the ids go nowhere.

#include "platform/os/Replaceable.h"

#include <cstdint>

class SystemMessageHistoryAbs {
public:
    virtual ~SystemMessageHistoryAbs() = default;
    virtual void EnterInHistory(uint16_t id) = 0;
    // A start-up message that did not stop the runtime (level 0 info, 1 warning, 2 error).
    virtual void TakeBootMessage(uint16_t id, const std::string& /*text*/, int32_t /*level*/) { EnterInHistory(id); }
};

class SystemMessageHistoryNull final : public SystemMessageHistoryAbs {
public:
    void EnterInHistory(uint16_t) override {}
};

// The message list installs itself while it lives.
using SystemMessageHistorySlot = Os::Replaceable<SystemMessageHistoryAbs, SystemMessageHistoryNull>;
