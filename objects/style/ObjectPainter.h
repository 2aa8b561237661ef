#pragma once
// The base of the painters a screen object keeps (frame style, state looks) and of its bound
// items (backgrounds, texts, images): the object drawn, the alpha its state sets, and the test
// whether the object shows its pressed look.

#include <cstdint>

class ObjectCanvas;
class ScreenObjectCommon;

class ObjectPainter {
public:
    ObjectPainter(ScreenObjectCommon* owner, bool noPressedLook) : m_owner(owner), m_noPressedLook(noPressedLook) {}
    virtual ~ObjectPainter() = default;
    ObjectPainter(const ObjectPainter&) = delete;
    ObjectPainter& operator=(const ObjectPainter&) = delete;

    // True when something was drawn.
    virtual bool Draw(ObjectCanvas& canvas) = 0;
    // False while the owner is Disabled or the look is switched off; else the long-click or
    // double-click look in those modes, otherwise whether the owner is the kit's pressed object
    // or a keyboard edits its value.
    virtual bool IsPressedLook() const;

    // c unchanged when transparent (alpha 0), else c with this painter's alpha.
    uint32_t ApplyAlpha(uint32_t c) const;

    uint8_t GetAlpha() const { return m_alpha; }
    void SetAlpha(uint8_t alpha) { m_alpha = alpha; }
    void SetPressedLookSuppressed(bool suppressed) { m_pressedLookSuppressed = suppressed; }
    ScreenObjectCommon* GetOwner() const { return m_owner; }

private:
    ScreenObjectCommon* m_owner;
    uint8_t m_alpha = 255;
    bool m_noPressedLook;
    bool m_pressedLookSuppressed = false;
};

// A child item of a screen object, held in the pages of its common member.
class BoundItem : public ObjectPainter {
public:
    using ObjectPainter::ObjectPainter;

    // The item's page became the shown one (a blinking background joins the blink set).
    virtual void OnPageShown() {}
    virtual bool IsTransparent() const { return false; }
    virtual bool IsText() const { return false; }
    // Text items rebuild their text; true when they did.
    virtual bool RefreshText() { return false; }
    virtual void OnOwnerActivated() {}
    virtual void OnOwnerDeactivated() {}
    virtual void OnOwnerClosing() {}
    virtual void SetActive(bool active) { (void)active; }
    virtual void OnGeometryChanged() {}
};

// For one draw: the painter draws at alpha 160 when the owner's frame has no border and shows the
// pressed look; the previous alpha comes back at the end.
class PressedAlphaScope {
public:
    explicit PressedAlphaScope(ObjectPainter& painter);
    ~PressedAlphaScope();
    PressedAlphaScope(const PressedAlphaScope&) = delete;
    PressedAlphaScope& operator=(const PressedAlphaScope&) = delete;

private:
    ObjectPainter& m_painter;
    uint8_t m_previous;
};
