/*
 * Ties a gauge to a tag of one numeric type and turns its value, limits and scale bounds into
 * needle, range and mark angles through GaugeMath. BindValueTag has to come first: it fills
 * m_value, m_typed (a typed view of the same object) and the limit tags, from which the other
 * methods work. Without a tag the value reads as 0; without a typed view the limits, and the scale
 * taken from the tag, are 0 and 1. UnbindValueTag sets all four pointers back to null.
 */
#include "controls/gauges/TypedGauge.h"

#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"

#include <limits>

template <class T>
TypedGauge<T>::~TypedGauge()
{
    // Unbinding is done here because a virtual call from the base class destructor would no longer
    // reach this class's UnbindValueTag.
    UnbindValueTag();
    UnbindBounds();
}

template <class T>
typename TypedGauge<T>::Precision TypedGauge<T>::Read(const TagValue* value)
{
    if (value == nullptr) {
        return 0;
    }
    if constexpr (std::is_same_v<Precision, float>) {
        return value->AsFloat();
    } else {
        return value->AsDouble();
    }
}

template <class T>
void TypedGauge<T>::BindValueTag(const GaugeRecord& record)
{
    m_value = Common().BindTag(TagRegistry::Instance().Find(record.tagId));
    // The cast gives null when no tag was bound or the tag is not a NumericValueBase<T>, as with a
    // bool tag. m_value may then still be set, so m_typed needs its own check wherever limits are
    // read.
    m_typed = dynamic_cast<NumericValueBase<T>*>(m_value);
    if (m_typed == nullptr) {
        return;
    }
    const auto& limits = m_typed->GetLimits();
    // Just the limits that follow another tag are bound; constant limits leave m_highTag or
    // m_lowTag null.
    if (limits[NumericValueBase<T>::SlotHighLimit].isTag) {
        m_highTag = Common().BindTag(limits[NumericValueBase<T>::SlotHighLimit].linked);
    }
    if (limits[NumericValueBase<T>::SlotLowLimit].isTag) {
        m_lowTag = Common().BindTag(limits[NumericValueBase<T>::SlotLowLimit].linked);
    }
}

template <class T>
void TypedGauge<T>::UnbindValueTag()
{
    Common().UnbindTag(m_highTag);
    Common().UnbindTag(m_lowTag);
    Common().UnbindTag(m_value);
    // Clearing the pointers sends later reads into their null branches instead of to tags that are
    // no longer bound. m_typed is the same object as m_value, so it gets no unbinding of its own.
    m_highTag = m_lowTag = m_value = nullptr;
    m_typed = nullptr;
}

template <class T>
DataModel::DataAbs* TypedGauge<T>::ValueData() const
{
    return m_value != nullptr ? m_value->GetData() : nullptr;
}

template <class T>
bool TypedGauge<T>::IsLimitData(const DataModel::DataAbs* changed) const
{
    // The null checks come first because a constant limit has no tag to ask for its data.
    return (m_lowTag != nullptr && changed == m_lowTag->GetData()) ||
           (m_highTag != nullptr && changed == m_highTag->GetData());
}

template <class T>
typename TypedGauge<T>::Precision TypedGauge<T>::Limit(bool high) const
{
    if (m_typed == nullptr) {
        return high ? Precision(1) : Precision(0);
    }
    const T limit = high ? m_typed->GetHighLimit() : m_typed->GetLowLimit();
    auto widened = static_cast<Precision>(limit);
    if constexpr (std::is_unsigned_v<T>) {
        widened = std::min(widened, std::numeric_limits<Precision>::max());
    }
    return widened;
}

template <class T>
bool TypedGauge<T>::IsRangeValid() const
{
    // BoundsReadable is asked before the bounds are read. Equal bounds pass: a minimum and maximum
    // of 5 count as a valid range.
    return BoundsReadable() && !(Read(m_maximum.Get()) < Read(m_minimum.Get()));
}

