/*
 * Keeps a tag's value, a private copy of it (the shadow), an integer track and the knob's picture
 * in step. A changed tag reaches Refresh, which copies it into the shadow and lets the helper move
 * the knob. A drag runs the other way: DoDrag sets the track position, the derived class turns it
 * into the shadow's value, and WriteShadowToTag passes that on. Selecting the knob is what starts
 * a drag, and Release ends it. While m_dragging is set the knob's rectangle follows the pointer,
 * otherwise the track.
 */
#include "controls/valuefields/Slider.h"

#include "objects/core/ScreenServices.h"
#include "objects/style/FrameStyles.h"
#include "platform/kit/FixedPoint.h"
#include "tags/DisplayableValue.h"
#include "tags/TagValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kDefaultFillColour = 0xFFC0C0C0u;
// A range shorter than the knob's travel in pixels, or this long and longer, is spread over
// kSpreadSteps track steps; any other range gets one step per value unit.
constexpr double kLongRange = 32767.0;
constexpr double kSpreadSteps = 20000.0;

int32_t SliderOrientation(const SliderRecord& record)
{
    return record.IsHorizontal() ? CGUISlider::HORIZONTAL : CGUISlider::VERTICAL;
}

// The knob's place in pixels relative to the slider, before the first layout.
CGUIRect InitialKnobRect(const SliderRecord& record, int32_t width, int32_t height, int32_t border)
{
    // The knob size comes from the record: a sum beyond what 16.16 holds stops at its edge.
    const auto fixed = [](int64_t pixels) { return Fixed16::FromPixels(Fixed16::ClampPixels(pixels)); };
    // The sums are made in 64-bit whole pixels and clamped only on the way back, so a large knob
    // size cannot overflow. For direction 0 or 1 with width 50, border 2 and knob size 30, the
    // rectangle is (2, 2, 48, 32).
    const int64_t e = Fixed16::ToPixels(border);
    const int64_t s = record.knobSize;
    const int64_t w = Fixed16::ToPixels(width);
    const int64_t h = Fixed16::ToPixels(height);
    switch (record.direction) {
    case 0:
    case 1:
        return {fixed(e), fixed(e), fixed(w - e), fixed(s + e)};
    case 2:
    case 3:
        return {fixed(e), fixed(e), fixed(s + e), fixed(h - e)};
    default:
        return {0, 0, 0, 0};
    }
}

} // namespace

SliderCommon::SliderCommon(Slider& slider, DisplayableValue* holder, bool longClickMode, bool doubleClickMode,
                           TagBinderAbs* tagBinder)
    : ScreenObjectCommonTagRef(&slider, tagBinder, holder, false, longClickMode, doubleClickMode), m_slider(slider)
{
}

SliderCommon::~SliderCommon() = default;

void SliderCommon::Refresh(DataModel::DataAbs* changed) { m_slider.Refresh(changed); }

Slider::Slider(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
               DisplayableValue* value, const SliderRecord& record, const ControlDefaults& style)
    : CompositeScreenObjectBase(parent, header.Rect()),
      m_common(*this, value, header.TouchMode() == 2, header.TouchMode() == 3, tagBinder),
      m_direction(record.direction), m_writeWhileDragging((header.touchByte & 0x80) != 0),
      m_horizontal(record.IsHorizontal())
{
    // Touches reach the slider only through its children.
    NotHitTestable = 1;
    const int32_t orientation = SliderOrientation(record);
    m_track = new SliderTrack(this, CGUIRect::FromSize(0, 0, Width, Height), orientation, orientation);
    m_shadow = value->Clone();
    // The shadow is bound too, so a change of the copy itself also reaches Refresh and moves the
    // knob.
    m_common.BindTagRef(m_shadow.get());
    SetDisabled(false);
    SetObjectRect(*this, header.Rect());

    m_common.SetFramePainter(FrameStyleFactory::Create(&m_common, style, header.frameStyle, true));
    if (record.Has(SliderRecord::kBackgroundFill)) {
        m_fills.push_back(std::make_unique<FrameStyleHolder>(&m_common, m_common.GetFrameStyle(), record.fillColour,
                                                             kDefaultFillColour, false));
    }
    m_track->SetStepSize(1);
    m_track->SetImages(0, 0, 0, 0);
    // The frame painter has to be set by now, as BorderWidth reads it and would give 0 without it.
    m_knob = new SliderKnob(this, tagBinder, header, InitialKnobRect(record, Width, Height, BorderWidth()), style,
                            record.knobFrameStyle);
}

