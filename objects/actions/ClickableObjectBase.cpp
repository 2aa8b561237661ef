/*
 * Turns touches into runs of a press action and a release action. A touch begins in OnButtonDown,
 * OnLongClick or OnDoubleClick, depending on the object's click modes; these arm the click and the
 * repeat timer and may run the press action. It ends in DoClick or OnButtonUp, which may run the
 * release action and then clear the armed state. The two end handlers share m_releasedByUp and
 * m_releasedByClick to learn that the action has already run. In between, the repeat timer runs
 * the release action of an auto-repeating object at a rising rate.
 */
#include "objects/actions/ClickableObjectBase.h"

#include "objects/style/FrameStyles.h"
#include "objects/actions/ScreenActions.h"
#include "tags/DisplayableValue.h"
#include "tags/TagValue.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/FixedPoint.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint8_t kClickableAutoRepeatBit = 0x40;
// The expiries at which the repeat timer only changes its period.
constexpr uint32_t kClickableToRepeatPeriod = 2;
constexpr uint32_t kClickableToFastPeriod = 52;

// The shift drops the fraction of a 16.16 value and rounds downwards: 98304 (1.5 pixels) gives 1,
// -32768 (-0.5 pixels) gives -1.
int32_t ClickableWholePixels(int32_t fixed) { return fixed >> 16; }

// One axis of KeepInsideParent: the position that keeps [pos, pos + size) inside [0, outer).
int32_t ClickableKeepAxis(int32_t pos, int32_t size, int32_t outer)
{
    // A size that fits is pushed fully inside: position 70, size 20, outer 80 gives 60. A larger
    // one must cover the whole outer range, so its position stays between outer - size and 0:
    // position -50, size 100, outer 80 gives -20.
    if (pos < 0) {
        if (size <= outer) {
            pos = 0;
        } else if (pos < outer - size) {
            pos = outer - size;
        }
    }
    if (outer < pos + size) {
        if (size <= outer) {
            pos = outer - size;
        } else if (pos > 0) {
            pos = 0;
        }
    }
    return pos;
}

} // namespace

ClickableObjectBase::ClickableObjectBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                         const ObjectHeader& header, DisplayableValue* tagRefHolder,
                                         const ControlDefaults& style, bool noPressedLook)
    : ScreenObjectBaseWithTagRef(parent, tagBinder, header, tagRefHolder),
      m_autoRepeat((header.touchByte & kClickableAutoRepeatBit) != 0),
      m_touchIgnored(header.typeId == kSpecialFunctionOnlyType)
{
    SetObjectRect(*this, header.Rect());
    Common().SetFramePainter(FrameStyleFactory::Create(&Common(), style, header.frameStyle, noPressedLook));
}

ClickableObjectBase::ClickableObjectBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                         const ObjectHeader& header, DisplayableValue* tagRefHolder,
                                         const TagRefMemberMaker& makeMember)
    : ScreenObjectBaseWithTagRef(parent, tagBinder, header, tagRefHolder, makeMember),
      m_autoRepeat((header.touchByte & kClickableAutoRepeatBit) != 0),
      m_touchIgnored(header.typeId == kSpecialFunctionOnlyType)
{
    SetObjectRect(*this, header.Rect());
}

ClickableObjectBase::ClickableObjectBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                                         DisplayableValue* tagRefHolder, bool autoRepeat, bool touchIgnored,
                                         const TagRefMemberMaker& makeMember)
    : ScreenObjectBaseWithTagRef(parent, tagBinder, rect, tagRefHolder, !touchIgnored, makeMember),
      m_autoRepeat(autoRepeat),
      m_touchIgnored(touchIgnored)
{
}

ClickableObjectBase::~ClickableObjectBase()
{
    // The timer list holds a pointer to the member m_repeatTimer, so the entry must go before the
    // object does.
    CGUITimer::GetInstance().RemoveAnimationCallback(&m_repeatTimer);
    // A press that never saw its release gets it now, so that a value set on press is reset.
    if (m_held && m_releaseAction && !m_releaseDisabled && m_releaseAction->RunsWhenOwnerGoes()) {
        m_releaseAction->Execute(0, 0);
    }
}

void ClickableObjectBase::Fire(int kind)
{
    if (kind != 0) {
        if (m_releaseAction && !m_releaseDisabled) {
            m_releaseAction->Execute(0, 0);
        }
    } else if (m_pressAction && !m_pressDisabled) {
        m_pressAction->Execute(0, 0);
    }
}

bool ClickableObjectBase::IsRepeating() const { return CGUITimer::GetInstance().IsAnimating(&m_repeatTimer); }

