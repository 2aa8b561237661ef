/*
 * Turns drags into content movement, lets that movement run on after release and settles the
 * content on a resting place. DoDrag places the content and leaves the last step in KineticSpeed;
 * a release goes through StartKineticOrSnap, which either registers the kinetic timer or calls
 * Snap. KineticStep then runs from CGUITimer until the speed or the room is used up, and may end
 * in Snap too. Scroll offsets are the negated position of the content, which is why animations run
 * to -x, -y. A snap animation is remembered by its id, and a press ends both kinds of movement.
 */
#include "platform/kit/CGUITouchScrollView.h"

#include "platform/kit/CGUIAnimation.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/FixedPoint.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr uint32_t kKineticPeriodMs = 25;
constexpr uint32_t kSnapDurationMs = 300;
constexpr int32_t kMinimumSpeed = 0x8000; // half a pixel per step
} // namespace

// Passes the timer call on to the view. The view owns it, so the reference lasts as long as the
// timer does.
class CGUITouchScrollView::KineticTimer : public CTimerCallback {
public:
    explicit KineticTimer(CGUITouchScrollView& view) : m_view(view) {}
    void DoCallback() override { m_view.KineticStep(); }

private:
    CGUITouchScrollView& m_view;
};

CGUITouchScrollView::CGUITouchScrollView(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId)
    : CGUIScrollView(parent, rect, objectId) {
    Init();
}

CGUITouchScrollView::CGUITouchScrollView(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width,
                                         int32_t height, uint32_t objectId)
    : CGUIScrollView(parent, x, y, width, height, objectId) {
    Init();
}

void CGUITouchScrollView::Init() { m_kinetic = std::make_unique<KineticTimer>(*this); }

CGUITouchScrollView::~CGUITouchScrollView() {
    StopSnapAnimation();
    m_kinetic.reset(); // leaves the timer list
}

// Picks the one axis that kinetic movement uses. Vertical wins when both are enabled and can
// scroll; horizontal is taken when only it can; when neither can, the vertical flag decides.
bool CGUITouchScrollView::KineticVertical() const {
    if (KineticScrollingY && CanScrollVertically()) {
        return true;
    }
    return !(KineticScrollingX && CanScrollHorizontally()) && KineticScrollingY;
}

bool CGUITouchScrollView::IsKineticScrollingRunning() const {
    return CGUITimer::GetInstance().IsRegistered(m_kinetic.get());
}

void CGUITouchScrollView::StopKineticScrolling() { CGUITimer::GetInstance().RemoveCallback(m_kinetic.get()); }

void CGUITouchScrollView::StopSnapAnimation() {
    if (m_snapAnimation != -1) {
        // Looked up by id because a finished animation deletes itself, which would leave a stored
        // pointer dangling.
        if (CGUIAnimation* animation = CGUIAnimationHandler::GetInstance().GetAnimation(m_snapAnimation)) {
            animation->StopAnimation();
            delete animation;
        }
        m_snapAnimation = -1;
    }
}

int32_t CGUITouchScrollView::ClampOrBounce(int32_t offset, int32_t delta, int32_t maximum) const {
    int32_t next = offset + delta;
    if (next < 0 || next > maximum) {
        if (BounceBackFactor <= 0) {
            return std::clamp(next, 0, maximum);
        }
        // Beyond the edge the content follows the finger only by the factor.
        const int32_t inside = std::clamp(offset, 0, maximum);
        // Measured from the nearest inside offset, so damping applies to the whole overshoot. At
        // offset 0 with factor 0x8000 a step of -10 pixels gives -5; another gives beyond = -15
        // and so -7.5, at most half the longer view side.
        const int32_t beyond = offset + delta - inside;
        const int32_t limit = std::max(Width, Height) / 2;
        next = inside + std::clamp(Fixed16::Mul(beyond, BounceBackFactor), -limit, limit);
    }
    return next;
}

bool CGUITouchScrollView::OnButtonDown(int32_t, int32_t) {
    StopKineticScrolling();
    StopSnapAnimation();
    // Without this a press and release with no drag between could go on with the speed of the
    // movement just stopped.
    KineticSpeed = 0;
    return true;
}

bool CGUITouchScrollView::DoDrag(int32_t dx, int32_t dy, int32_t, int32_t) {
    int32_t x = GetScrollPosX();
    int32_t y = GetScrollPosY();
    const int32_t beforeX = x;
    const int32_t beforeY = y;
    if (CanScrollHorizontally()) {
        x = ClampOrBounce(x, -dx, GetMaxScrollX());
    }
    if (CanScrollVertically()) {
        y = ClampOrBounce(y, -dy, GetMaxScrollY());
    }
    // Taken from the offsets after clamping, so a drag held at an edge without bounce leaves speed
    // 0 and starts no kinetic movement.
    KineticSpeed = KineticVertical() ? y - beforeY : x - beforeX;
    PlaceContent(x, y);
    return true;
}

bool CGUITouchScrollView::DoDragEnd(int32_t, int32_t) {
    StartKineticOrSnap();
    return true;
}

bool CGUITouchScrollView::OnButtonUp(int32_t, int32_t) {
    StartKineticOrSnap();
    return true;
}

bool CGUITouchScrollView::DoClick(int32_t, int32_t) {
    if (TargetDirection != TARGET_NONE) {
        Snap();
    }
    return true;
}

