/*
 * Keeps one process-wide list of gesture receivers and passes the start and end of a gesture to
 * one of them. Receivers are held as plain pointers and not owned, so each must be removed before
 * it is deleted. SetActive picks the receiver through the caller's lookup and remembers it until
 * the gesture ends or the receiver is removed.
 */
#include "services/TouchGestureRegistry.h"

#include "platform/kit/CGUIObject.h"
#include "platform/kit/KitWindow.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

std::unique_ptr<TouchGestureRegistry>& Slot() {
    static std::unique_ptr<TouchGestureRegistry> registry;
    return registry;
}

} // namespace

TouchGestureRegistry::TouchGestureRegistry() : m_messageId(KitWindow::RegisterWindowMessage("TouchGestureMessage")) {}

TouchGestureRegistry& TouchGestureRegistry::Create() {
    std::unique_ptr<TouchGestureRegistry>& registry = Slot();
    if (!registry) {
        // The constructor is private, so std::make_unique could not reach it.
        registry.reset(new TouchGestureRegistry());
    }
    return *registry;
}

TouchGestureRegistry& TouchGestureRegistry::Instance() {
    // After Destroy this builds a new registry with no receivers.
    return Create();
}

void TouchGestureRegistry::Destroy() {
    Slot().reset();
}

void TouchGestureRegistry::Add(TouchGestureReceiver* receiver) {
    m_receivers.push_back(receiver);
}

void TouchGestureRegistry::Remove(TouchGestureReceiver* receiver) {
    const auto it = std::find(m_receivers.begin(), m_receivers.end(), receiver);
    if (it != m_receivers.end()) {
        m_receivers.erase(it);
    }
    if (m_activeReceiver == receiver) {
        m_activeReceiver = nullptr; // a removed receiver is never called again
    }
}

void TouchGestureRegistry::SetActive(bool active, uint32_t first, uint32_t second, const ObjectLookup& lookup) {
    if (active == m_active) {
        return;
    }
    // Set before the lookup: if no receiver matches, further calls with true are ignored until one
    // with false arrives.
    m_active = active;
    if (!active) {
        if (m_activeReceiver != nullptr) {
            // The pointer is cleared first, so a Deactivate that calls back here already finds no
            // active receiver.
            std::exchange(m_activeReceiver, nullptr)->Deactivate();
        }
        return;
    }
    if (first == 0 || second == 0 || !lookup) {
        return;
    }
    CGUIObject* object = lookup(first, second);
    if (object == nullptr) {
        return;
    }
    for (TouchGestureReceiver* receiver : m_receivers) {
        CGUIObject* target = receiver->GetTarget();
        if (target != nullptr && object->IsDescendantOf(target)) {
            m_activeReceiver = receiver;
            receiver->Activate(target);
            return;
        }
    }
}
