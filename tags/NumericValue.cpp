/*
 * Implements the numeric tag values: typed setters, getters, stepping and text output, for one
 * number type per instantiation. A typed setter saturates its argument to T, compares it with the
 * current value, checks the range if that is switched on, stores and then reports to the user
 * action log. Increment and decrement apply their own limit rules, store through the raw path and
 * report themselves. The getters convert a copy and leave the tag unchanged. The bool version has
 * no limits and logs in its own store function.
 */
#include "tags/NumericValue.h"

#include "tags/UserLoggerAbs.h"
#include "tags/IntegerText.h"
#include "tags/LogTagValueChange.h"
#include "tags/NumericConversion.h"
#include "tags/TagValueVisitor.h"
#include "tags/TypedAccess.h"

#include <ostream>
#include <sstream>
#include <type_traits>

namespace {

using Wide = __int128;

// T (wrapping within T's width for integers) of a wide result.
template <class T>
T WrapToT(Wide value)
{
    // Going through the unsigned type of the same width keeps just the low bits: for an 8-bit
    // signed T, 130 becomes -126, and for an unsigned one -1 becomes 255.
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<unsigned __int128>(value)));
}

} // namespace

template <class T>
typename NumericValueBase<T>::Limits NumericValueBase<T>::DefaultLimits()
{
    // The limits start as unlinked constants. IncrementBy treats a maximum equal to Highest as "no
    // limit set" and wraps to the minimum there, so the two must use the same value.
    Limits limits{};
    limits[SlotMaximum].constant = TagConversion::Highest<T>();
    limits[SlotHighLimit].constant = TagConversion::Highest<T>();
    limits[SlotLowLimit].constant = TagConversion::Lowest<T>();
    limits[SlotMinimum].constant = TagConversion::Lowest<T>();
    return limits;
}

template <class T>
bool NumericValueBase<T>::IsFloatingPoint() const
{
    return std::is_floating_point_v<T>;
}

template <class T>
bool NumericValueBase<T>::IsSigned() const
{
    // This is also true for float and double.
    return std::is_signed_v<T>;
}

template <class T>
int NumericValueBase<T>::GetTypeCode() const
{
    return TagTypeCodeOf<T>();
}

template <class T>
bool NumericValueBase<T>::AssignTo(TagValue& target) const
{
    const T current = GetValue(); // this value's lock is released before the target is called
    return SetFromTyped<T>(target, current);
}

template <class T>
T NumericValueBase<T>::ReadLimit(LimitSlot slot) const
{
    const TagLimit<T>& limit = m_limits[slot];
    // A slot marked as a tag but without a linked value falls back to its constant. While a link
    // is in use, the constant written by SetMinimum and its siblings has no effect on what is read
    // here.
    if (limit.isTag && limit.linked != nullptr) {
        return GetAsTyped<T>(*limit.linked);
    }
    return limit.constant;
}

template <class T>
template <class S>
bool NumericValueBase<T>::SetTyped(S argument)
{
    // For an 8-bit signed tag limited to 0..100, an argument of 300 saturates to 127 and is then
    // refused with false; with the check off, 127 is stored.
    const T current = GetValue();
    const T converted = TagConversion::Saturate<T>(argument);
    // Setting the value already held counts as success without a store or a log entry, even if
    // that value lies outside the limits.
    if (TagConversion::Equal(converted, current)) {
        return true;
    }
    if (IsLimitCheckOn()) {
        // The bounds themselves are accepted, and the high and low limits play no part. A
        // floating-point NaN passes, since both comparisons are false for it.
        if (converted < GetMinimum() || converted > GetMaximum()) {
            return false;
        }
    }
    StoreValue(converted);
    // Must follow the store, because the log takes the new text from the tag itself.
    ReportChange(current, converted);
    return true;
}

template <class T>
void NumericValueBase<T>::ReportChange(T oldValue, T newValue)
{
    LogTagValueChange<T>(UserLoggerAbs::Instance(), *this, oldValue, newValue);
}

