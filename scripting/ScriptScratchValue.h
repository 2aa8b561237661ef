#pragma once
// The value a numeric constant operand is read into: a stand-alone numeric value of T with the
// typed setters, limits and conversions of every numeric tag, but held in a plain member. No other
// thread and no observer ever sees it and, being a local copy, its changes are never logged, so
// the data object's lock and notification that a tag's value needs would only cost time in every
// command that reads a constant.

#include "tags/NumericValue.h"

#include <memory>

template <class T>
class ScriptScratchValue final : public NumericValueBase<T> {
public:
    ScriptScratchValue() { this->SetFlag(TagValue::FlagLocalCopy | TagValue::FlagStandAlone, true); }

    std::unique_ptr<TagValue> Clone() const override
    {
        auto clone = std::make_unique<NumericValue<T>>(m_value);
        clone->SetFlag(TagValue::FlagLocalCopy, true);
        return clone;
    }
    DataModel::DataAbs* GetData() override { return nullptr; }
    const DataModel::DataAbs* GetData() const override { return nullptr; }

    T GetRawValue() const override { return m_value; }
    T GetInitialValue() const override { return T{}; }

protected:
    // Equal values keep the stored one, as a tag's data object does (0.0 stays over -0.0).
    bool StoreValue(T value) override
    {
        if (m_value == value) {
            return false;
        }
        m_value = value;
        return true;
    }
    void ReportChange(T, T) override {}

private:
    T m_value{};
};
