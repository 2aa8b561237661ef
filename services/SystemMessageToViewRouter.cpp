#include "services/SystemMessageToViewRouter.h"

#include "services/SystemMessageList.h"

void SystemMessageToViewRouter::OnMessage(uint32_t id, const std::string& text, SystemMessage::Level level,
                                          SystemMessage::Action action) {
    SystemMessageList::Instance().Add(static_cast<uint16_t>(id), text, static_cast<int32_t>(level),
                                      static_cast<uint32_t>(action));
}
