#pragma once
// The slider of one numeric value type T (signed and unsigned 8- to 64-bit integers, float,
// double): the record's constants, the tag's limits, the rounding between track position and
// value and the typed setters. Integer values round by the 0.50001 rule (fractions from 0.49999
// upwards round away from zero); float and double values are not rounded.

#include "controls/valuefields/Slider.h"

#include <cstdint>

template <class T>
class TypedSlider final : public Slider {
public:
    TypedSlider(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                DisplayableValue* value, const SliderRecord& record, const ControlDefaults& style);

    void UpdateKnobFromValue() override;
    void WriteValueFromPosition(bool writeThrough) override;
    void ConfigureRange() override;

private:
    // The operand of one end: a tag of the record, the tag's own limit, or the record's constant.
    void SetUpOperand(ConstDynamic& operand, bool& isTag, bool recordNamesTag, const std::array<uint8_t, 8>& bytes,
                      int limitSlot);
    void TakeTagLimit(ConstDynamic& operand, bool& isTag, int limitSlot);
};

// 0.50001 rule: x + 0.50001 for a positive x, x - 0.50001 for a negative one; the caller
// truncates toward zero.
double SliderRound(double x);
