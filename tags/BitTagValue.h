#pragma once
// A two-state tag that carries the extension record of its definition (words, byte, flags and a
// linked tag). Setters store 1 for any non-zero argument, answer true and are never logged.

#include "platform/lq/DataModelData.h"
#include "tags/TwoStateTagValue.h"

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

class BitTagValue : public TwoStateTagValue {
public:
    BitTagValue(const BitExtension& extension, std::uint16_t bitOrdinal, bool initial = false);

    std::unique_ptr<TagValue> Clone() const override;
    int GetTypeCode() const override { return TagTypeBit; }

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
    bool GetState() const override { return GetValue(); }
    bool StoreState(bool value) override
    {
        m_data->Store(value);
        return true;
    }

    BitExtension m_extension;
    TagValue* m_linked = nullptr;
    std::uint16_t m_bitOrdinal = 0;
    std::unique_ptr<DataModel::Data<bool>> m_data;
};
