/*
 * Keeps a value inside a range and on a step grid, and converts between that value and a thumb
 * position on a track. Thumb length and start are computed from range, page size and bar size
 * whenever they are needed, so drawing, hit testing and dragging agree without stored geometry.
 * Input goes through ChangeValue, which tells the owner only when the value really moved;
 * SetValue, SetRange and SetStep do not run the callback. Geometry is 16.16 fixed point, values
 * are whole units.
 */
#include "platform/kit/CGUIScrollBar.h"

#include "platform/kit/FixedPoint.h"
#include "platform/kit/gfx/CGfxWrap.h"

#include <algorithm>

CGUIScrollBar::CGUIScrollBar(CGUICompositeObject* parent, const CGUIRect& rect, Orientation orientation,
                             uint32_t objectId)
    : CGUIObject(parent, rect, objectId), m_orientation(orientation) {}

// A maximum below the minimum collapses the range to the minimum. The bounds are stored before
// SetValue runs, because it clamps and snaps against them.
void CGUIScrollBar::SetRange(int32_t minimum, int32_t maximum) {
    ChangeLook(m_minimum, minimum);
    ChangeLook(m_maximum, std::max(minimum, maximum));
    SetValue(m_value);
}

void CGUIScrollBar::SetStep(int32_t step) {
    m_step = std::max(1, step);
    SetValue(m_value);
}

// Rounds to the nearest grid point counted from the minimum, then caps at the maximum: with range
// 0 to 10 and step 4, 9 becomes 8, while 10 rounds up to 12 and is cut back to 10. The 64-bit sums
// keep wide ranges from overflowing.
int32_t CGUIScrollBar::SetValue(int32_t value) {
    value = std::clamp(value, m_minimum, m_maximum);
    const int64_t steps = (static_cast<int64_t>(value) - m_minimum + m_step / 2) / m_step;
    ChangeLook(m_value, static_cast<int32_t>(std::min<int64_t>(m_minimum + steps * m_step, m_maximum)));
    return m_value;
}

void CGUIScrollBar::SetPageSize(int32_t pageSize) { ChangeLook(m_pageSize, std::max(0, pageSize)); }

void CGUIScrollBar::UpdateSlider() {
    Invalidate();
    if (m_changed) {
        m_changed(*this);
    }
}

void CGUIScrollBar::ChangeValue(int32_t value) {
    const int32_t before = m_value;
    SetValue(value);
    if (m_value != before) {
        UpdateSlider();
    }
}

// A bar 12 px thick needs 36 px of length, which leaves one thickness of track between the two
// square arrows.
bool CGUIScrollBar::HasArrows() const { return Thickness() >= Fixed16::FromPixels(12) && Length() >= 3 * Thickness(); }

int32_t CGUIScrollBar::ArrowLength() const { return HasArrows() ? Thickness() : 0; }

int32_t CGUIScrollBar::ThumbLength() const {
    const int32_t track = Length() - 2 * ArrowLength();
    const int64_t range = static_cast<int64_t>(m_maximum) - m_minimum;
    if (range <= 0 || track <= 0) {
        return std::max(0, track);
    }
    // The thumb takes the page's share of range plus page: a 100 px track with range 300 and page
    // 100 gives 25 px. Without a page size a tenth of the range stands in. The result is at least
    // 10 px, or the whole track if that is shorter.
    const int64_t page = m_pageSize > 0 ? m_pageSize : std::max<int64_t>(1, range / 10);
    const int64_t length = static_cast<int64_t>(track) * page / (range + page);
    return static_cast<int32_t>(std::clamp<int64_t>(length, std::min(track, Fixed16::FromPixels(10)), track));
}

int32_t CGUIScrollBar::ThumbStart() const {
    const int32_t track = Length() - 2 * ArrowLength();
    const int64_t range = static_cast<int64_t>(m_maximum) - m_minimum;
    if (range <= 0) {
        return ArrowLength();
    }
    // Only the track not covered by the thumb is travel: with 75 px free, value 150 of 0 to 300
    // starts the thumb 37.5 px after the arrow.
    const int64_t free = track - ThumbLength();
    return ArrowLength() + static_cast<int32_t>(free * (static_cast<int64_t>(m_value) - m_minimum) / range);
}

