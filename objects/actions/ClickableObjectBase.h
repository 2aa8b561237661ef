#pragma once
// The base of every screen object that reacts to touch with actions: it turns the kit's touch
// handlers into the press action (touch-down, long and double click) and the release action
// (touch completed, and repeatedly while an auto-repeating object is held), and keeps the held
// state that draws the pressed look. GUI thread only.
//
// The kit delivers exactly one of DoClick and OnButtonUp per touch (platform/kit/README.md);
// the handlers still run each action at most once per touch for whichever order a kit uses, so
// that a non-repeating object's release action never runs twice for one touch.

#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ActionScreens.h"
#include "objects/core/ObjectAction.h"
#include "objects/core/ScreenObjectBases.h"
#include "platform/kit/CGUIAnimatable.h"

#include <cstdint>
#include <memory>

struct ControlDefaults;

class ClickableObjectBase : public ScreenObjectBaseWithTagRef, public SF::ScreenObject {
public:
    static constexpr uint16_t kSpecialFunctionOnlyType = 1004;
    static constexpr uint32_t kFirstRepeatMs = 1000;
    static constexpr uint32_t kRepeatMs = 100;
    static constexpr uint32_t kFastRepeatMs = 10;

    // Touch mode, auto-repeat (bit 6 of the touch byte) and box from the header; the frame painter
    // of the header's frame style becomes the common member's frame style.
    ClickableObjectBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                        DisplayableValue* tagRefHolder, const ControlDefaults& style, bool noPressedLook);
    // Without a header: no frame painter; the common member from the maker when one is given.
    ClickableObjectBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                        DisplayableValue* tagRefHolder, bool autoRepeat, bool touchIgnored,
                        const TagRefMemberMaker& makeMember = {});
    // Touch mode, auto-repeat and box from the header, the common member from the maker; the frame
    // painter is left to the creator (pictures).
    ClickableObjectBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                        DisplayableValue* tagRefHolder, const TagRefMemberMaker& makeMember);
    ~ClickableObjectBase() override;

    // Kind 0 runs the press action, any other kind the release action, unless missing or disabled.
    void Fire(int kind);

    void SetPressAction(std::unique_ptr<ObjectAction> action) { m_pressAction = std::move(action); }
    void SetReleaseAction(std::unique_ptr<ObjectAction> action) { m_releaseAction = std::move(action); }
    ObjectAction* GetPressAction() const { return m_pressAction.get(); }
    ObjectAction* GetReleaseAction() const { return m_releaseAction.get(); }
    void SetPressDisabled(bool disabled) { m_pressDisabled = disabled; }
    void SetReleaseDisabled(bool disabled) { m_releaseDisabled = disabled; }
    void SetKeepParentInView(bool keep) { m_keepParentInView = keep; }
    void SetTouchIgnored(bool ignored) { m_touchIgnored = ignored; }

    bool IsHeld() const { return m_held; }
    bool IsAutoRepeat() const { return m_autoRepeat; }
    bool IsTouchIgnored() const { return m_touchIgnored; }
    bool IsKeepParentInView() const { return m_keepParentInView; }
    uint32_t GetRepeatCount() const { return m_repeatCount; }
    bool IsRepeating() const;
    // Where the last handled touch was (16.16, absolute).
    int32_t GetLastTouchX() const { return m_lastTouchX; }
    int32_t GetLastTouchY() const { return m_lastTouchY; }

    // For an object operated by special function only: a keyboard action on the object's own value
    // becomes the release action (keyboard 65010 for a number, 65011 for a text, placement 2) and
    // the object takes touches; false (nothing done) for other objects. The special functions that
    // operate such an object ignore its touches again afterwards (SetTouchIgnored).
    bool CreateEntryActionOnDemand(ActionScreensAbs* screens);

    void StopRepeat();
    // Starts the repeat delay of an auto-repeating object anew.
    void RestartRepeat();
    void SetHeld(bool held, bool suppressPressedLook);
    // Moves the parent back inside the grandparent; whether it moved.
    static bool KeepInsideParent(CGUIObject* parent, CGUIObject* grandparent, bool enabled);

    // Kit handlers.
    bool DoClick(int32_t x, int32_t y) override;
    bool OnLongClick(int32_t x, int32_t y) override;
    bool OnDoubleClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    // The repeat timer's expiry.
    void OnRepeatTimer();

    // SF::ScreenObject: the object as the special functions see their caller.
    DisplayableValue* GetValueBinding() override { return Common().GetTagRef(); }
    std::uint16_t PageCount() const override;
    std::uint16_t CurrentPage() const override;
    void ShowPage(std::uint16_t page) override { Common().ShowPage(page); }

private:
    // The repeat timer as a client of the kit's timer list.
    class RepeatTimer final : public CGUIAnimatable {
    public:
        explicit RepeatTimer(ClickableObjectBase& owner) : m_owner(owner) {}
        void DoAnimate() override { m_owner.OnRepeatTimer(); }

    private:
        ClickableObjectBase& m_owner;
    };

    void ArmRepeat();
    void StartTouch();
    void EndRepeat();
    bool HasBothActions() const { return m_pressAction && m_releaseAction; }
    void SetLastTouch(int32_t x, int32_t y);

    std::unique_ptr<ObjectAction> m_pressAction;
    std::unique_ptr<ObjectAction> m_releaseAction;
    RepeatTimer m_repeatTimer{*this};
    int32_t m_lastTouchX = 0;
    int32_t m_lastTouchY = 0;
    uint32_t m_repeatCount = 0;
    bool m_autoRepeat;
    bool m_keepParentInView = false;
    bool m_held = false;
    bool m_touchIgnored;
    bool m_releaseDisabled = false;
    bool m_pressDisabled = false;
    // The release action ran from OnButtonUp (or DoClick) in this touch; the other handler of the
    // same touch then leaves it alone. A new press clears both.
    bool m_releasedByUp = false;
    bool m_releasedByClick = false;
};
