#pragma once
// A text tag. The text is UTF-8; the encoding of its data object only limits how much text
// fits (the maximum length counts encoded bytes).

#include "platform/lq/DataModelData.h"
#include "tags/TagValue.h"

#include <cstdint>
#include <memory>
#include <string>

class StringTagValue : public TagValue {
public:
    StringTagValue(std::uint16_t maxLength, DataModel::StrEncoding::Type encoding);
    StringTagValue(const std::string& initialText, DataModel::StrEncoding::Type encoding, std::uint8_t layout,
                   std::uint16_t maxLength);

    std::unique_ptr<TagValue> Clone() const override;
    std::uint32_t GetSize() const override { return m_maxLength; }
    bool IsString() const override { return true; }
    // The target's SetFromString with this text.
    bool AssignTo(TagValue& target) const override { return target.SetFromString(GetText()); }
    int GetTypeCode() const override { return TagTypeString; }
    bool SetFromString(const std::string& text) override { return SetText(text); }
    std::string ToString() const override { return GetText(); }
    void ResetToInitialValue() override;
    DataModel::DataAbs* GetData() override { return m_data.get(); }
    const DataModel::DataAbs* GetData() const override { return m_data.get(); }
    DataModel::Data<DataModel::String>* GetTypedData() const { return m_data.get(); }
    void Accept(TagValueVisitor& visitor) override;
    void WriteTo(std::ostream& out) const override;

    // A copy of the current text, taken under the data lock.
    std::string GetText() const;
    // Fits the text to the encoding and limit and stores it; false when it cannot be encoded or
    // is the current text. A change goes to the user action log.
    bool SetText(const std::string& text);
    DataModel::StrEncoding::Type GetEncoding() const;
    // A copy of the stored text value, taken under the data lock.
    DataModel::String CopyData() const { return m_data->Get(); }

private:
    std::unique_ptr<DataModel::Data<DataModel::String>> m_data;
    std::uint16_t m_maxLength;
};

// A string value of no tag, never logged (flag bits 0 and 1 set, 4 cleared); the caller owns it.
std::unique_ptr<StringTagValue> CreateLocalStringValue(std::uint16_t maxLength, DataModel::StrEncoding::Type encoding);