Slider::~Slider()
{
    // Only ends that are tags were bound; a constant belongs to its operand and needs no
    // unbinding.
    if (m_minIsTag) {
        m_common.UnbindTag(m_minOperand.Get());
    }
    if (m_maxIsTag) {
        m_common.UnbindTag(m_maxOperand.Get());
    }
    m_common.UnbindTag(m_tagMinLimitTag);
    m_common.UnbindTag(m_tagMaxLimitTag);
    m_common.ReleaseHelper();
    m_fills.clear();
    // Has to happen in the body, while the shadow still exists; the member is destroyed after it.
    m_common.UnbindTagRef(m_shadow.get());
}

int32_t Slider::BorderWidth() const
{
    const FrameStylePainter* frame = m_common.GetFrameStyle();
    return frame != nullptr ? frame->GetBorderWidth() : 0;
}

TagValue* Slider::TagOfSlider() const
{
    const DisplayableValue* ref = TagRef();
    return ref != nullptr ? ref->GetValue() : nullptr;
}

void Slider::WriteShadowToTag()
{
    TagValue* tag = TagOfSlider();
    const TagValue* shadow = m_shadow->GetValue();
    if (tag == nullptr || shadow == nullptr) {
        return;
    }
    m_writes.Write({{tag, [shadow](TagValue& target) { return shadow->AssignTo(target); }}});
}

void Slider::BindRangeTags()
{
    m_common.BindTag(m_tagMinLimitTag);
    m_common.BindTag(m_tagMaxLimitTag);
}

// The scale is the number of track steps per value unit. With a travel of 200 pixels, a range of 0
// to 5 gives 20000 / 5 = 4000, 0 to 1000 keeps 1, and 0 to 40000 gives 0.5. The ends may come in
// either order, since only their distance counts.
void Slider::ComputeScale()
{
    m_scale = 1.0;
    double d = m_minimum <= m_maximum ? m_maximum - m_minimum : m_minimum - m_maximum;
    // Equal ends would make the division below one by zero.
    if (d == 0.0) {
        d = 1.0;
    }
    m_prescale = 1.0;
    // The distance between two finite ends can exceed a double: -1.7e308 to 1.7e308 gives
    // infinity. Tenths of both ends give 3.4e307. From here on m_minimum and m_maximum hold the
    // tenths, so values compared with them need the same prescale.
    if (std::isinf(d)) {
        m_prescale = 10.0;
        m_minimum *= 0.1;
        m_maximum *= 0.1;
        d = m_minimum <= m_maximum ? m_maximum - m_minimum : m_minimum - m_maximum;
    }
    const double travel = std::abs(Fixed16::ToPixels(m_track->GetMaxPos() - m_track->GetMinPos()));
    if (d < travel || d >= kLongRange) {
        m_scale = kSpreadSteps / d;
        // An end that is itself infinite keeps d infinite, and 20000 / d is then 0. A scale of 0
        // would put all values on one position.
        if (m_scale == 0.0) {
            m_scale = 1.0;
        }
    }
}

void Slider::ApplyTrackRange(int32_t n)
{
    // At least one step, so that the range asked for is never empty.
    m_track->SetRange(0, std::max(n, 1));
    m_track->PublishChange();
    m_span = static_cast<double>(m_track->GetMaximum()) - m_track->GetMinimum();
    // Directions 1 and 2 are the ones DoDrag treats as having the minimum at the left or top end.
    m_track->SetBase(m_direction == 1 || m_direction == 2 ? 0 : 1);
    m_track->PublishChange();
}

void Slider::ShowPosition(int32_t position)
{
    m_track->SetValue(position);
    m_track->PublishChange();
    MoveKnobPicture();
}

void Slider::MoveKnobPicture()
{
    if (m_knob == nullptr) {
        return;
    }
    // During a drag m_knobRect is what DoDrag worked out from the pointer. Taking the track's
    // rectangle here would make the knob snap to whole steps.
    if (!m_dragging) {
        m_knobRect = m_track->GetKnobRect();
    }
    SetObjectRect(*m_knob, m_knobRect);
    m_knob->Invalidate();
}

