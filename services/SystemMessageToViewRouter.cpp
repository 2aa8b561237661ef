#include "services/SystemMessageToViewRouter.h"

#include "services/SystemMessageList.h"

void SystemMessageToViewRouter::OnMessage(uint32_t id, const std::string& text, SystemMessage::Level level,
                                          SystemMessage::Action action) {
    // Never makes the list: without one (before the GUI runner sets up, after it ends) the
    // message goes no further here.
    if (SystemMessageList* list = SystemMessageListSlot::Installed()) {
        list->Add(static_cast<uint16_t>(id), text, static_cast<int32_t>(level), static_cast<uint32_t>(action));
    }
}
