#pragma once
// Where the touch indicators appear: the screen manager's loading animations of kinds 1 (touch
// locked), 2 (touch disabled), 3 and 4 (touch defects), in a 60 x 60 rectangle. A screen manager
// that shows them implements this beside ScreenManagerAbs. Every call may come from any thread
// (the device's event thread, the indicator mover) and only hands the change to the GUI thread;
// an indicator the project lacks is skipped there.

#include <cstdint>

namespace KTN::Touch {

class IndicatorViewAbs {
public:
    virtual ~IndicatorViewAbs() = default;

    // showFlag: 1 for the locked and disabled indicators, 0 for the defect indicators.
    virtual void ShowIndicator(int kind, bool showFlag) = 0;
    virtual void HideIndicator(int kind) = 0;
    // To (x, y) in 16.16 screen coordinates.
    virtual void MoveIndicator(int kind, int32_t x, int32_t y) = 0;
    // Shows page `page` of the indicator; one with fewer pages loads its content from the
    // project first.
    virtual void ShowIndicatorPage(int kind, int page) = 0;
    // Cancels every press: the kit's pressed object (without notifications) and the pressed
    // objects of the current screen.
    virtual void ReleasePressedObjects() = 0;
    // Puts the overlay object in front again after a screen change.
    virtual void RefreshOverlay() = 0;
    // Gives the kit's input back to the screen manager's composite.
    virtual void RetargetInput() = 0;
};

} // namespace KTN::Touch
