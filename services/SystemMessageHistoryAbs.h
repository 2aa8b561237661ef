#pragma once
// Where the ids of the system messages shown during start-up go once the GUI takes over: the
// message list enters each one in the alarm history when the project asks for it. Until a
// message list is installed, the ids go nowhere.

#include <cstdint>

class SystemMessageHistoryAbs {
public:
    virtual ~SystemMessageHistoryAbs() = default;
    virtual void EnterInHistory(uint16_t id) = 0;

    // The installed list, or null.
    static SystemMessageHistoryAbs* Instance() { return Slot(); }
    static void Install(SystemMessageHistoryAbs* history) { Slot() = history; }

private:
    static SystemMessageHistoryAbs*& Slot()
    {
        static SystemMessageHistoryAbs* instance = nullptr;
        return instance;
    }
};
