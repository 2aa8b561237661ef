#pragma once
// A time span in milliseconds. It behaves as a signed 64-bit value on its count (type code 6,
// told apart by IsDuration); the duration's header and reserved words are kept as they are.

#include "platform/lq/DataModelData.h"
#include "tags/NumericValue.h"

#include <cstdint>
#include <memory>

class DurationTagValue : public NumericValueBase<std::int64_t> {
public:
    DurationTagValue(std::uint32_t header, std::int64_t initialMilliseconds);

    std::unique_ptr<TagValue> Clone() const override;
    bool IsDuration() const override { return true; }
    // Durations are not assigned to other values.
    bool AssignTo(TagValue&) const override { return false; }
    bool SetFromBool(bool value) override;
    // Durations keep their value on a reset.
    void ResetToInitialValue() override {}
    DataModel::DataAbs* GetData() override { return m_data.get(); }
    const DataModel::DataAbs* GetData() const override { return m_data.get(); }
    DataModel::Data<DataModel::Duration>* GetTypedData() const { return m_data.get(); }
    void WriteTo(std::ostream& out) const override;

    std::int64_t GetRawValue() const override;
    std::int64_t GetInitialValue() const override { return m_initial; }

protected:
    bool StoreValue(std::int64_t milliseconds) override;

private:
    std::unique_ptr<DataModel::Data<DataModel::Duration>> m_data;
    std::int64_t m_initial;
};
