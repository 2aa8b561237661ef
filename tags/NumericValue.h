#pragma once
// Numeric tag values: NumericValueBase<T> holds the four limits and the algorithms shared by
// every numeric class (typed setters with saturation and limit check, saturating getters,
// increment and decrement, texts); NumericValue<T> adds the data object and the initial value.
// NumericValue<bool> is a class of its own (no limits).

#include "platform/lq/DataModelData.h"
#include "tags/OwnedOrBorrowed.h"
#include "tags/TagValue.h"
#include "tags/TwoStateTagValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

// One limit: a constant of T, or a linked tag value (not owned) whose current value is the
// limit at the moment it is read.
template <class T>
struct TagLimit {
    T constant{};
    TagValue* linked = nullptr;
    bool isTag = false;
};

// The value type code of the C++ type a numeric tag holds.
template <class T>
constexpr int TagTypeCodeOf()
{
    if constexpr (std::is_same_v<T, std::int8_t>) {
        return TagTypeInt8;
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        return TagTypeUInt8;
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return TagTypeInt16;
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return TagTypeUInt16;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return TagTypeInt32;
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return TagTypeUInt32;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return TagTypeInt64;
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return TagTypeUInt64;
    } else if constexpr (std::is_same_v<T, float>) {
        return TagTypeFloat;
    } else {
        return TagTypeDouble;
    }
}

template <class T>
class NumericValueBase : public TagValue {
public:
    enum LimitSlot { SlotMaximum = 0, SlotHighLimit = 1, SlotLowLimit = 2, SlotMinimum = 3 };
    using Limits = std::array<TagLimit<T>, 4>;
    using ValueType = T;

    // The full range of T, all constants.
    static Limits DefaultLimits();

    std::uint32_t GetSize() const override { return sizeof(T); }
    bool IsFloatingPoint() const override;
    bool IsNumeric() const override { return true; }
    bool IsSigned() const override;
    bool AssignTo(TagValue& target) const override;
    int GetTypeCode() const override;

    bool SetFromDouble(double value) override;
    bool SetFromFloat(float value) override;
    bool SetFromUInt64(std::uint64_t value) override;
    bool SetFromUInt32(std::uint32_t value) override;
    bool SetFromUInt16(std::uint16_t value) override;
    bool SetFromUInt8(std::uint8_t value) override;
    bool SetFromInt64(std::int64_t value) override;
    bool SetFromInt32(std::int32_t value) override;
    bool SetFromInt16(std::int16_t value) override;
    bool SetFromInt8(std::int8_t value) override;
    bool SetFromBool(bool value) override;

    bool AsBool() const override;
    std::int8_t AsInt8() const override;
    std::int16_t AsInt16() const override;
    std::int32_t AsInt32() const override;
    std::int64_t AsInt64() const override;
    std::uint8_t AsUInt8() const override;
    std::uint16_t AsUInt16() const override;
    std::uint32_t AsUInt32() const override;
    std::uint64_t AsUInt64() const override;
    float AsFloat() const override;
    double AsDouble() const override;

    std::string ToString() const override;
    void IncrementBy(std::uint32_t step, bool stopAtLimit) override;
    void DecrementBy(std::uint32_t step, bool stopAtLimit) override;
    void Accept(TagValueVisitor& visitor) override;
    void WriteTo(std::ostream& out) const override;

    virtual void SetMinimum(T value) { m_limits[SlotMinimum].constant = value; }
    virtual void SetMaximum(T value) { m_limits[SlotMaximum].constant = value; }
    virtual void SetLowLimit(T value) { m_limits[SlotLowLimit].constant = value; }
    virtual void SetHighLimit(T value) { m_limits[SlotHighLimit].constant = value; }
    virtual T GetValue() const { return GetRawValue(); }
    virtual Limits& GetLimits() { return m_limits; }
    virtual const Limits& GetLimits() const { return m_limits; }
    virtual T GetMinimum() const { return ReadLimit(SlotMinimum); }
    virtual T GetMaximum() const { return ReadLimit(SlotMaximum); }
    virtual T GetLowLimit() const { return ReadLimit(SlotLowLimit); }
    virtual T GetHighLimit() const { return ReadLimit(SlotHighLimit); }
    // Stores as it is: no conversion, no limit check, no logging.
    virtual void SetRawValue(T value) { StoreValue(value); }
    // Reads the current value under the data object's lock.
    virtual T GetRawValue() const = 0;
    virtual T GetInitialValue() const = 0;

protected:
    NumericValueBase() : m_limits(DefaultLimits()) {}
    explicit NumericValueBase(const Limits& limits) : m_limits(limits) {}