template <class T>
int32_t TypedGauge<T>::ComputeNeedleAngle()
{
    const auto lo = static_cast<Precision>(ReadBound(m_minimum));
    const auto hi = static_cast<Precision>(ReadBound(m_maximum));
    // The bounds are read again on each call, so the angle follows bounds that change. With no tag
    // bound, the needle goes where the value 0 belongs.
    return GaugeMath::NeedleAngle<Precision>(lo, hi, Read(m_value), m_angles);
}

template <class T>
GaugeMath::RangeAngles TypedGauge<T>::ComputeRangeAngles()
{
    const auto lo = static_cast<Precision>(ReadBound(m_minimum));
    const auto hi = static_cast<Precision>(ReadBound(m_maximum));
    return GaugeMath::ComputeRangeAngles<Precision>(lo, hi, Limit(false), Limit(true), m_angles);
}

template <class T>
GaugeMath::MarkSeries TypedGauge<T>::ComputeMarkSeries(uint32_t maxCount, float step)
{
    // The template argument is given explicitly, so bounds and step are all handled in the gauge's
    // precision.
    return GaugeMath::ComputeMarkSeries<Precision>(Read(m_minimum.Get()), Read(m_maximum.Get()),
                                                   static_cast<Precision>(step), maxCount, m_angles);
}

template <class T>
void TypedGauge<T>::TakeTagLimit(ConstDynamic& bound, bool maximum)
{
    if (m_typed == nullptr) {
        // A bool tag: its range is 0 to 1.
        bound.SetConstantS8(maximum ? 1 : 0);
        return;
    }
    const auto& limit = m_typed->GetLimits()[maximum ? NumericValueBase<T>::SlotMaximum : NumericValueBase<T>::SlotMinimum];
    // The bound now follows the linked tag, which is bound as well. No field of this class records
    // that binding, so UnbindValueTag does not undo it.
    if (limit.isTag && limit.linked != nullptr) {
        bound = ConstDynamic::BorrowedFrom(limit.linked);
        Common().BindTag(limit.linked);
        return;
    }
    // A limit marked as a tag but with nothing linked becomes the constant 0.
    const T value = limit.isTag ? T{} : limit.constant;
    // The setter matches T, so the constant keeps the tag's own width and sign. The branches are
    // resolved at compile time and one remains per instantiation.
    if constexpr (std::is_same_v<T, int8_t>) {
        bound.SetConstantS8(value);
    } else if constexpr (std::is_same_v<T, int16_t>) {
        bound.SetConstantS16(value);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        bound.SetConstantS32(value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        bound.SetConstantS64(value);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        bound.SetConstantU8(value);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        bound.SetConstantU16(value);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        bound.SetConstantU32(value);
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        bound.SetConstantU64(value);
    } else if constexpr (std::is_same_v<T, float>) {
        bound.SetConstantFloat(value);
    } else {
        bound.SetConstantDouble(value);
    }
}

template <class T>
std::unique_ptr<TagValue> TypedGauge<T>::MakeDisplayValueObject() const
{
    // The widest type of each family is enough: int64_t holds all the smaller integers, signed or
    // not, but not the upper half of uint64_t, which therefore gets its own object.
    if constexpr (std::is_floating_point_v<T>) {
        return MakeNumericValueDouble(0.0);
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        return MakeNumericValueU64(0);
    } else {
        return MakeNumericValueS64(0);
    }
}

template <class T>
double TypedGauge<T>::ValueAsDouble() const
{
    return m_value != nullptr ? m_value->AsDouble() : 0.0;
}

// The header declares these as extern templates, so their code is made here once. A new value type
// needs a line in both places.
template class TypedGauge<int8_t>;
template class TypedGauge<int16_t>;
template class TypedGauge<int32_t>;
template class TypedGauge<int64_t>;
template class TypedGauge<uint8_t>;
template class TypedGauge<uint16_t>;
template class TypedGauge<uint32_t>;
template class TypedGauge<uint64_t>;
template class TypedGauge<float>;
template class TypedGauge<double>;
