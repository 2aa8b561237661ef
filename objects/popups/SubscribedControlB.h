#pragma once
// The base of screens that open over another screen (the modal pop-up screen and the keyboard
// screens): placement beside the opener's area or by an alignment code, remembered positions,
// the focus taken while open and given back at the end, and the shade around it.

#include "objects/containers/SubscribedControl.h"
#include "objects/popups/PopupPositionStore.h"

#include <memory>

class SubscribedControlB : public SubscribedControl {
public:
    SubscribedControlB(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect, uint16_t id,
                       uint16_t kind);

    bool IsDraggable() const override { return m_draggable; }
    void OnActivating() override;
    void NotifyClosing() override;

    bool GetAnchorPlacement() const { return m_anchorPlacement; }
    void SetAnchorPlacement(bool on) { m_anchorPlacement = on; }
    void SetPlacementX(int32_t x) { m_placeX = x; }
    void SetPlacementY(int32_t y) { m_placeY = y; }
    int32_t GetPlacementX() const { return m_placeX; }
    int32_t GetPlacementY() const { return m_placeY; }
    void SetPositionKey(int32_t key) { m_positionKey = key; }
    int32_t GetPositionKey() const { return m_positionKey; }
    void SetOpener(ScreenObjectInterface* opener) { m_opener = opener; }
    ScreenObjectInterface* GetOpener() const { return m_opener; }

    // Gives the focus back, leaves the kit's modal list and clears the edited object's selection.
    void EndModal();
    virtual void FocusDefaultChild() = 0;
    virtual void EndEntry() = 0;
    virtual bool HasNoListTarget() const = 0;

    void SetShadeBackground(bool on) { m_shadeBackground = on; }
    void SetShadeBackgroundAndAnchor(bool on, const CGUIRect& rect)
    {
        m_anchorRect = rect;
        m_shadeBackground = on;
    }
    void SetAnchorRect(const CGUIRect& rect) { m_anchorRect = rect; }
    const CGUIRect& GetAnchorRect() const { return m_anchorRect; }
    bool GetShadeBackground() const { return m_shadeBackground; }

    // Beside the anchor: right, left, below, above, in that order of preference; false when the
    // anchor placement is off, the rectangle is empty or nothing fits.
    bool PlaceBesideAnchor(int32_t& x, int32_t& y, const CGUIRect& r) const;
    // Stores the position the operator moved the pop-up to (nothing for an explicit placement).
    void RememberPosition();
    void ApplyRememberedPosition();
    // fixed: not draggable; explicitPlacement: place by the alignment code, remember nothing.
    void PlaceForOpening(uint8_t fixed, uint8_t explicitPlacement, uint8_t alignment);
    void PlaceByAlignment(uint8_t alignment);

protected:
    void SetPositionStore(std::unique_ptr<PopupPositionStore> store) { m_positionStore = std::move(store); }
    void SetDraggable(bool on) { m_draggable = on; }
    void SetExplicitPlacement(bool on) { m_explicitPlacement = on; }
    CGUIObject* m_focusReturn = nullptr;

private:
    int32_t ParentWidth() const;
    int32_t ParentHeight() const;
    uint8_t DefaultAlignment() const;
    void MoveToPlacement();

    std::unique_ptr<PopupPositionStore> m_positionStore;
    int32_t m_placeX = 0;
    int32_t m_placeY = 0;
    int32_t m_positionKey = -1;
    CGUIRect m_anchorRect;
    ScreenObjectInterface* m_opener = nullptr;
    bool m_anchorPlacement = false;
    bool m_draggable = true;
    bool m_explicitPlacement = false;
    bool m_memoryOpening = false;
    bool m_shadeBackground = false;
};