    // Stores under the data object's lock and notifies on a change; true when it changed.
    virtual bool StoreValue(T value) = 0;
    // Hands a change made by a setter or by increment/decrement to the user action log.
    virtual void ReportChange(T oldValue, T newValue);

    template <class S>
    bool SetTyped(S argument);

private:
    T ReadLimit(LimitSlot slot) const;

    Limits m_limits;
};

template <class T>
class NumericValue : public NumericValueBase<T> {
public:
    using Base = NumericValueBase<T>;
    using typename Base::Limits;
    using DataWord = OwnedOrBorrowed<DataModel::Data<T>>;

    explicit NumericValue(T initial = T{});
    // Takes the data word over (owned or borrowed), copies the limits as they are.
    NumericValue(DataWord data, T initial, const Limits& limits);

    std::unique_ptr<TagValue> Clone() const override;
    void ResetToInitialValue() override { this->SetRawValue(m_initial); }
    DataModel::DataAbs* GetData() override { return m_data.Get(); }
    const DataModel::DataAbs* GetData() const override { return m_data.Get(); }
    DataModel::Data<T>* GetTypedData() const { return m_data.Get(); }

    T GetRawValue() const override { return m_data->Get(); }
    T GetInitialValue() const override { return m_initial; }

protected:
    bool StoreValue(T value) override { return m_data->Store(value); }

private:
    DataWord m_data;
    T m_initial;
};

// A plain two-state tag. Setters store 1 for any non-zero argument, never look at a limit
// check and always answer true; a change goes to the user action log.
template <>
class NumericValue<bool> : public TwoStateTagValue {
public:
    using DataWord = OwnedOrBorrowed<DataModel::Data<bool>>;

    explicit NumericValue(bool initial = false);
    NumericValue(DataWord data, bool initial);

    std::unique_ptr<TagValue> Clone() const override;
    bool IsNumeric() const override { return true; }
    int GetTypeCode() const override { return TagTypeBool; }

    void ResetToInitialValue() override { m_data->Store(m_initial); }
    DataModel::DataAbs* GetData() override { return m_data.Get(); }
    const DataModel::DataAbs* GetData() const override { return m_data.Get(); }
    DataModel::Data<bool>* GetTypedData() const { return m_data.Get(); }
    void Accept(TagValueVisitor& visitor) override;
    void WriteTo(std::ostream& out) const override;

    // Inverts the value without logging.
    void Invert();

    bool GetValue() const { return m_data->Get(); }
    bool GetInitialValue() const { return m_initial; }

private:
    bool GetState() const override { return GetValue(); }
    bool StoreState(bool value) override { return StoreAndLog(value); }
    bool StoreAndLog(bool value);

    DataWord m_data;
    bool m_initial;
};

extern template class NumericValueBase<std::int8_t>;
extern template class NumericValueBase<std::uint8_t>;
extern template class NumericValueBase<std::int16_t>;
extern template class NumericValueBase<std::uint16_t>;
extern template class NumericValueBase<std::int32_t>;
extern template class NumericValueBase<std::uint32_t>;
extern template class NumericValueBase<std::int64_t>;
extern template class NumericValueBase<std::uint64_t>;
extern template class NumericValueBase<float>;
extern template class NumericValueBase<double>;
extern template class NumericValue<std::int8_t>;
extern template class NumericValue<std::uint8_t>;
extern template class NumericValue<std::int16_t>;
extern template class NumericValue<std::uint16_t>;
extern template class NumericValue<std::int32_t>;
extern template class NumericValue<std::uint32_t>;
extern template class NumericValue<std::int64_t>;
extern template class NumericValue<std::uint64_t>;
extern template class NumericValue<float>;
extern template class NumericValue<double>;
