/*
 * Converts between a tag value of type T and the integer position of the track. The constructor
 * fills the minimum and maximum operands, from which ConfigureRange derives the range, the scale
 * and the track length. After that UpdateKnobFromValue turns the shadow value into a knob
 * position, and WriteValueFromPosition goes the opposite way and can pass the shadow on to the
 * tag. Both directions share m_minimum, m_scale and m_prescale of the base class, so the range has
 * to be configured before either runs.
 */
#include "controls/valuefields/TypedSlider.h"

#include "tags/DisplayableValue.h"
#include "tags/NumericConversion.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"

#include <type_traits>

namespace {

template <class T>
constexpr bool kRounded = std::is_integral_v<T>;

// Null when there is no tag or when its type is not exactly T, so callers have to test the result.
template <class T>
NumericValueBase<T>* TypedTag(TagValue* tag)
{
    return dynamic_cast<NumericValueBase<T>*>(tag);
}

// The record's 8 bytes as the constant kind of T, converted to T with saturation.
template <class T>
T RecordConstant(const std::array<uint8_t, 8>& bytes)
{
    // The same 8 bytes read differently by T: eight 0xFF bytes are -1 for a signed type but the
    // largest 64-bit number for an unsigned one, which saturates to 255 for uint8_t.
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(SliderRecord::AsDouble(bytes));
    } else if constexpr (std::is_signed_v<T>) {
        return TagConversion::Saturate<T>(static_cast<double>(SliderRecord::AsSigned(bytes)));
    } else {
        return TagConversion::Saturate<T>(static_cast<double>(SliderRecord::AsUnsigned(bytes)));
    }
}