void Slider::UpdateLayout()
{
    m_track->SetMinKnobLength(Fixed16::kOne);
    m_track->SetKnobWidth(m_track->GetKnobWidth());
    m_track->SetKnobHeight(m_track->GetKnobHeight());
    const int32_t b = BorderWidth();
    // Along the track, a width of 200 with a knob of 30 and a border of 2 gives a distance of 168,
    // the knob's last left edge. Across it, the knob fills the space between the borders.
    if (m_horizontal) {
        m_track->SetTrackDistance(Width - m_knob->GetWidth() - b);
        m_knob->SetHeight(Height - 2 * b);
    } else {
        m_track->SetTrackDistance(Height - m_knob->GetHeight() - b);
        m_knob->SetWidth(Width - 2 * b);
    }
    m_track->SetKnobWidth(m_knob->GetWidth());
    m_track->SetKnobHeight(m_knob->GetHeight());
    m_track->SetWidth(Width);
    m_track->SetHeight(Height);
    // The same value lies at another pixel once the sizes have changed, so the knob is placed
    // anew.
    UpdateKnobFromValue();
    Invalidate();
}

bool Slider::IsRangeData(const DataModel::DataAbs* changed) const
{
    const auto is = [changed](const TagValue* tag) { return tag != nullptr && tag->GetData() == changed; };
    return is(m_minOperand.Get()) || is(m_maxOperand.Get()) || is(m_tagMinLimitTag) || is(m_tagMaxLimitTag);
}

void Slider::Refresh(DataModel::DataAbs* changed)
{
    const TagValue* tag = TagOfSlider();
    // The shadow has to take the new value before the helper runs, because the knob is placed from
    // the shadow.
    if (tag != nullptr && tag->GetData() == changed) {
        m_shadow->AssignValueFrom(*TagRef());
        m_common.CallHelper();
    } else if (m_shadow->GetValue()->GetData() == changed) {
        m_common.CallHelper();
    }
    // Tested apart from the value, as one tag can be both the value and a range end. The range
    // comes first, since the knob's position depends on it.
    if (IsRangeData(changed)) {
        ConfigureRange();
        UpdateKnobFromValue();
    }
    m_common.RefreshConditions(changed);
}

bool Slider::PressOnKnob(int32_t x, int32_t y)
{
    if (!m_knob->Contains(x, y)) {
        return false;
    }
    // Remembers where in the knob the pointer took hold, so the knob does not jump when the drag
    // starts. With the slider at 100, the knob's left edge at 20 and the pointer at 130, the
    // anchor is 10.
    m_anchorX = x - GetAbsXPos() - m_knobRect.GetX1();
    m_anchorY = y - GetAbsYPos() - m_knobRect.GetY1();
    m_knob->Common().MarkSelected();
    m_writes.NewTouch();
    return true;
}

bool Slider::OnButtonDown(int32_t x, int32_t y)
{
    // In the long-click and double-click modes a plain press must not take the knob; the matching
    // gesture does that.
    if (m_common.IsLongClickMode() || m_common.IsDoubleClickMode()) {
        return false;
    }
    return PressOnKnob(x, y);
}

bool Slider::OnLongClick(int32_t x, int32_t y)
{
    if (!m_common.IsLongClickMode()) {
        return false;
    }
    m_common.SetLongClickActive(true);
    return PressOnKnob(x, y);
}

bool Slider::OnDoubleClick(int32_t x, int32_t y)
{
    if (m_common.IsLongClickMode()) {
        return false;
    }
    // The gesture becomes active even if it misses the knob, and it stays so until the button goes
    // up.
    if (m_common.IsDoubleClickMode()) {
        m_common.SetDoubleClickActive(true);
    }
    if (!m_knob->Contains(x, y)) {
        return false;
    }
    m_knob->Common().MarkSelected();
    m_writes.NewTouch();
    return true;
}

