#pragma once
// The gauge of one value type: how it reads its tag, the tag's limits and its scale bounds, and
// in which precision it maps them to angles (single precision for the 8- and 16-bit types and
// float, double precision for the others). The signed 8-bit class also shows bool tags.

#include "controls/gauges/Gauge.h"
#include "tags/NumericValue.h"

#include <type_traits>

template <class T>
class TypedGauge final : public Gauge {
public:
    using Precision = std::conditional_t<(std::is_integral_v<T> && sizeof(T) <= 2) || std::is_same_v<T, float>,
                                         float, double>;

    TypedGauge(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services,
               const ObjectHeader& header, const GaugeRecord& record)
        : Gauge(parent, binder, services, header, record)
    {
    }
    ~TypedGauge() override;

    bool IsIntegerGauge() const override { return !std::is_floating_point_v<T>; }
    bool IsRangeValid() const override;

protected:
    void BindValueTag(const GaugeRecord& record) override;
    void UnbindValueTag() override;
    DataModel::DataAbs* ValueData() const override;
    bool IsLimitData(const DataModel::DataAbs* changed) const override;
    int32_t ComputeNeedleAngle() override;
    GaugeMath::RangeAngles ComputeRangeAngles() override;
    GaugeMath::MarkSeries ComputeMarkSeries(uint32_t maxCount, float step) override;
    void TakeTagLimit(ConstDynamic& bound, bool maximum) override;
    std::unique_ptr<TagValue> MakeDisplayValueObject() const override;
    double ValueAsDouble() const override;

private:
    static Precision Read(const TagValue* value);
    // The low or high limit in the gauge's precision; a bool tag's are 0 and 1.
    Precision Limit(bool high) const;

    TagValue* m_value = nullptr;
    NumericValueBase<T>* m_typed = nullptr;
    TagValue* m_highTag = nullptr;
    TagValue* m_lowTag = nullptr;
};

extern template class TypedGauge<int8_t>;
extern template class TypedGauge<int16_t>;
extern template class TypedGauge<int32_t>;
extern template class TypedGauge<int64_t>;
extern template class TypedGauge<uint8_t>;
extern template class TypedGauge<uint16_t>;
extern template class TypedGauge<uint32_t>;
extern template class TypedGauge<uint64_t>;
extern template class TypedGauge<float>;
extern template class TypedGauge<double>;
