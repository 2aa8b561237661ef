#pragma once
// What the overlap check and the blink scheduler ask of the screen manager: its kit part with
// the screens and pop-ups as children in drawing order, the pop-up stack, and the screen-object
// answers of kit objects. The screen manager implements it.

#include <cstddef>
#include <cstdint>

class CGUICompositeObject;
class CGUIObject;

namespace Rnd {

class OverlapScreensAbs {
public:
    // A kit object's answers as a screen object of the program.
    struct ScreenItem {
        uint8_t seeThrough = 0; // the screen item's see-through flag: 0 = opaque
        uint32_t typeId = 0;
    };

    virtual ~OverlapScreensAbs() = default;

    virtual CGUICompositeObject* GetKitComposite() = 0;
    virtual bool IsAnyPopupOpen() = 0;
    virtual bool IsHelpActive() = 0;
    virtual CGUIObject* GetTopPopup() = 0;
    virtual size_t GetPopupCount() = 0;
    // Bottom (0) to top.
    virtual CGUIObject* GetPopupAt(size_t index) = 0;
    // The stacked object's own see-through test.
    virtual bool IsSeeThrough(const CGUIObject& stacked) = 0;
    // False for kit objects that are no screen objects of the program.
    virtual bool GetScreenItem(const CGUIObject& object, ScreenItem& item) = 0;
    // Whether an object is under an open pop-up (through the screen manager's overlap checker).
    virtual bool IsCoveredByPopup(const CGUIObject& object) = 0;
};

} // namespace Rnd
