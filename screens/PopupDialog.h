#pragma once
// A pop-up dialog: a modal pop-up screen opened by an object (to enter a value or confirm an
// action) over the current screen. It keeps the object that asked for it with that object's
// value, the requester's rectangle as the anchor it is placed beside and leaves unshaded, the
// value range and the dialog parameter of the request. GUI thread only.

#include "objects/popups/SubscribedComposite35.h"

#include <cstdint>

class DisplayableValue;

class PopupDialog final : public SubscribedComposite35 {
public:
    PopupDialog(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect, std::uint16_t id,
                PopupPositionMap& positions, ConfigAbs* config);

    bool IsDialog() const override { return true; }
    // Takes the screen's tags and the focus while open; gives both back when closed.
    void PrepareShow() override;
    void ReleaseFocus() override;

    // The requester (may be null) and its absolute rectangle (empty without one).
    void SetRequester(CGUIObject* requester, DisplayableValue* value);
    CGUIObject* GetRequester() const { return m_requester; }
    DisplayableValue* GetRequesterValue() const { return m_value; }
    // Whether the shade leaves the anchor clear.
    void SetModalArea(bool on) { m_modalArea = on; }
    bool HasModalArea() const { return m_modalArea; }
    // fixed: not draggable; explicitPlacement: placed by the alignment code, not remembered.
    void SetEditState(std::uint8_t fixed, std::uint8_t explicitPlacement, std::uint8_t placement);
    void SetValueRange(std::uint16_t low, std::uint16_t high);
    std::uint16_t GetRangeLow() const { return m_rangeLow; }
    std::uint16_t GetRangeHigh() const { return m_rangeHigh; }
    void SetDialogParameter(std::uint16_t parameter) { m_parameter = parameter; }
    std::uint16_t GetDialogParameter() const { return m_parameter; }

private:
    CGUIObject* m_requester = nullptr;
    DisplayableValue* m_value = nullptr;
    bool m_modalArea = false;
    std::uint16_t m_rangeLow = 0;
    std::uint16_t m_rangeHigh = 0;
    std::uint16_t m_parameter = 0;
};