CGUIRect CGUIScrollBar::GetThumbRect() const {
    const int32_t start = ThumbStart();
    const int32_t length = ThumbLength();
    if (m_orientation == VERTICAL) {
        return CGUIRect::FromSize(GetAbsXPos(), GetAbsYPos() + start, Width, length);
    }
    return CGUIRect::FromSize(GetAbsXPos() + start, GetAbsYPos(), length, Height);
}

uint32_t CGUIScrollBar::WithAlpha(uint32_t argb) const {
    const uint32_t a = ((argb >> 24) * Alpha + 127) / 255;
    return (a << 24) | (argb & 0x00FFFFFFu);
}

bool CGUIScrollBar::DoDraw() {
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (gfx == nullptr) {
        return false;
    }
    const CGUIRect r = GetAbsRect();
    const uint32_t saved = gfx->GetForegroundColor();
    gfx->SetForegroundColor(WithAlpha(TrackColor));
    gfx->FilledRect(r.x1, r.y1, r.x2, r.y2);
    if (HasArrows()) {
        const int32_t a = ArrowLength();
        gfx->SetForegroundColor(WithAlpha(ArrowColor));
        if (m_orientation == VERTICAL) {
            gfx->FilledRect(r.x1, r.y1, r.x2, r.y1 + a);
            gfx->FilledRect(r.x1, r.y2 - a, r.x2, r.y2);
        } else {
            gfx->FilledRect(r.x1, r.y1, r.x1 + a, r.y2);
            gfx->FilledRect(r.x2 - a, r.y1, r.x2, r.y2);
        }
    }
    const CGUIRect thumb = GetThumbRect();
    gfx->SetForegroundColor(WithAlpha(Disabled || GrayedOut ? 0xFFB0B0B0u : ThumbColor));
    gfx->FilledRect(thumb.x1, thumb.y1, thumb.x2, thumb.y2);
    gfx->SetForegroundColor(saved);
    return true;
}

bool CGUIScrollBar::OnButtonDown(int32_t x, int32_t y) {
    const CGUIRect thumb = GetThumbRect();
    if (thumb.Contains(x, y)) {
        m_draggingThumb = true;
        // Remembers where inside the thumb it was grabbed, so that the thumb does not jump to the
        // pointer on the first drag.
        m_grabOffset = Along(x, y) - Along(thumb.x1, thumb.y1);
    }
    return true;
}

bool CGUIScrollBar::DoDrag(int32_t, int32_t, int32_t absX, int32_t absY) {
    if (!m_draggingThumb) {
        return false;
    }
    const int32_t track = Length() - 2 * ArrowLength();
    const int32_t free = track - ThumbLength();
    const int64_t range = static_cast<int64_t>(m_maximum) - m_minimum;
    if (free <= 0 || range <= 0) {
        return true;
    }
    const int32_t origin = Along(GetAbsXPos(), GetAbsYPos()) + ArrowLength();
    // Inverse of ThumbStart, rounded to the nearest unit: 10 px into 75 px of travel over a range
    // of 300 gives 40, which SetValue then snaps to the step.
    const int64_t offset = std::clamp<int64_t>(Along(absX, absY) - m_grabOffset - origin, 0, free);
    ChangeValue(static_cast<int32_t>(m_minimum + (offset * range + free / 2) / free));
    return true;
}

bool CGUIScrollBar::DoClick(int32_t x, int32_t y) {
    // A press that grabbed the thumb must not also count as a click on the track or an arrow where
    // it is released.
    if (m_draggingThumb) {
        m_draggingThumb = false;
        return true;
    }
    const int32_t along = Along(x, y) - Along(GetAbsXPos(), GetAbsYPos());
    const int32_t arrow = ArrowLength();
    const int32_t page = m_pageSize > 0 ? m_pageSize : m_step;
    // The arrows are tested first because the leading one also lies before ThumbStart and would
    // otherwise page.
    if (arrow > 0 && along < arrow) {
        ChangeValue(m_value - m_step);
    } else if (arrow > 0 && along >= Length() - arrow) {
        ChangeValue(m_value + m_step);
    } else if (along < ThumbStart()) {
        ChangeValue(m_value - page);
    } else if (along >= ThumbStart() + ThumbLength()) {
        ChangeValue(m_value + page);
    }
    return true;
}

bool CGUIScrollBar::OnButtonUp(int32_t, int32_t) {
    m_draggingThumb = false;
    return true;
}