void CGUITouchScrollView::StartKineticOrSnap() {
    // Both DoDragEnd and OnButtonUp lead here; a movement already started by one is left to run by
    // the other.
    if (IsKineticScrollingRunning()) {
        return;
    }
    const bool outside = GetScrollPosX() < 0 || GetScrollPosX() > GetMaxScrollX() || GetScrollPosY() < 0 ||
                         GetScrollPosY() > GetMaxScrollY();
    const bool kinetic = (KineticScrollingY && CanScrollVertically()) || (KineticScrollingX && CanScrollHorizontally());
    if (!outside && kinetic && std::abs(KineticSpeed) >= kMinimumSpeed) {
        CGUITimer::GetInstance().AddCallback(kKineticPeriodMs, m_kinetic.get());
        return;
    }
    Snap();
}

void CGUITouchScrollView::KineticStep() {
    const bool vertical = KineticVertical();
    const int32_t maximum = vertical ? GetMaxScrollY() : GetMaxScrollX();
    int32_t offset = (vertical ? GetScrollPosY() : GetScrollPosX()) + KineticSpeed;
    bool stop = false;
    if (offset <= 0 || offset >= maximum) {
        offset = std::clamp(offset, 0, maximum);
        stop = true;
    }
    if (vertical) {
        PlaceContent(GetScrollPosX(), offset);
    } else {
        PlaceContent(offset, GetScrollPosY());
    }
    // Friction: 5 % of the speed and a constant part from the inertia setting.
    const int32_t friction = Fixed16::Mul(std::abs(KineticSpeed), 0x0CCC) + std::max(0, Inertia) / 10;
    // Bounded at 0 so that friction cannot turn the direction round.
    KineticSpeed = KineticSpeed > 0 ? std::max(0, KineticSpeed - friction) : std::min(0, KineticSpeed + friction);
    if (stop || std::abs(KineticSpeed) < kMinimumSpeed) {
        KineticSpeed = 0;
        // Allowed inside the timer's own call, as CGUITimer::Process does not touch the entry
        // afterwards.
        StopKineticScrolling();
        if (SnapAfterKinetic) {
            Snap();
        }
    }
}

CGUIObject* CGUITouchScrollView::FindClosestChildToTarget() const {
    const CGUICompositeObject* content = GetContainer();
    if (content == nullptr || TargetDirection == TARGET_NONE) {
        return nullptr;
    }
    CGUIObject* best = nullptr;
    int64_t bestDistance = INT64_MAX;
    for (CGUIObject* child : content->GetChildren()) {
        if (child->Invisible) {
            continue;
        }
        // Centre in view coordinates: a child at 100 with height 40 and a scroll offset of 50 has
        // it at 70.
        const int32_t centre = TargetDirection == TARGET_VERTICAL
                                   ? child->GetRelYPos() + child->GetHeight() / 2 - GetScrollPosY()
                                   : child->GetRelXPos() + child->GetWidth() / 2 - GetScrollPosX();
        const int64_t distance = std::abs(static_cast<int64_t>(centre) - TargetPosition);
        // Strict, so the first of equally distant children wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = child;
        }
    }
    return best;
}

void CGUITouchScrollView::Snap() {
    CGUIObject* child = FindClosestChildToTarget();
    if (child != nullptr) {
        ScrollToObject(child, true);
        return;
    }
    // No target: only spring back inside the content.
    const int32_t x = std::clamp(GetScrollPosX(), 0, GetMaxScrollX());
    const int32_t y = std::clamp(GetScrollPosY(), 0, GetMaxScrollY());
    if (x != GetScrollPosX() || y != GetScrollPosY()) {
        CGUIObject* content = GetContainer();
        StopSnapAnimation();
        auto* move = new CGUIAnimationMove(content, 19, 19, content->GetRelXPos(), content->GetRelYPos(), -x, -y,
                                           kSnapDurationMs, true, 25);
        move->SetDeleteAfterFinish(true);
        m_snapAnimation = move->GetID();
        move->StartAnimation();
    }
}

void CGUITouchScrollView::ScrollToObject(CGUIObject* object, bool animated) {
    CGUICompositeObject* content = GetContainer();
    if (object == nullptr || content == nullptr || !object->IsDescendantOf(content)) {
        return;
    }
    // In 64 bits: an object far down a content at the limit of 16.16 would overflow the sums.
    const int64_t relX = int64_t{object->GetAbsXPos()} - content->GetAbsXPos();
    const int64_t relY = int64_t{object->GetAbsYPos()} - content->GetAbsYPos();
    int64_t wantedX = relX;
    int64_t wantedY = relY;
    if (TargetDirection == TARGET_VERTICAL) {
        wantedX = GetScrollPosX();
        // A centre at 320 with target 80 wants offset 240; if the maximum is 200 the clamp below
        // keeps 200 and the centre ends at 120.
        wantedY = relY + object->GetHeight() / 2 - TargetPosition;
    } else if (TargetDirection == TARGET_HORIZONTAL) {
        wantedY = GetScrollPosY();
        wantedX = relX + object->GetWidth() / 2 - TargetPosition;
    }
    const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(wantedX, 0, GetMaxScrollX()));
    const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(wantedY, 0, GetMaxScrollY()));
    // An older snap would otherwise keep moving the content to its own goal.
    StopSnapAnimation();
    if (!animated) {
        ScrollTo(x, y);
        return;
    }
    auto* move = new CGUIAnimationMove(content, 19, 19, content->GetRelXPos(), content->GetRelYPos(), -x, -y,
                                       kSnapDurationMs, true, 25);
    move->SetDeleteAfterFinish(true);
    m_snapAnimation = move->GetID();
    move->StartAnimation();
}
