#pragma once
// What the screen objects ask of the screen manager (ScreenServicesAbs): the blink set with its
// phase, the draw check against the redraw area and the pop-ups, the pop-up shown and the release
// of pressed objects. Installed in the objects' slot for the manager's lifetime. GUI thread only.

#include "objects/core/ScreenServices.h"

#include <cstdint>

class PopupStack;

namespace Rnd {
class BlinkScheduler;
class OverlapChecker;
}

class ScreenManagerServices final : public ScreenServicesAbs {
public:
    ScreenManagerServices(Rnd::BlinkScheduler& blink, const Rnd::OverlapChecker& overlap, std::int32_t displayWidth,
                          std::int32_t displayHeight);
    ~ScreenManagerServices() override;
    ScreenManagerServices(const ScreenManagerServices&) = delete;
    ScreenManagerServices& operator=(const ScreenManagerServices&) = delete;

    BlinkSetAbs& GetBlinkSet() override { return m_blinkSet; }
    // True for a redraw of the whole display; false for an object under a pop-up; else whether
    // the area being redrawn is not empty.
    bool FullScreenCheck(const CGUIObject& object) override;
    // The top of the pop-up stack, once the manager has given it.
    SubscribedControl* GetCurrentPopup() override;
    void SetPopups(const PopupStack* popups) { m_popups = popups; }
    // The bit-state picture of the screen that the finger holds is released (its release action
    // runs), so that a bit it holds set does not stay set once the screen is gone.
    void ReleasePressedObjects(SubscribedControl* screen) override;
    SubscribedControl* GetTopKeyboard() override;

private:
    class BlinkSet final : public BlinkSetAbs {
    public:
        explicit BlinkSet(Rnd::BlinkScheduler& scheduler) : m_scheduler(scheduler) {}
        bool Add(CGUIObject* object) override;
        bool Remove(CGUIObject* object) override;
        void Clear() override;
        bool IsPhaseOn() const override;

    private:
        Rnd::BlinkScheduler& m_scheduler;
    };

    BlinkSet m_blinkSet;
    const Rnd::OverlapChecker& m_overlap;
    const PopupStack* m_popups = nullptr;
    std::int32_t m_width;
    std::int32_t m_height;
};