template <class T>
bool NumericValueBase<T>::SetFromDouble(double value)
{
    // Each typed setter passes its argument on in its own type, so saturation sees the real value:
    // -1 from a signed setter gives 0 in an unsigned tag, not a wrapped large number.
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromFloat(float value)
{
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromUInt64(std::uint64_t value)
{
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromUInt32(std::uint32_t value)
{
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromUInt16(std::uint16_t value)
{
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromUInt8(std::uint8_t value)
{
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromInt64(std::int64_t value)
{
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromInt32(std::int32_t value)
{
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromInt16(std::int16_t value)
{
    return SetTyped(value);
}
template <class T>
bool NumericValueBase<T>::SetFromInt8(std::int8_t value)
{
    return SetTyped(value);
}

template <class T>
bool NumericValueBase<T>::SetFromBool(bool value)
{
    // Uses the raw path, so unlike the other setters it neither checks the limits nor reports the
    // change.
    SetRawValue(static_cast<T>(value ? 1 : 0));
    return true;
}

template <class T>
bool NumericValueBase<T>::AsBool() const
{
    // Any non-zero value counts, so 0.5 is true, and so is a NaN.
    return GetValue() != T{0};
}
template <class T>
std::int8_t NumericValueBase<T>::AsInt8() const
{
    // Like the other integer getters it clamps and does not wrap: 300 reads as 127 and -300 as
    // -128.
    return TagConversion::Saturate<std::int8_t>(GetValue());
}
template <class T>
std::int16_t NumericValueBase<T>::AsInt16() const
{
    return TagConversion::Saturate<std::int16_t>(GetValue());
}
template <class T>
std::int32_t NumericValueBase<T>::AsInt32() const
{
    return TagConversion::Saturate<std::int32_t>(GetValue());
}
template <class T>
std::int64_t NumericValueBase<T>::AsInt64() const
{
    return TagConversion::Saturate<std::int64_t>(GetValue());
}
template <class T>
std::uint8_t NumericValueBase<T>::AsUInt8() const
{
    return TagConversion::Saturate<std::uint8_t>(GetValue());
}
template <class T>
std::uint16_t NumericValueBase<T>::AsUInt16() const
{
    return TagConversion::Saturate<std::uint16_t>(GetValue());
}
template <class T>
std::uint32_t NumericValueBase<T>::AsUInt32() const
{
    return TagConversion::Saturate<std::uint32_t>(GetValue());
}
template <class T>
std::uint64_t NumericValueBase<T>::AsUInt64() const
{
    return TagConversion::Saturate<std::uint64_t>(GetValue());
}
template <class T>
float NumericValueBase<T>::AsFloat() const
{
    // Large integers are rounded to what a float can hold, so 16777217 reads as 16777216.
    return TagConversion::Saturate<float>(GetValue());
}
template <class T>
double NumericValueBase<T>::AsDouble() const
{
    return TagConversion::Saturate<double>(GetValue());
}

template <class T>
std::string NumericValueBase<T>::ToString() const
{
    const T value = GetValue();
    if constexpr (std::is_same_v<T, float>) {
        std::ostringstream out;
        // Gives 1.5 as 1.500000e+00, while the double branch uses the stream's default of six
        // significant digits and gives 1234567 as 1.23457e+06.
        out << std::scientific << value;
        return out.str();
    } else if constexpr (std::is_same_v<T, double>) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else if constexpr (std::is_same_v<T, std::int8_t>) {
        return Int8ToString(value);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        return UInt8ToString(value);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return Int16ToString(value);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return UInt16ToString(value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return Int32ToString(value);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return UInt32ToString(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return Int64ToString(value);
    } else {
        return UInt64ToString(value);
    }
}

// The step is compared in exact (wide) arithmetic, so a maximum close to the lower end of the
// type cannot wrap the test and let a stopping step pass the limit.
template <class T>
void NumericValueBase<T>::IncrementBy(std::uint32_t step, bool stopAtLimit)
{
    const T current = GetValue();
    const T maximum = GetMaximum();
    bool stored = true;
    if constexpr (std::is_floating_point_v<T>) {
        const T fstep = static_cast<T>(step);
        // Subtracting the step from the maximum avoids a sum that overflows. The negated form also
        // lets a NaN through to the store, where it stays a NaN.
        if (!(current > maximum - fstep)) {
            SetRawValue(current + fstep);
        } else if (stopAtLimit) {
            stored = false;
        } else if (maximum == TagConversion::Highest<T>()) {
            SetRawValue(GetMinimum());
        } else {
            SetRawValue(current + fstep);
        }
    } else {
        // With an 8-bit signed tag at 120, the default maximum of 127 and a step of 10, the sum is
        // 130: a stopping step leaves 120, any other goes to the minimum.
        const Wide sum = static_cast<Wide>(current) + static_cast<Wide>(step);
        if (sum <= static_cast<Wide>(maximum)) {
            SetRawValue(static_cast<T>(sum));
        } else if (stopAtLimit) {
            stored = false;
        } else if (maximum == TagConversion::Highest<T>()) {
            SetRawValue(GetMinimum());
        } else {
            // A maximum below the type's end does not hold back a step that isn't told to stop:
            // with a maximum of 100, 95 plus 10 stores 105. Only past the type's range does it
            // wrap, so 125 plus 10 gives -121.
            SetRawValue(WrapToT<T>(sum));
        }
    }
    // A refused step is not reported. The value is read back so that the report carries what the
    // tag now holds.
    if (stored) {
        ReportChange(current, GetValue());
    }
}

template <class T>
void NumericValueBase<T>::DecrementBy(std::uint32_t step, bool stopAtLimit)
{
    const T current = GetValue();
    if constexpr (std::is_floating_point_v<T>) {
        const T fstep = static_cast<T>(step);
        // Landing exactly on the minimum is allowed: with a minimum of 0 and a step of 5, a value
        // of 5 goes to 0 and a value of 4 stays.
        if (stopAtLimit && current < GetMinimum() + fstep) {
            return;
        }
        SetRawValue(current - fstep);
    } else {
        // Without stopAtLimit the minimum is not looked at and the result wraps at the type's end,
        // not to the maximum: an unsigned 8-bit 3 minus 5 gives 254. With it and a minimum of 0,
        // the value stays 3.
        const Wide difference = static_cast<Wide>(current) - static_cast<Wide>(step);
        if (stopAtLimit && difference < static_cast<Wide>(GetMinimum())) {
            return;
        }
        SetRawValue(WrapToT<T>(difference));
    }
    ReportChange(current, GetValue());
}

template <class T>
void NumericValueBase<T>::Accept(TagValueVisitor& visitor)
{
    // The visitor receives the tag as NumericValueBase<T>, so a derived class that does not
    // override this, such as DurationTagValue, arrives as its number type.
    visitor.Visit(*this);
}

template <class T>
void NumericValueBase<T>::WriteTo(std::ostream& out) const
{
    const T value = GetValue();
    if constexpr (std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::int16_t>) {
        // The 8-bit types must be widened, or the stream would print them as characters: 65 would
        // come out as "A".
        out << static_cast<short>(value);
    } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> ||
                         std::is_same_v<T, std::uint32_t>) {
        out << static_cast<unsigned long>(value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        out << static_cast<int>(value); // a 32-bit long on the panel
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        out << static_cast<long long>(value);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        out << static_cast<unsigned long long>(value);
    } else {
        out << value;
    }
}

// The base starts with the full-range limits, and the data object created here belongs to this
// tag.
template <class T>
NumericValue<T>::NumericValue(T initial) : m_data(DataWord::Owned(std::make_unique<DataModel::Data<T>>(initial))), m_initial(initial)
{
}

// The initial value is only remembered for a reset; the current value stays what the data word
// already holds.
template <class T>
NumericValue<T>::NumericValue(DataWord data, T initial, const Limits& limits)
    : Base(limits), m_data(std::move(data)), m_initial(initial)
{
}

template <class T>
std::unique_ptr<TagValue> NumericValue<T>::Clone() const
{
    // The clone gets a data object of its own even when this tag borrows one, so changes to it do
    // not reach the original. Linked limits still point to the same tags, which must outlive the
    // clone too.
    auto clone = std::make_unique<NumericValue<T>>(DataWord::Owned(std::make_unique<DataModel::Data<T>>(GetRawValue())),
                                                   m_initial, this->GetLimits());
    clone->SetFlag(TagValue::FlagLocalCopy, true);
    return clone;
}

// The member templates are defined in this source file, so a further number type needs its own
// lines here and in the header's extern list.
template class NumericValueBase<std::int8_t>;
template class NumericValueBase<std::uint8_t>;
template class NumericValueBase<std::int16_t>;
template class NumericValueBase<std::uint16_t>;
template class NumericValueBase<std::int32_t>;
template class NumericValueBase<std::uint32_t>;
template class NumericValueBase<std::int64_t>;
template class NumericValueBase<std::uint64_t>;
template class NumericValueBase<float>;
template class NumericValueBase<double>;
template class NumericValue<std::int8_t>;
template class NumericValue<std::uint8_t>;
template class NumericValue<std::int16_t>;
template class NumericValue<std::uint16_t>;
template class NumericValue<std::int32_t>;
template class NumericValue<std::uint32_t>;
template class NumericValue<std::int64_t>;
template class NumericValue<std::uint64_t>;
template class NumericValue<float>;
template class NumericValue<double>;

// --- NumericValue<bool> ---

NumericValue<bool>::NumericValue(bool initial)
    : m_data(DataWord::Owned(std::make_unique<DataModel::Data<bool>>(initial))), m_initial(initial)
{
}

NumericValue<bool>::NumericValue(DataWord data, bool initial) : m_data(std::move(data)), m_initial(initial) {}

std::unique_ptr<TagValue> NumericValue<bool>::Clone() const
{
    auto clone = std::make_unique<NumericValue<bool>>(DataWord::Owned(std::make_unique<DataModel::Data<bool>>(GetValue())),
                                                      m_initial);
    clone->SetFlag(FlagLocalCopy, true);
    return clone;
}

bool NumericValue<bool>::StoreAndLog(bool value)
{
    // The old value has to be read before the store overwrites it. An unchanged value is dropped
    // later by LogTagValueChange.
    const bool old = GetValue();
    m_data->Store(value);
    if (UserLoggerAbs::Exists()) {
        LogTagValueChange<bool>(UserLoggerAbs::Instance(), *this, old, value);
    }
    return true;
}

void NumericValue<bool>::Accept(TagValueVisitor& visitor) { visitor.Visit(*this); }

// Writing the digits as text keeps the output independent of the stream's boolalpha setting.
void NumericValue<bool>::WriteTo(std::ostream& out) const { out << (GetValue() ? "1" : "0"); }

void NumericValue<bool>::Invert()
{
    // Held from the read to the store, so no other thread's change made under this lock can fall
    // between them and be lost.
    const DataModel::DataLock lock = m_data->Lock();
    m_data->Store(!m_data->GetUnlocked());
}