// The branch is picked at compile time, so the constant keeps the exact type T. The last branch
// takes whatever is not listed above it, so a new type needs its own branch or it is stored as a
// double.
template <class T>
void SetConstant(ConstDynamic& operand, T value)
{
    if constexpr (std::is_same_v<T, int8_t>) {
        operand.SetConstantS8(value);
    } else if constexpr (std::is_same_v<T, int16_t>) {
        operand.SetConstantS16(value);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        operand.SetConstantS32(value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        operand.SetConstantS64(value);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        operand.SetConstantU8(value);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        operand.SetConstantU16(value);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        operand.SetConstantU32(value);
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        operand.SetConstantU64(value);
    } else if constexpr (std::is_same_v<T, float>) {
        operand.SetConstantFloat(value);
    } else {
        operand.SetConstantDouble(value);
    }
}

template <class T>
bool SetTyped(TagValue& value, T v)
{
    if constexpr (std::is_same_v<T, int8_t>) {
        return value.SetFromInt8(v);
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return value.SetFromInt16(v);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return value.SetFromInt32(v);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return value.SetFromInt64(v);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return value.SetFromUInt8(v);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        return value.SetFromUInt16(v);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return value.SetFromUInt32(v);
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        return value.SetFromUInt64(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return value.SetFromFloat(v);
    } else {
        return value.SetFromDouble(v);
    }
}

// A track position: rounded for the integer types, saturated to 32 bits.
template <class T>
int32_t ToPosition(double x)
{
    // For an integer type 2.6 becomes 3.10001 and is cut to 3; for float and double 2.6 is cut to
    // 2.
    return TagConversion::Saturate<int32_t>(kRounded<T> ? SliderRound(x) : x);
}

} // namespace

double SliderRound(double x)
{
    // With the caller's truncation 2.5 gives 3.00001 and so 3, 2.4 gives 2.90001 and so 2, and
    // -2.5 gives -3. Zero is returned untouched.
    if (x > 0.0) {
        return x + 0.50001;
    }
    if (x < 0.0) {
        return x - 0.50001;
    }
    return x;
}

template <class T>
TypedSlider<T>::TypedSlider(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                            DisplayableValue* value, const SliderRecord& record, const ControlDefaults& style)
    : Slider(parent, tagBinder, header, value, record, style)
{
    // These steps cannot move into the Slider constructor, because virtual calls made there do not
    // reach the overrides of this class.
    NumericValueBase<T>* tag = TypedTag<T>(TagOfSlider());
    if (tag != nullptr) {
        const auto& limits = tag->GetLimits();
        const auto& min = limits[NumericValueBase<T>::SlotMinimum];
        const auto& max = limits[NumericValueBase<T>::SlotMaximum];
        // Kept apart from the operands: ConfigureRange clamps to the tag's own limits even when
        // the record supplies constants, so a limit that is linked to another tag still matters
        // then.
        m_tagMinLimitTag = min.isTag ? min.linked : nullptr;
        m_tagMaxLimitTag = max.isTag ? max.linked : nullptr;
    }
    // The tag-limits flag outranks the two tag-id flags: with flags 0x23 both ends come from the
    // tag's limits and the record's operands are ignored. A slot of -1 means that no limit was
    // asked for.
    const bool tagLimits = record.Has(SliderRecord::kTagLimits);
    SetUpOperand(m_minOperand, m_minIsTag, !tagLimits && record.Has(SliderRecord::kMinimumIsTag), record.minimum,
                 tagLimits ? NumericValueBase<T>::SlotMinimum : -1);
    SetUpOperand(m_maxOperand, m_maxIsTag, !tagLimits && record.Has(SliderRecord::kMaximumIsTag), record.maximum,
                 tagLimits ? NumericValueBase<T>::SlotMaximum : -1);
    ConfigureRange();
    BindRangeTags();
    UpdateLayout();
}

template <class T>
void TypedSlider<T>::TakeTagLimit(ConstDynamic& operand, bool& isTag, int limitSlot)
{
    NumericValueBase<T>* tag = TypedTag<T>(TagOfSlider());
    if (tag == nullptr) {
        // Without a tag of type T there is no limit to read, so the end becomes zero.
        SetConstant<T>(operand, T{});
        return;
    }
    const auto& limit = tag->GetLimits()[static_cast<std::size_t>(limitSlot)];
    // A linked limit is borrowed, not copied, so the operand reads the linked tag's current value
    // and that tag has to outlive it.
    if (limit.isTag && limit.linked != nullptr) {
        operand = ConstDynamic::BorrowedFrom(limit.linked);
        Common().BindTag(limit.linked);
        isTag = true;
        return;
    }
    // A plain limit is copied as it stands now. A limit marked as a tag but without a linked one
    // ends up here too.
    SetConstant<T>(operand, limitSlot == NumericValueBase<T>::SlotMinimum ? tag->GetMinimum() : tag->GetMaximum());
}

template <class T>
void TypedSlider<T>::SetUpOperand(ConstDynamic& operand, bool& isTag, bool recordNamesTag,
                                  const std::array<uint8_t, 8>& bytes, int limitSlot)
{
    // The fallback below has no slot to go by, since limitSlot is -1 there, so the operand's
    // address tells which end is being set.
    const bool minimumEnd = &operand == &m_minOperand;
    if (limitSlot >= 0) {
        TakeTagLimit(operand, isTag, limitSlot);
        return;
    }
    if (recordNamesTag) {
        if (TagValue* found = TagRegistry::Instance().Find(SliderRecord::TagIdOf(bytes))) {
            operand = ConstDynamic::BorrowedFrom(found);
            Common().BindTag(found);
            isTag = true;
            return;
        }
        // An end whose tag does not exist falls back to the tag's own limit rather than reading
        // the tag id as a number.
        TakeTagLimit(operand, isTag,
                     minimumEnd ? NumericValueBase<T>::SlotMinimum : NumericValueBase<T>::SlotMaximum);
        return;
    }
    SetConstant<T>(operand, RecordConstant<T>(bytes));
}

template <class T>
void TypedSlider<T>::ConfigureRange()
{
    m_minimum = m_minOperand.HasValue() ? m_minOperand->AsDouble() : 0.0;
    m_maximum = m_maxOperand.HasValue() ? m_maxOperand->AsDouble() : 0.0;
    if (const NumericValueBase<T>* tag = TypedTag<T>(TagOfSlider())) {
        const double tMin = static_cast<double>(tag->GetMinimum());
        const double tMax = static_cast<double>(tag->GetMaximum());
        // The range can only be narrowed by the tag's limits: 0 to 500 on a tag limited to 10 to
        // 200 becomes 10 to 200, while 20 to 100 stays as it is.
        if (m_minimum < tMin) {
            m_minimum = tMin;
        }
        if (tMax < m_maximum) {
            m_maximum = tMax;
        }
    }
    // Has to come after the clamping and before the track length, which is multiplied by m_scale.
    ComputeScale();
    const int32_t n = ToPosition<T>((m_maximum - m_minimum) * m_scale);
    // An empty or reversed range gives 0 or less, for example 10 to 10; the track then still gets
    // a length of 1.
    ApplyTrackRange(n <= 0 ? 1 : n);
}

template <class T>
void TypedSlider<T>::UpdateKnobFromValue()
{
    // A range without extent has no position to compute, so the knob stays where it is.
    if (m_span == 0.0) {
        return;
    }
    // With a prescale of 10, a minimum of 10 and a scale of 2, the value 350 becomes 35, lies 25
    // above the minimum and lands on position 50.
    const double v = Shadow().GetValue()->AsDouble();
    ShowPosition(ToPosition<T>((v / m_prescale - m_minimum) * m_scale));
}

template <class T>
void TypedSlider<T>::WriteValueFromPosition(bool writeThrough)
{
    const double p = Track().GetValue();
    // The inverse of UpdateKnobFromValue: with the same numbers position 50 gives 25, then 35,
    // then 350.
    const double v = (p / m_scale + m_minimum) * m_prescale;
    T typed{};
    if constexpr (kRounded<T>) {
        typed = TagConversion::Saturate<T>(SliderRound(v));
    } else {
        typed = TagConversion::Saturate<T>(v);
    }
    SetTyped<T>(*Shadow().GetValue(), typed);
    // Reads the stored value back, so the knob snaps to what T can hold: with a scale of 4,
    // minimum 0 and prescale 1, position 33 means 8.25, an int32_t stores 8 and the knob moves to
    // 32.
    UpdateKnobFromValue();
    // Without writeThrough only the shadow and the knob change and the tag keeps its value. The
    // shadow has to be set first, as it is what gets written.
    if (writeThrough) {
        WriteShadowToTag();
    }
}

// The member definitions are visible only in this source file, so SliderFactory can link only
// against the types instantiated here.
template class TypedSlider<int8_t>;
template class TypedSlider<int16_t>;
template class TypedSlider<int32_t>;
template class TypedSlider<int64_t>;
template class TypedSlider<uint8_t>;
template class TypedSlider<uint16_t>;
template class TypedSlider<uint32_t>;
template class TypedSlider<uint64_t>;
template class TypedSlider<float>;
template class TypedSlider<double>;
