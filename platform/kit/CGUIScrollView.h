#pragma once
// A view on content larger than itself. Objects added to the view go into its scrolled content
// container (which the hit test passes through); a horizontal and a vertical scroll bar lie on
// top at the bottom and right edges. The bars' values are the scroll offsets in whole pixels;
// setting a bar's value and calling its UpdateSlider scrolls the content. The program may delete
// or replace the bars.
//
// Scroll-bar policy per axis: 0 shown when the content is larger, 1 always, 2 never.
// ScrollAxis: 0 both axes as needed, 1 horizontal only, 2 vertical only.

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIScrollBar.h"

#include <cstdint>

class CGUIScrollView : public CGUICompositeObject {
public:
    enum ScrollBarPolicy : int32_t { SCROLLBAR_WHEN_NEEDED = 0, SCROLLBAR_ALWAYS = 1, SCROLLBAR_NEVER = 2 };

    CGUIScrollView(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId = 0);
    CGUIScrollView(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t objectId = 0);
    ~CGUIScrollView() override;

    void AddObject(CGUIObject* object) override;
    void RemoveObject(CGUIObject* object) override;
    CGUICompositeObject* GetContainer() const { return m_content; }

    CGUIScrollBar* GetHorizontalScrollBar() const { return m_hBar; }
    CGUIScrollBar* GetVerticalScrollBar() const { return m_vBar; }
    // Takes the bar over as the view's own (null: no bar on that axis).
    void SetHorizontalScrollBar(CGUIScrollBar* bar);
    void SetVerticalScrollBar(CGUIScrollBar* bar);
    // Width of the vertical bar (0 without one or while hidden), 16.16.
    int32_t GetVerticalScrollBarWidth() const;
    void SetHorizontalScrollBarPolicy(int32_t policy);
    void SetVerticalScrollBarPolicy(int32_t policy);
    int32_t GetHorizontalScrollBarPolicy() const { return m_hPolicy; }
    int32_t GetVerticalScrollBarPolicy() const { return m_vPolicy; }

    // Content extent: the children's bounding box, at least the view's size (16.16).
    int32_t GetContentWidth() const;
    int32_t GetContentHeight() const;
    // Scroll offsets (16.16, 0 = content origin at the view's origin).
    int32_t GetScrollPosX() const;
    int32_t GetScrollPosY() const;
    int32_t GetMaxScrollX() const;
    int32_t GetMaxScrollY() const;
    bool CanScrollHorizontally() const;
    bool CanScrollVertically() const;
    // Scrolls to the offsets, clamped to the content.
    virtual void ScrollTo(int32_t x, int32_t y);
    void ScrollBy(int32_t dx, int32_t dy);
    // Places the bars and sets their ranges from the content.
    void UpdateLayout();

    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    bool DoDraw() override;
    bool DoMouseWheel(int32_t x, int32_t y, int16_t amount) override;
    // Called at every draw of the view, before its children.
    virtual bool OnPaint() { return false; }

    // Settings the runtime writes: the scroll step of the wheel (16.16; -1.0 = 20 px), the axes
    // (see above), and whether a bar of policy 0 hides while its axis cannot scroll (cleared: it
    // stays).
    int32_t ScrollStepSize = static_cast<int32_t>(0xFFFF0000u);
    int32_t ScrollAxis = 0;
    bool AutoHideScrollBars = true;
    int32_t ScrollBarThickness = 0x80000;

protected:
    void OnChildRemoved(CGUIObject* object) override;
    // Moves the content to the offsets without clamping; bars follow.
    void PlaceContent(int32_t x, int32_t y);
    // Bars follow the content's present position (after animations moved it).
    void SyncBarsFromContent();
    bool IsOwnPart(const CGUIObject* object) const;

private:
    void Build();
    void AttachBar(CGUIScrollBar* bar);
    void OnBarChanged(CGUIScrollBar& bar);

    CGUICompositeObject* m_content = nullptr;
    CGUIScrollBar* m_hBar = nullptr;
    CGUIScrollBar* m_vBar = nullptr;
    int32_t m_hPolicy = SCROLLBAR_WHEN_NEEDED;
    int32_t m_vPolicy = SCROLLBAR_WHEN_NEEDED;
    bool m_addingPart = false;
    bool m_syncing = false;
};
