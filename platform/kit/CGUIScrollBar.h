#pragma once
// A scroll bar: a range (minimum, maximum, value) in whole units with a step the value snaps to,
// a page size that sets the thumb's length, and the thumb drawn on a track. Bars at least 12 px
// thick have an arrow button at each end; a click on an arrow moves one step, a click on the
// track one page towards the click; the thumb can be dragged. The value-changed callback tells
// the owner (a scroll view) after every change made through the bar or UpdateSlider.

#include "platform/kit/CGUIObject.h"

#include <cstdint>
#include <functional>

class CGUIScrollBar : public CGUIObject {
public:
    enum Orientation : int32_t { HORIZONTAL = 0, VERTICAL = 1 };
    using ValueChanged = std::function<void(CGUIScrollBar& bar)>;

    CGUIScrollBar(CGUICompositeObject* parent, const CGUIRect& rect, Orientation orientation, uint32_t objectId = 0);

    Orientation GetOrientation() const { return m_orientation; }

    // Range and value; setting the range keeps the value inside it.
    void SetRange(int32_t minimum, int32_t maximum);
    // Clamped to the range and snapped to the step grid; answers the value taken.
    int32_t SetValue(int32_t value);
    int32_t GetValue() const { return m_value; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    void SetStep(int32_t step);
    int32_t GetStep() const { return m_step; }
    // Range, value, step and page size redraw the bar when they change.
    void SetPageSize(int32_t pageSize);
    int32_t GetPageSize() const { return m_pageSize; }
    // Re-lays the thumb out after a change, redraws, and tells the owner.
    void UpdateSlider();
    void SetValueChangedCallback(ValueChanged callback) { m_changed = std::move(callback); }

    // Thumb rectangle (absolute, 16.16).
    CGUIRect GetThumbRect() const;
    bool HasArrows() const;

    bool DoDraw() override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;

    uint32_t TrackColor = 0xFFE0E0E0u;
    uint32_t ThumbColor = 0xFF808080u;
    uint32_t ArrowColor = 0xFFC0C0C0u;

private:
    int32_t Along(int32_t x, int32_t y) const { return m_orientation == VERTICAL ? y : x; }
    int32_t Length() const { return m_orientation == VERTICAL ? Height : Width; }
    int32_t Thickness() const { return m_orientation == VERTICAL ? Width : Height; }
    int32_t ArrowLength() const;
    int32_t ThumbLength() const;
    int32_t ThumbStart() const; // relative to the bar's start, 16.16
    void ChangeValue(int32_t value);
    uint32_t WithAlpha(uint32_t argb) const;

    Orientation m_orientation;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_value = 0;
    int32_t m_step = 1;
    int32_t m_pageSize = 0;
    bool m_draggingThumb = false;
    int32_t m_grabOffset = 0;
    ValueChanged m_changed;
};
