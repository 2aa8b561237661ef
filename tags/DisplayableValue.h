#pragma once
// One tag value bound to a presentation: number format kind, decimals, the project's display
// format (unit, scaling, width, leading zeros), a label layout and a password presentation.
// GetText turns the value into text, SetFromText a typed text back into the value. Used by one
// thread at a time; the value is read and written through its own lock.

#include "tags/ConstDynamic.h"
#include "tags/DisplayFormat.h"
#include "tags/TagValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

class DisplayableValue {
public:
    static constexpr std::uint16_t NoFormatId = 0xFFFF;

    // The registry's value of the id, borrowed; an unknown id leaves the object without a value.
    DisplayableValue(std::uint32_t tagId, std::uint8_t kind, const DisplayFormatTable* table, std::uint16_t formatIndex,
                     std::uint8_t labelLayout);
    // Owns the value (no format table, format index 0, layout 0).
    template <class U, class = std::enable_if_t<std::is_base_of_v<TagValue, U>>>
    DisplayableValue(std::unique_ptr<U> value, bool password, std::uint8_t kind)
        : DisplayableValue(OwnedTag{}, std::unique_ptr<TagValue>(std::move(value)), password, kind)
    {
    }
    DisplayableValue(TagValue* borrowed, std::uint8_t kind, const DisplayFormatTable* table, std::uint16_t formatIndex,
                     std::uint8_t labelLayout);
    DisplayableValue(std::shared_ptr<TagValue> shared, std::uint8_t kind, const DisplayFormatTable* table,
                     std::uint16_t formatIndex, std::uint8_t labelLayout);
    template <class U, class = std::enable_if_t<std::is_base_of_v<TagValue, U>>>
    DisplayableValue(std::unique_ptr<U> value, std::uint8_t kind, const DisplayFormatTable* table,
                     std::uint16_t formatIndex, std::uint8_t labelLayout)
        : DisplayableValue(OwnedTag{}, std::unique_ptr<TagValue>(std::move(value)), kind, table, formatIndex, labelLayout)
    {
    }
    DisplayableValue(const DisplayableValue&) = delete;
    DisplayableValue& operator=(const DisplayableValue&) = delete;
    virtual ~DisplayableValue() = default;

    // The current value as text; reveal skips the password presentation. The reference stays
    // valid until the next GetText on this object.
    const std::string& GetText(bool reveal = false);
    // The unit text around GetText(false) by the label layout.
    std::string GetLabeledText();
    // Parses text and writes it through the value's typed setter; the setter's answer. A text
    // that holds no number of the kind is refused (false, nothing written).
    bool SetFromText(const std::string& text);
    bool ParseText(TagValue* value, const std::string& text);
    // A new object owning a clone of the value with the same kind, table, index and layout; null
    // without a value.
    std::unique_ptr<DisplayableValue> Clone() const;

    const DisplayFormat* GetFormatEntry() const;
    std::string GetFormatText() const;
    std::uint8_t GetFormatAttribute() const;
    std::uint16_t GetSelectedFormatId() const;
    bool IsFormatStale() const;

    void SetDecimals(std::uint8_t decimals) { m_decimals = decimals; }
    void SetFormat(const DisplayFormatTable* table, std::uint16_t formatIndex, std::uint8_t kind);
    void SetPasswordMode(bool password, bool fixedMask);
    void CopyFormat(const DisplayableValue* other);
    // Writes other's current value through this value's typed setter (AssignTo).
    bool AssignValueFrom(const DisplayableValue& other);

    void SetRaw(bool raw) { m_raw = raw; }
    bool IsRaw() const { return m_raw; }
    void SetLabelLayout(std::uint8_t layout) { m_labelLayout = layout; }
    std::uint8_t GetLabelLayout() const { return m_labelLayout; }
    std::uint8_t GetKind() const { return m_kind; }
    std::uint8_t GetDecimals() const { return m_decimals; }
    // In password presentation, or over a secret tag (one a login reads its password from).
    bool IsPassword() const { return m_password || (GetValue() != nullptr && GetValue()->IsSensitive()); }
    bool IsFixedMask() const { return m_fixedMask; }
    const DisplayFormatTable* GetFormatTable() const { return m_table; }
    std::uint16_t GetFormatIndex() const { return m_formatIndex; }

    TagValue* GetValue() const { return m_word.HasValue() ? m_word.Get() : m_shared.get(); }
    bool HasValue() const { return GetValue() != nullptr; }

private:
    struct OwnedTag {};
    DisplayableValue(OwnedTag, std::unique_ptr<TagValue> value, bool password, std::uint8_t kind);
    DisplayableValue(OwnedTag, std::unique_ptr<TagValue> value, std::uint8_t kind, const DisplayFormatTable* table,
                     std::uint16_t formatIndex, std::uint8_t labelLayout);
    DisplayableValue(std::uint8_t kind, const DisplayFormatTable* table, std::uint16_t formatIndex,
                     std::uint8_t labelLayout);
    // The display format that applies, noting its id as the last one used.
    const DisplayFormat* UseFormat();
    void FormatWithFormat(TagValue& value, const DisplayFormat& format);
    void FormatPlain(TagValue& value);

    ConstDynamic m_word;
    std::shared_ptr<TagValue> m_shared;
    const DisplayFormatTable* m_table = nullptr;
    std::uint16_t m_formatIndex = 0;
    std::uint16_t m_lastFormatId = NoFormatId;
    std::uint8_t m_kind = 0;
    std::uint8_t m_decimals = 0;
    bool m_raw = false;
    bool m_password = false;
    bool m_fixedMask = false;
    std::uint8_t m_labelLayout = 0;
    std::string m_text;
};
