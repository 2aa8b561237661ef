#include "gui/GestureRouting.h"

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIEvent.h"
#include "platform/kit/FixedPoint.h"
#include "services/TouchGestureRegistry.h"

namespace GestureRouting {

bool RouteUnclaimed(const CGUIEvent& event, CGUICompositeObject& root)
{
    const auto* user = dynamic_cast<const CGUIUserEvent*>(&event);
    const CGUIGestureRecord* record = user != nullptr ? user->GetGestureRecord() : nullptr;
    if (record == nullptr) {
        return false;
    }
    TouchGestureRegistry& registry = TouchGestureRegistry::Instance();
    const bool step = record->phase == 1 || record->phase == 2;
    if (!step || registry.IsActive()) {
        // An end record, or a gesture that its receiver no longer takes: the gesture is over.
        registry.SetActive(false, 0, 0);
        return !step;
    }
    // The registry matches positions of 1 and more; the hit test takes them back.
    const auto lookup = [&root](uint32_t x, uint32_t y) {
        return root.HitTest(Fixed16::FromPixels(static_cast<int32_t>(x) - 1),
                            Fixed16::FromPixels(static_cast<int32_t>(y) - 1));
    };
    registry.SetActive(true, static_cast<uint32_t>(record->x + 1), static_cast<uint32_t>(record->y + 1), lookup);
    TouchGestureReceiver* receiver = registry.GetActiveReceiver();
    if (receiver == nullptr) {
        registry.SetActive(false, 0, 0);
        return false;
    }
    const bool handled = receiver->GetTarget()->DoUserEvent(event);
    // A flick is a gesture of its own.
    if (record->phase == 2) {
        registry.SetActive(false, 0, 0);
    }
    return handled;
}

} // namespace GestureRouting