bool Slider::DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y)
{
    if (!m_knob->Common().IsSelected()) {
        return false;
    }
    // Set before the track moves, so that placing the knob keeps the rectangle worked out below.
    m_dragging = true;
    const int32_t b = BorderWidth();
    const int32_t origin = m_horizontal ? GetAbsXPos() : GetAbsYPos();
    const int32_t length = m_horizontal ? Width : Height;
    const int32_t knobLength = m_horizontal ? m_knob->GetWidth() : m_knob->GetHeight();
    // The first and last screen positions of the knob's leading edge. A slider at 100 with length
    // 200, border 2 and knob 30 gives 102 and 268. A pointer asking for 300 is held at 268, which
    // is edge 168 within the slider.
    const int32_t lo = origin + b;
    const int32_t hi = origin + length - b - knobLength;
    const int32_t q = m_horizontal ? x - m_anchorX : y - m_anchorY;
    // A knob longer than the free space makes hi smaller than lo, which std::clamp does not allow;
    // the knob then stays at lo.
    const int32_t edge = std::clamp(q, lo, std::max(lo, hi)) - origin;
    if (m_horizontal) {
        m_knobRect = CGUIRect(edge, m_knobRect.GetY1(), edge + knobLength, m_knobRect.GetY2());
    } else {
        m_knobRect = CGUIRect(m_knobRect.GetX1(), edge, m_knobRect.GetX2(), edge + knobLength);
    }
    // Past an end the position is that end's value, whichever way the track runs.
    const bool minimumFirst = m_direction == (m_horizontal ? 2 : 1);
    if (q > hi) {
        m_track->SetValue(minimumFirst ? m_track->GetMaximum() : m_track->GetMinimum());
        m_track->PublishChange();
    } else if (q < lo) {
        m_track->SetValue(minimumFirst ? m_track->GetMinimum() : m_track->GetMaximum());
        m_track->PublishChange();
    } else {
        // The qualified call runs the CGUISlider drag directly, whatever SliderTrack overrides.
        m_track->CGUISlider::DoDrag(dx, dy, x, y);
    }
    // The shadow follows each drag step; the tag follows only if the header asks for it.
    WriteValueFromPosition(m_writeWhileDragging);
    return true;
}

bool Slider::Release()
{
    // Only a held knob writes, so a release after a touch beside the knob leaves the tag alone.
    if (m_knob->Common().IsSelected()) {
        WriteValueFromPosition(true);
    }
    // Cleared before the notification below: the refresh it causes must place the knob by the
    // track and not by the last pointer position.
    m_dragging = false;
    m_anchorX = m_anchorY = 0;
    m_knob->Common().ClearSelected();
    // Every observer of the tag, this slider included, shows the tag's value again.
    if (TagValue* tag = TagOfSlider()) {
        tag->GetData()->NotifyChanged();
    }
    return true;
}

bool Slider::DoClick(int32_t, int32_t)
{
    // In a gesture mode a click counts only after its gesture has been made.
    if ((m_common.IsDoubleClickMode() && !m_common.IsDoubleClickActive()) ||
        (m_common.IsLongClickMode() && !m_common.IsLongClickActive())) {
        return false;
    }
    return Release();
}

bool Slider::OnButtonUp(int32_t, int32_t)
{
    // May follow a DoClick that has already released. The knob is then no longer selected, so
    // nothing is written twice.
    Release();
    if (m_common.IsDoubleClickMode()) {
        m_common.SetDoubleClickActive(false);
    }
    if (m_common.IsLongClickMode()) {
        m_common.SetLongClickActive(false);
    }
    return false;
}

void Slider::SetWidth(int32_t width)
{
    CGUICompositeObject::SetWidth(width);
    // The knob is null until the constructor's last statement. A size set before that must not
    // reach UpdateLayout, which uses the knob and calls UpdateKnobFromValue, not yet available
    // from the derived class.
    if (m_knob != nullptr) {
        UpdateLayout();
    }
}

void Slider::SetHeight(int32_t height)
{
    CGUICompositeObject::SetHeight(height);
    if (m_knob != nullptr) {
        UpdateLayout();
    }
}

bool Slider::DoDraw()
{
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    KitCanvas canvas;
    // Drawn in order from back to front: the fills first, then the items over them.
    for (const auto& fill : m_fills) {
        fill->Draw(canvas);
    }
    for (std::size_t i = 0; i < m_common.ItemCount(); ++i) {
        m_common.GetItem(i)->Draw(canvas);
    }
    return true;
}

bool Slider::DoPostDraw()
{
    // The frame goes over the knob's ends, the state looks over everything.
    KitCanvas canvas;
    m_common.DrawDecorations(canvas);
    // The result tells whether state painters exist, not whether a frame was drawn.
    return m_common.StatePainterCount() > 0;
}
