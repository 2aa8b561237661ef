#pragma once
// Where a touch gesture that no object has claimed goes: its first event arms the gesture
// receiver of the object under the gesture's centre (through the gesture registry), which then
// takes the focus and the event; a record that is neither a pinch step nor a flick ends the
// running gesture, and so does the end of a flick that started one. GUI thread only.

class CGUICompositeObject;
class CGUIEvent;

namespace GestureRouting {

// True when the event was a gesture event and was used here.
bool RouteUnclaimed(const CGUIEvent& event, CGUICompositeObject& root);

} // namespace GestureRouting
