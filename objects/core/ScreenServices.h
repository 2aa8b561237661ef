#pragma once
// What the screen objects ask of the screen manager: its set of blinking objects with the blink
// phase, the draw check, the pop-up shown now, the release of pressed objects and the remembered
// list positions. The screen manager installs itself in the slot; until then (and in tests that
// do not install one) the do-nothing services answer: nothing blinks, everything is drawn, no
// pop-up is open.

#include "objects/core/ListPositions.h"
#include "platform/os/Replaceable.h"

class CGUIObject;
class SubscribedControl;

class BlinkSetAbs {
public:
    virtual ~BlinkSetAbs() = default;
    // Whether the object was newly inserted.
    virtual bool Add(CGUIObject* object) = 0;
    // Whether the object was in the set.
    virtual bool Remove(CGUIObject* object) = 0;
    virtual void Clear() = 0;
    // The phase flag that flips every 500 ms; blinking parts are left out while it is set.
    virtual bool IsPhaseOn() const = 0;
};

class ScreenServicesAbs {
public:
    virtual ~ScreenServicesAbs() = default;
    virtual BlinkSetAbs& GetBlinkSet() = 0;
    // Whether the object is to be drawn in the current paint pass.
    virtual bool FullScreenCheck(const CGUIObject& object) = 0;
    // The pop-up screen shown now, or null.
    virtual SubscribedControl* GetCurrentPopup() = 0;
    // Cancels the press of every pressed object of the screen.
    virtual void ReleasePressedObjects(SubscribedControl* screen) = 0;
    // The remembered positions of the lists, shared by all screens of the manager.
    virtual ListPositions& GetListPositions() { return m_listPositions; }
    // The keyboard screen open on top of the pop-ups, or null.
    virtual SubscribedControl* GetTopKeyboard() { return nullptr; }
    // Set for the length of a screen change asked to keep what the lists of the screens it lets
    // go share (a parameter list then leaves its model entry's rows and users as they are).
    bool IsScreenChangeKeep() const { return m_screenChangeKeep; }
    void SetScreenChangeKeep(bool keep) { m_screenChangeKeep = keep; }

private:
    ListPositions m_listPositions;
    bool m_screenChangeKeep = false;
};

class BlinkSetNull final : public BlinkSetAbs {
public:
    bool Add(CGUIObject*) override { return false; }
    bool Remove(CGUIObject*) override { return false; }
    void Clear() override {}
    bool IsPhaseOn() const override { return false; }
};

class ScreenServicesNull final : public ScreenServicesAbs {
public:
    BlinkSetAbs& GetBlinkSet() override { return m_blink; }
    bool FullScreenCheck(const CGUIObject&) override { return true; }
    SubscribedControl* GetCurrentPopup() override { return nullptr; }
    void ReleasePressedObjects(SubscribedControl*) override {}

private:
    BlinkSetNull m_blink;
};

using ScreenServicesSlot = Os::Replaceable<ScreenServicesAbs, ScreenServicesNull>;
