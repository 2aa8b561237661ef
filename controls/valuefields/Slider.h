#pragma once
// A slider: shows one numeric tag as the position of a knob on a horizontal or vertical track and
// sets the tag when the operator drags the knob. The slider never writes the tag from the knob:
// it keeps a copy of the value (the shadow), writes the position into the copy, and writes the
// copy to the tag and its PLC at once, as a typed value is, while dragging (when the header asks
// for it) and on release. A value the PLC did not take leaves the tag as it was and is said once
// for the drag; the rest of the drag writes nothing, and the knob goes back to the tag's value
// when it is let go.
//
// The value path: tag -> shadow -> track position -> knob; and back: pointer -> track position
// -> shadow -> tag. Everything that depends on the value type is in TypedSlider<T>. GUI thread
// only.

#include "controls/valuefields/SliderParts.h"
#include "controls/valuefields/SliderRecord.h"
#include "objects/core/OperatorWrite.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/style/FrameStyleHolder.h"
#include "tags/ConstDynamic.h"

#include <cstdint>
#include <deque>
#include <memory>

class Slider;
class TagValue;

// The slider's common member: a tag change reaches the slider first.
class SliderCommon final : public ScreenObjectCommonTagRef {
public:
    SliderCommon(Slider& slider, DisplayableValue* holder, bool longClickMode, bool doubleClickMode,
                 TagBinderAbs* tagBinder);
    ~SliderCommon() override;
    void Refresh(DataModel::DataAbs* changed) override;
    // The geometry, state and visibility part of the refresh.
    void RefreshConditions(DataModel::DataAbs* changed) { ScreenObjectCommon::Refresh(changed); }

private:
    Slider& m_slider;
};

class Slider : public CompositeScreenObjectBase {
public:
    ~Slider() override;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }

    // Reads the shadow and puts the track and the knob there.
    virtual void UpdateKnobFromValue() = 0;
    // Puts the knob where the track's knob is (outside a drag) or where the drag left it.
    void MoveKnobPicture();
    // Track position -> shadow; with writeThrough the shadow is copied into the tag.
    virtual void WriteValueFromPosition(bool writeThrough) = 0;
    // Effective range, scale and the track's integer range from the operands and the tag's limits.
    virtual void ConfigureRange() = 0;
    void UpdateLayout();
    void Refresh(DataModel::DataAbs* changed);

    bool DoClick(int32_t x, int32_t y) override;
    bool OnLongClick(int32_t x, int32_t y) override;
    bool OnDoubleClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y) override;
    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    bool DoDraw() override;
    bool DoPostDraw() override;

    SliderCommon& Common() { return m_common; }
    SliderTrack& Track() { return *m_track; }
    SliderKnob& Knob() { return *m_knob; }
    DisplayableValue& Shadow() { return *m_shadow; }
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double Scale() const { return m_scale; }
    double Prescale() const { return m_prescale; }
    bool IsDragging() const { return m_dragging; }

protected:
    // Builds the parts shared by every value type (the typed constructor does the rest).
    Slider(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header, DisplayableValue* value,
           const SliderRecord& record, const ControlDefaults& style);

    // Derives scale (and prescale for ranges too wide for a double) from minimum and maximum.
    void ComputeScale();
    // Sets the track's range to 0..n and its base from the direction.
    void ApplyTrackRange(int32_t n);
    // Puts the track at a position (clamped by the track) and the knob after it.
    void ShowPosition(int32_t position);
    // Whether changed is the data object of an operand or a limit tag.
    bool IsRangeData(const DataModel::DataAbs* changed) const;
    void BindRangeTags();

    TagValue* TagOfSlider() const;
    DisplayableValue* TagRef() const { return m_common.GetTagRef(); }
    // The shadow's value written to the tag and its PLC, within the touch that moves the knob.
    void WriteShadowToTag();

    // The configured minimum and maximum: owned constants or borrowed tags.
    ConstDynamic m_minOperand;
    ConstDynamic m_maxOperand;
    TagValue* m_tagMinLimitTag = nullptr;
    TagValue* m_tagMaxLimitTag = nullptr;
    bool m_minIsTag = false;
    bool m_maxIsTag = false;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_scale = 1.0;
    double m_prescale = 1.0;
    double m_span = 0.0;

private:
    bool PressOnKnob(int32_t x, int32_t y);
    bool Release();
    int32_t BorderWidth() const;

    SliderCommon m_common;
    // The writes of the touch that holds the knob.
    OperatorWrite m_writes;
    SliderTrack* m_track = nullptr;
    std::unique_ptr<DisplayableValue> m_shadow;
    std::deque<std::unique_ptr<FrameStyleHolder>> m_fills;
    SliderKnob* m_knob = nullptr;
    uint8_t m_direction;
    bool m_writeWhileDragging;
    bool m_horizontal;
    bool m_dragging = false;
    CGUIRect m_knobRect;
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
};
