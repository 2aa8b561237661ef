#pragma once
// A scroll view operated by the finger: a drag moves the content (beyond the edges only by the
// bounce-back factor of the movement, springing back on release); on release the content goes on
// with the last drag step's speed on the kinetic axes, slowing down by 5 % per 25 ms step plus
// Inertia / 10 pixels, and stops at the edges. Without kinetic movement, or when it ends, the
// view snaps: with a target direction (1 horizontal, 2 vertical) the child whose centre lies
// closest to TargetPosition (view coordinates) is scrolled so that its centre is there.
// A press stops any movement; a click with a target direction snaps.

#include "platform/kit/CGUIAnimatable.h"
#include "platform/kit/CGUIScrollView.h"

#include <cstdint>
#include <memory>

class CGUITouchScrollView : public CGUIScrollView {
public:
    enum TargetDirection : int32_t { TARGET_NONE = 0, TARGET_HORIZONTAL = 1, TARGET_VERTICAL = 2 };

    CGUITouchScrollView(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId = 0);
    CGUITouchScrollView(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t objectId = 0);
    ~CGUITouchScrollView() override;

    void SetKineticScrolling(bool horizontal, bool vertical) {
        KineticScrollingX = horizontal;
        KineticScrollingY = vertical;
    }
    // Step of the kinetic movement; derived views add to it.
    virtual void KineticStep();
    bool IsKineticScrollingRunning() const;
    void StopKineticScrolling();

    // The content child closest to the target position (null without a target or children).
    CGUIObject* FindClosestChildToTarget() const;
    // Scrolls the object into place (centre on the target position on the target axis, else its
    // top-left to the view's origin), animated over 300 ms or at once.
    void ScrollToObject(CGUIObject* object, bool animated);
    // Starts kinetic movement or snaps, as after a release.
    void StartKineticOrSnap();

    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;
    bool DoDragEnd(int32_t absX, int32_t absY) override;
    bool OnButtonUp(int32_t x, int32_t y) override;

    bool KineticScrollingX = false;
    bool KineticScrollingY = false;
    int32_t BounceBackFactor = 0;  // 16.16; 0 = no movement beyond the edges
    int32_t Inertia = 0x10000;     // 16.16
    int32_t KineticSpeed = 0;      // 16.16 pixels per step along the kinetic axis (signed)
    int32_t TargetDirection = TARGET_NONE;
    int32_t TargetPosition = 0;    // 16.16, view coordinates
    bool ScrollToDirectChildrenOnly = true;
    // Kinetic movement ends with a snap to the target (cleared: it just stops).
    bool SnapAfterKinetic = true;

private:
    class KineticTimer;
    void Init();
    bool KineticVertical() const;
    void Snap();
    void StopSnapAnimation();
    int32_t ClampOrBounce(int32_t offset, int32_t delta, int32_t maximum) const;

    std::unique_ptr<KineticTimer> m_kinetic;
    int32_t m_snapAnimation = -1;
};
