/*
 * Scrolls a content composite by drag, kinetic movement and flick, and mirrors the position and
 * range of one scroll bar into two tags. Movement ends in WriteScrollTags, while a change of the
 * position tag comes back through the common member's Refresh and OnTagData and moves the bar. A
 * flick runs as an animation known only by its id, with -1 for none, and its finish is reported to
 * OnFlickStatus. The drag flag links the touch methods: it decides whether a click is swallowed
 * and whether a flick is accepted.
 */
#include "objects/scroll/TouchScrollView.h"

#include "objects/scroll/FlickGesture.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIScrollBar.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/FixedPoint.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kFlickEasing = 19;
constexpr uint32_t kFlickStepMs = 25;

// The flick's new content edge: at most 0, and never so far that the content's far edge comes
// inside the view; content that fits into the view stays at 0.
int32_t ClampFlickEdge(int32_t edge, int32_t viewSize, int32_t contentSize)
{
    // With a view of 300 and content of 1000 the lowest edge is -700, so 50 becomes 0 and -900
    // becomes -700. Content of 200 would give +100, which the min turns into 0, and the range
    // shrinks to that one value.
    const int32_t lowest = std::min(0, viewSize - contentSize);
    return std::clamp(edge, lowest, 0);
}

} // namespace

void TouchScrollCommon::Refresh(DataModel::DataAbs* changed)
{
    ScreenObjectCommon::Refresh(changed);
    // Null before the view has set itself and again once its destructor has run that far; changes
    // then stop at the common part.
    if (m_view != nullptr) {
        m_view->OnTagData(changed);
    }
}

TouchScrollViewBase::TouchScrollViewBase(CGUICompositeObject* parent, TagBinderAbs* owner, int32_t x, int32_t y,
                                         int32_t width, int32_t height)
    : TouchScrollObject(parent, x, y, width, height), m_common(this, owner)
{
    // Only a first value: TouchScrollView sets it to 1 in its constructor and leaves it to
    // SetTouchEnabled from then on.
    NotHitTestable = m_common.IsTouchable() ? 0 : 1;
}

bool TouchScrollViewBase::DoDraw()
{
    KitCanvas canvas;
    // The kit view draws first and its answer is dropped; the result is that of the common member.
    CGUITouchScrollView::DoDraw();
    return m_common.Draw(canvas);
}

bool TouchScrollViewBase::DoPostDraw()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

// One-shot: the common member's refresh-timer hook, then off the timer.
class TouchScrollView::RefreshCallback final : public CTimerCallback {
public:
    explicit RefreshCallback(ScreenObjectCommon& common) : m_common(common) {}
    // Keeps the timer from calling a callback that no longer exists.
    ~RefreshCallback() override { CGUITimer::GetInstance().RemoveCallback(this); }
    void DoCallback() override
    {
        // Taken off before the hook runs, so a hook that restarts the timer keeps its new
        // registration; the other order would cancel it.
        CGUITimer::GetInstance().RemoveCallback(this);
        m_common.OnRefreshTimer();
    }

private:
    ScreenObjectCommon& m_common;
};

void TouchScrollView::FlickObserver::callback(int32_t status, CGUIAnimation* animation)
{
    m_view.OnFlickStatus(status, animation);
}

void TouchScrollView::GestureReceiver::Activate(CGUIObject*)
{
    // The view can hold the focus only between here and Deactivate, which clears the attribute
    // again.
    m_view.SetFocussable(true);
    m_view.RequestFocus();
}

void TouchScrollView::GestureReceiver::Deactivate() { m_view.SetFocussable(false); }

CGUIObject* TouchScrollView::GestureReceiver::GetTarget() const { return &m_view; }

TouchScrollView::TouchScrollView(CGUICompositeObject* parent, TagBinderAbs* owner, const CGUIRect& rect,
                                 bool flickEnabled, bool vertical, uint32_t rangeTagId, uint32_t positionTagId)
    : TouchScrollViewBase(parent, owner, rect.GetX1(), rect.GetY1(), rect.GetX2() - rect.GetX1(),
                          rect.GetY2() - rect.GetY1()),
      m_gestures(*this), m_flickObserver(*this), m_vertical(vertical), m_flickEnabled(flickEnabled)
{
    NotHitTestable = 1;
    // Set before the tags are bound below, because Refresh passes nothing on while the view is
    // unknown.
    Common().SetView(this);
    TouchGestureRegistry::Instance().Add(&m_gestures);
    m_rangeTag = TagRegistry::Instance().Find(rangeTagId);
    m_positionTag = TagRegistry::Instance().Find(positionTagId);
    // Exists only when both tags were found; without it the refresh timer methods do nothing.
    if (m_rangeTag != nullptr && m_positionTag != nullptr) {
        m_refreshCallback = std::make_unique<RefreshCallback>(Common());
    }
    Common().BindTag(m_positionTag);
    Common().BindTag(m_rangeTag);
}