void ClickableObjectBase::ArmRepeat()
{
    if (m_autoRepeat) {
        m_repeatCount = 0;
        CGUITimer::GetInstance().AddAnimationCallback(kFirstRepeatMs, &m_repeatTimer);
    }
}

void ClickableObjectBase::EndRepeat()
{
    if (m_autoRepeat) {
        CGUITimer::GetInstance().RemoveAnimationCallback(&m_repeatTimer);
        m_repeatCount = 0;
    }
}

void ClickableObjectBase::StopRepeat() { EndRepeat(); }

void ClickableObjectBase::RestartRepeat()
{
    // Counting starts again from 0, so an object that had reached the fast period waits the full
    // first delay again.
    if (m_autoRepeat) {
        CGUITimer::GetInstance().RemoveAnimationCallback(&m_repeatTimer);
        ArmRepeat();
    }
}

bool ClickableObjectBase::CreateEntryActionOnDemand(ActionScreensAbs* screens)
{
    constexpr uint16_t kNumberKeyboard = 65010;
    constexpr uint16_t kTextKeyboard = 65011;
    if (!m_touchIgnored) {
        return false;
    }
    const DisplayableValue* holder = Common().GetTagRef();
    // A missing holder or value counts as not numeric and gets the text keyboard.
    const bool numeric = holder != nullptr && holder->GetValue() != nullptr && holder->GetValue()->IsNumeric();
    KeyboardOptions options;
    options.placement = 2;
    m_releaseAction = std::make_unique<KeyboardAction>(screens, &Common(), numeric ? kNumberKeyboard : kTextKeyboard,
                                                       options);
    // With touches accepted again, a second call returns false until SetTouchIgnored(true) is
    // called; that keeps the action just made.
    m_touchIgnored = false;
    return true;
}

void ClickableObjectBase::StartTouch()
{
    m_releasedByUp = false;
    m_releasedByClick = false;
}

void ClickableObjectBase::SetHeld(bool held, bool suppressPressedLook)
{
    m_held = held;
    Common().SetPressedLookSuppressed(suppressPressedLook);
}

void ClickableObjectBase::SetLastTouch(int32_t x, int32_t y)
{
    m_lastTouchX = x;
    m_lastTouchY = y;
}

bool ClickableObjectBase::OnButtonDown(int32_t, int32_t)
{
    ScreenObjectCommon& common = Common();
    // In the double-click and long-click modes a plain touch-down starts nothing; OnDoubleClick or
    // OnLongClick starts the touch instead.
    if (m_touchIgnored || common.IsDoubleClickMode() || common.IsLongClickMode()) {
        return false;
    }
    StartTouch();
    m_held = true;
    ArmRepeat();
    common.SetClickArmed(true);
    Fire(0);
    return true;
}

bool ClickableObjectBase::OnLongClick(int32_t x, int32_t y)
{
    ScreenObjectCommon& common = Common();
    if (!common.IsLongClickMode()) {
        return false;
    }
    StartTouch();
    common.SetLongClickActive(true);
    ArmRepeat();
    common.SetClickArmed(true);
    if (m_pressAction) {
        // The position is stored before the action runs, so that the action can already read it
        // from the object.
        SetLastTouch(x, y);
        Fire(0);
    }
    return true;
}

bool ClickableObjectBase::OnDoubleClick(int32_t x, int32_t y)
{
    ScreenObjectCommon& common = Common();
    if (common.IsLongClickMode()) {
        return false;
    }
    StartTouch();
    ArmRepeat();
    // The press action runs once for the double click, whichever step asks first.
    bool pressed = false;
    if (HasBothActions()) {
        Fire(0);
        pressed = true;
    }
    m_held = true;
    common.SetClickArmed(true);
    // Outside double-click mode the touch is reported as not handled, although the object is now
    // held and armed and, with both actions set, has run its press action.
    if (!common.IsDoubleClickMode()) {
        return false;
    }
    common.SetDoubleClickActive(true);
    if (m_pressAction && !m_autoRepeat) {
        SetLastTouch(x, y);
        if (!pressed) {
            Fire(0);
        }
    }
    return true;
}

