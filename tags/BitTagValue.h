#pragma once
// A two-state tag that carries the extension record of its definition (words, byte, flags and a
// linked tag). Setters store 1 for any non-zero argument, answer true and are never logged.

#include "platform/lq/DataModelData.h"
#include "tags/TagValue.h"

#include <array>
#include <cstdint>
#include <memory>

struct BitExtension {
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;
    std::uint32_t word3 = 0;
    std::uint8_t byte = 0;
    std::array<std::uint8_t, 4> flags{}; // each 0 or 1
};

class BitTagValue : public TagValue {
public:
    BitTagValue(const BitExtension& extension, std::uint16_t bitOrdinal, bool initial = false);

    std::unique_ptr<TagValue> Clone() const override;
    std::uint32_t GetSize() const override { return 1; }
    bool IsBool() const override { return true; }
    bool AssignTo(TagValue& target) const override { return target.SetFromBool(GetValue()); }
    int GetTypeCode() const override { return TagTypeBit; }

    bool SetFromDouble(double value) override { return Store(value != 0.0); }
    bool SetFromFloat(float value) override { return Store(value != 0.0f); }
    bool SetFromUInt64(std::uint64_t value) override { return Store(value != 0); }
    bool SetFromUInt32(std::uint32_t value) override { return Store(value != 0); }
    bool SetFromUInt16(std::uint16_t value) override { return Store(value != 0); }
    bool SetFromUInt8(std::uint8_t value) override { return Store(value != 0); }
    bool SetFromInt64(std::int64_t value) override { return Store(value != 0); }
    bool SetFromInt32(std::int32_t value) override { return Store(value != 0); }
    bool SetFromInt16(std::int16_t value) override { return Store(value != 0); }
    bool SetFromInt8(std::int8_t value) override { return Store(value != 0); }
    bool SetFromBool(bool value) override { return Store(value); }

    bool AsBool() const override { return GetValue(); }
    std::int8_t AsInt8() const override { return GetValue() ? 1 : 0; }
    std::int16_t AsInt16() const override { return GetValue() ? 1 : 0; }
    std::int32_t AsInt32() const override { return GetValue() ? 1 : 0; }
    std::int64_t AsInt64() const override { return GetValue() ? 1 : 0; }
    std::uint8_t AsUInt8() const override { return GetValue() ? 1 : 0; }
    std::uint16_t AsUInt16() const override { return GetValue() ? 1 : 0; }
    std::uint32_t AsUInt32() const override { return GetValue() ? 1 : 0; }
    std::uint64_t AsUInt64() const override { return GetValue() ? 1 : 0; }
    float AsFloat() const override { return GetValue() ? 1.0f : 0.0f; }
    double AsDouble() const override { return GetValue() ? 1.0 : 0.0; }

    std::string ToString() const override { return GetValue() ? "1" : "0"; }
    DataModel::DataAbs* GetData() override { return m_data.get(); }
    const DataModel::DataAbs* GetData() const override { return m_data.get(); }
    DataModel::Data<bool>* GetTypedData() const { return m_data.get(); }
    void Accept(TagValueVisitor& visitor) override;
    void WriteTo(std::ostream& out) const override;

    bool GetValue() const { return m_data->Get(); }

    const BitExtension& GetExtension() const { return m_extension; }
    BitExtension& GetExtension() { return m_extension; }
    std::uint16_t GetBitOrdinal() const { return m_bitOrdinal; }
    // The value of the tag the extension record names; set by the tag set-up after all tags exist.
    TagValue* GetLinkedValue() const { return m_linked; }
    void SetLinkedValue(TagValue* linked) { m_linked = linked; }

private:
    bool Store(bool value)
    {
        m_data->Store(value);
        return true;
    }

    BitExtension m_extension;
    TagValue* m_linked = nullptr;
    std::uint16_t m_bitOrdinal = 0;
    std::unique_ptr<DataModel::Data<bool>> m_data;
};