// Takes the view out of everything that could still call it. Tags are unbound and the back pointer
// is cleared first, then the timer callback goes while the common member it refers to still
// exists, and a running flick is stopped before its observer disappears.
TouchScrollView::~TouchScrollView()
{
    Common().UnbindTag(m_positionTag);
    Common().UnbindTag(m_rangeTag);
    Common().SetView(nullptr);
    m_refreshCallback.reset();
    StopFlick();
    CGUIAnimationHandler::GetInstance().RemoveObserver(&m_flickObserver);
    TouchGestureRegistry::Instance().Remove(&m_gestures);
}

void TouchScrollView::SetTouchEnabled(bool enabled)
{
    m_touchEnabled = enabled;
    NotHitTestable = enabled ? 0 : 1;
}

CGUIScrollBar* TouchScrollView::DirectionBar() const
{
    return m_vertical ? GetVerticalScrollBar() : GetHorizontalScrollBar();
}

// Needs both tags: with only one of them neither is written. A bar from 0 to 700 standing at 150
// writes position 150 and range 700.
void TouchScrollView::WriteScrollTags()
{
    if (m_rangeTag == nullptr || m_positionTag == nullptr) {
        return;
    }
    const CGUIScrollBar* bar = DirectionBar();
    if (bar == nullptr) {
        return;
    }
    // Subtracted in 64 bits, since the distance between two 32-bit values can exceed 32 bits.
    m_positionTag->SetFromInt64(int64_t{bar->GetValue()} - bar->GetMinimum());
    m_rangeTag->SetFromInt64(int64_t{bar->GetMaximum()} - bar->GetMinimum());
}

// Moves the bar of the scroll direction to the tag's value. A tag of 4294967301, which is 2^32 +
// 5, sets the bar to 5.
void TouchScrollView::ApplyPositionTag()
{
    CGUIScrollBar* bar = DirectionBar();
    if (m_positionTag == nullptr || bar == nullptr) {
        return;
    }
    // The low 32 bits, as the bar's range holds them.
    bar->SetValue(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(m_positionTag->AsInt64()))));
    bar->UpdateSlider();
    bar->Invalidate();
}

void TouchScrollView::OnTagData(DataModel::DataAbs* changed)
{
    // The range tag is bound too, but its changes end here: the view writes that tag and takes
    // nothing from it.
    if (m_positionTag != nullptr && m_positionTag->GetData() == changed) {
        ApplyPositionTag();
    }
}

bool TouchScrollView::IsRefreshTimerRunning() const
{
    return m_refreshCallback != nullptr && CGUITimer::GetInstance().IsRegistered(m_refreshCallback.get());
}

void TouchScrollView::StopRefreshTimer()
{
    if (m_refreshCallback != nullptr) {
        CGUITimer::GetInstance().RemoveCallback(m_refreshCallback.get());
    }
}

void TouchScrollView::RestartRefreshTimer()
{
    if (m_refreshCallback == nullptr) {
        return;
    }
    // Removed first, so the callback is registered once and its period starts anew.
    CGUITimer::GetInstance().RemoveCallback(m_refreshCallback.get());
    CGUITimer::GetInstance().AddCallback(kRefreshPeriodMs, m_refreshCallback.get());
}

void TouchScrollView::ResetDrag()
{
    m_dragDistance = 0;
    m_dragged = false;
}

bool TouchScrollView::DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY)
{
    if (!m_touchEnabled) {
        return false;
    }
    // Only the vertical movement counts, also in a view that scrolls horizontally.
    m_dragDistance += std::abs(dy);
    // The distance adds up movement both ways, so 4 down and 4 back up count as 8. Reaching the
    // threshold exactly is not yet a drag.
    if (m_dragDistance > kDragThreshold) {
        m_dragged = true;
    }
    m_lastDragTime = CGUITimer::GetInstance().GetTime();
    // The kit moves the content first; tags written before that would hold the previous position.
    const bool handled = CGUITouchScrollView::DoDrag(dx, dy, absX, absY);
    WriteScrollTags();
    return handled;
}

// A click that ends a drag is swallowed: it finishes the drag and counts as handled whatever the
// kit answers. Any other click is passed to the parent, and is unhandled when there is none.
bool TouchScrollView::DoClick(int32_t x, int32_t y)
{
    if (m_dragged) {
        OnDragFinished();
        ResetDrag();
        CGUITouchScrollView::DoClick(x, y);
        return true;
    }
    CGUICompositeObject* parent = GetParent();
    return parent != nullptr && parent->DoClick(x, y);
}

