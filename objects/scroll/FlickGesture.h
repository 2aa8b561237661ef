#pragma once
// The flick of a kit gesture event: the scrolling views act on the end phase of a flick only (a
// pinch or a flick still moving does nothing to them).

#include "platform/kit/CGUIEvent.h"

// The gesture record of a finished flick; null for any other event.
inline const CGUIGestureRecord* FinishedFlick(const CGUIEvent& event)
{
    if (event.GetType() != CGUIEventType::UserEvent) {
        return nullptr;
    }
    const auto* gesture = dynamic_cast<const CGUIUserEvent*>(&event);
    const CGUIGestureRecord* record = gesture != nullptr ? gesture->GetGestureRecord() : nullptr;
    return record != nullptr && record->phase == 2 ? record : nullptr;
}