bool ClickableObjectBase::DoClick(int32_t x, int32_t y)
{
    ScreenObjectCommon& common = Common();
    // A click counts in double-click or long-click mode after the matching handler has marked it
    // active; otherwise the state is left as it is.
    if (m_touchIgnored || (common.IsDoubleClickMode() && !common.IsDoubleClickActive()) ||
        (common.IsLongClickMode() && !common.IsLongClickActive())) {
        return false;
    }
    EndRepeat();
    // Here the held flag falls before the release action runs, whereas OnButtonUp clears it
    // afterwards.
    SetHeld(false, false);
    common.SetDoubleClickActive(false);
    common.SetLongClickActive(false);
    SetLastTouch(x, y);
    KeepInsideParent(GetParent(), GetParent() != nullptr ? GetParent()->GetParent() : nullptr, m_keepParentInView);
    const bool alreadyReleased = std::exchange(m_releasedByUp, false);
    // A plain object fires on the click alone, while an auto-repeating one must still be armed
    // from its touch-down. Repeats do not disarm it, so a hold that has already repeated once runs
    // the action once more here.
    if ((!m_autoRepeat || common.IsClickArmed()) && !alreadyReleased) {
        Fire(1);
        m_releasedByClick = true;
    }
    common.SetClickArmed(false);
    return true;
}

bool ClickableObjectBase::OnButtonUp(int32_t x, int32_t y)
{
    if (m_touchIgnored) {
        return false;
    }
    ScreenObjectCommon& common = Common();
    KeepInsideParent(GetParent(), GetParent() != nullptr ? GetParent()->GetParent() : nullptr, m_keepParentInView);
    SetLastTouch(x, y);
    if (!std::exchange(m_releasedByClick, false)) {
        bool fire = false;
        // With both actions set, the release runs wherever the finger lifts, so that what the
        // press action started is ended even after sliding off the object. With a single action,
        // the finger must lift inside the box; the right and lower edges lie outside it.
        if (HasBothActions()) {
            fire = true;
        } else if (!common.IsDoubleClickMode() || common.IsDoubleClickActive()) {
            const CGUIRect box = GetAbsRect();
            const bool inside = box.x1 <= x && x < box.x2 && box.y1 <= y && y < box.y2;
            fire = inside && common.IsClickArmed();
        }
        if (fire) {
            Fire(1);
            m_releasedByUp = true;
        }
    }
    common.SetClickArmed(false);
    if (common.IsDoubleClickMode()) {
        common.SetDoubleClickActive(false);
    }
    if (common.IsLongClickMode()) {
        common.SetLongClickActive(false);
    }
    EndRepeat();
    SetHeld(false, false);
    return true;
}

void ClickableObjectBase::OnRepeatTimer()
{
    // ArmRepeat starts the count at 0 with the first delay of 1000 ms. Expiry 1 runs the release
    // action, expiry 2 switches to 100 ms, expiries 3 to 51 run the action 49 times, expiry 52
    // switches to 10 ms, and later expiries run it again. The two switching expiries return
    // without running it.
    ++m_repeatCount;
    CGUITimer& timer = CGUITimer::GetInstance();
    if (m_repeatCount == kClickableToRepeatPeriod) {
        timer.RemoveAnimationCallback(&m_repeatTimer);
        timer.AddAnimationCallback(kRepeatMs, &m_repeatTimer);
        return;
    }
    if (m_repeatCount == kClickableToFastPeriod) {
        timer.RemoveAnimationCallback(&m_repeatTimer);
        timer.AddAnimationCallback(kFastRepeatMs, &m_repeatTimer);
        return;
    }
    Fire(1);
}

bool ClickableObjectBase::KeepInsideParent(CGUIObject* parent, CGUIObject* grandparent, bool enabled)
{
    if (!enabled || parent == nullptr || grandparent == nullptr) {
        return false;
    }
    const int32_t x = ClickableWholePixels(parent->GetRelXPos());
    const int32_t y = ClickableWholePixels(parent->GetRelYPos());
    const int32_t newX = ClickableKeepAxis(x, ClickableWholePixels(parent->GetWidth()), ClickableWholePixels(grandparent->GetWidth()));
    const int32_t newY = ClickableKeepAxis(y, ClickableWholePixels(parent->GetHeight()), ClickableWholePixels(grandparent->GetHeight()));
    // The comparison is in whole pixels, so a parent already inside keeps its fractional position
    // and is not redrawn.
    if (newX == x && newY == y) {
        return false;
    }
    parent->SetXPos(Fixed16::FromPixels(Fixed16::ClampPixels(newX)));
    parent->SetYPos(Fixed16::FromPixels(Fixed16::ClampPixels(newY)));
    parent->Invalidate();
    return true;
}

std::uint16_t ClickableObjectBase::PageCount() const
{
    // Clamping keeps a large count large: 70000 becomes 65535, where a bare cast would give 4464.
    return static_cast<std::uint16_t>(std::min<uint32_t>(Common().PageCount(), 0xFFFF));
}

std::uint16_t ClickableObjectBase::CurrentPage() const
{
    return static_cast<std::uint16_t>(std::min<uint32_t>(Common().CurrentPage(), 0xFFFF));
}