bool TouchScrollView::OnButtonDown(int32_t x, int32_t y)
{
    m_dragged = false;
    // A new press ends a running flick before the kit handles it, so the animation and the finger
    // do not both move the content.
    StopFlick();
    return CGUITouchScrollView::OnButtonDown(x, y);
}

bool TouchScrollView::DoDragEnd(int32_t absX, int32_t absY)
{
    // Called before the reset, so it still finds the drag flag and distance of this drag.
    OnDragFinished();
    ResetDrag();
    return CGUITouchScrollView::DoDragEnd(absX, absY);
}

void TouchScrollView::KineticStep()
{
    CGUITouchScrollView::KineticStep();
    WriteScrollTags();
}

bool TouchScrollView::OnPaint()
{
    // Puts the starting position and range into the tags once; later writes follow movement of the
    // content.
    if (m_firstPaintPending) {
        WriteScrollTags();
        m_firstPaintPending = false;
    }
    return false;
}

bool TouchScrollView::DoUserEvent(const CGUIEvent& event)
{
    const CGUIGestureRecord* record = FinishedFlick(event);
    if (record == nullptr) {
        return false;
    }
    // The record holds pixels, the flick works in 16.16; the record's count serves as the
    // direction and its value as the speed.
    return OnFlick(Fixed16::FromPixels(record->x), Fixed16::FromPixels(record->y), record->count,
                   Fixed16::FromPixels(record->value));
}

// Does nothing without a flick. The animation is looked up by id because a finished one deletes
// itself, and a kept pointer would then dangle.
void TouchScrollView::StopFlick()
{
    if (m_flickAnimation == -1) {
        return;
    }
    if (CGUIAnimation* animation = CGUIAnimationHandler::GetInstance().GetAnimation(m_flickAnimation)) {
        // Detached before stopping, so the stop is not reported to OnFlickStatus while the
        // animation is being deleted.
        animation->RemoveObserver(&m_flickObserver);
        animation->StopAnimation();
        delete animation;
    }
    m_flickAnimation = -1;
}

// Animates the content by a third of the speed. A speed of 900 pixels gives a distance of 300 and
// a duration of 600; the duration stays the same when the target is clamped. Refused unless flicks
// are enabled and the current press has become a drag.
bool TouchScrollView::OnFlick(int32_t, int32_t, int32_t direction, int32_t speed)
{
    CGUICompositeObject* content = GetContainer();
    if (!m_flickEnabled || !m_dragged || content == nullptr) {
        return false;
    }
    const int32_t cx = content->GetRelXPos();
    const int32_t cy = content->GetRelYPos();
    const int32_t distance = speed / 3;
    const uint32_t duration = static_cast<uint32_t>(2 * Fixed16::ToPixels(std::abs(speed / 3)));
    int32_t x = cx;
    int32_t y = cy;
    if (TargetDirection == TARGET_VERTICAL) {
        if (direction != 1 && direction != 3) {
            return false;
        }
        // Direction 3 raises the edge and 1 lowers it. From -100 with distance 300, direction 1
        // aims at -400, but a view of 480 over content of 800 stops it at -320.
        y = ClampFlickEdge(direction == 3 ? cy + distance : cy - distance, Height, GetContentHeight());
    } else if (TargetDirection == TARGET_HORIZONTAL) {
        if (direction != 2 && direction != 4) {
            return false;
        }
        x = ClampFlickEdge(direction == 2 ? cx + distance : cx - distance, Width, GetContentWidth());
    } else {
        return false;
    }
    // Done only after the direction was accepted, so a flick across the scroll axis leaves a
    // running one alone.
    StopFlick();
    auto* move = new CGUIAnimationMove(content, kFlickEasing, kFlickEasing, cx, cy, x, y, duration, true, kFlickStepMs);
    move->SetDeleteAfterFinish(true);
    move->AddObserver(&m_flickObserver);
    // Stored before the start, so that a finish reported at once is already recognised by its id.
    m_flickAnimation = move->GetID();
    move->StartAnimation();
    return true;
}

void TouchScrollView::OnFlickStatus(int32_t status, CGUIAnimation* animation)
{
    // Other animations and other states are ignored; only the end of the flick started last
    // counts.
    if (status != ANIMATION_FINISHED || animation == nullptr || animation->GetID() != m_flickAnimation) {
        return;
    }
    // Cleared first, as the finished animation deletes itself and its id must not be used by a
    // later StopFlick.
    m_flickAnimation = -1;
    // The animation moved the content itself: the bars and the tags follow.
    SyncBarsFromContent();
    WriteScrollTags();
}
