#include "recipes/RecipeColumns.h"

#include "tags/NumericConversion.h"
#include "tags/NumericValue.h"
#include "tags/TagValue.h"
#include "utility/CharsetConversion.h"
#include "utility/Utf8Text.h"

#include <algorithm>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace Recipes {

namespace {

const ElementKey kZeroKey{};


bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Plain decimal numbers (every field the runtime writes) are read without the C library's locale
// and errno; anything else (a sign or blanks the C library accepts) goes the long way.
template <class N>
bool ParsePlainDecimal(const std::string& text, N& value)
{
    // Ends where the C library would end: at the first character that is no digit, which must
    // be the string's terminating zero.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && *stop == '\0';
}

bool ParseSigned(const std::string& text, std::int64_t& value)
{
    if (text.empty()) {
        return false;
    }
    if (IsDigit(text[0]) || (text[0] == '-' && text.size() > 1 && IsDigit(text[1]))) {
        return ParsePlainDecimal(text, value);
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

bool ParseUnsigned(const std::string& text, std::uint64_t& value)
{
    if (text.empty() || text[0] == '-') {
        return false;
    }
    if (IsDigit(text[0])) {
        return ParsePlainDecimal(text, value);
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

bool ParseDouble(const std::string& text, double& value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(value);
}

// A column's copy of a number tag's value. The copy is the recipe's own: no screen watches it and
// no other thread touches it, so it keeps a plain number, without the data object's lock and
// change notification, which every load would otherwise pass twice per element (once storing
// the field's value, once reading it for the tag). Conversions, saturation and texts are the
// number tag's own, as is the copy's rule of a local copy without limit check.
template <class T>
class ColumnNumber final : public NumericValueBase<T>, public PlainNumberBits {
public:
    using Base = NumericValueBase<T>;
    ColumnNumber(T value, T initial, const typename Base::Limits& limits)
        : Base(limits), m_value(value), m_initial(initial)
    {
        this->SetFlag(TagValue::FlagLocalCopy, true);
    }
    std::unique_ptr<TagValue> Clone() const override
    {
        auto clone = std::make_unique<ColumnNumber>(m_value, m_initial, this->GetLimits());
        clone->SetFlag(TagValue::FlagLimitCheck, this->IsLimitCheckOn());
        return clone;
    }
    void ResetToInitialValue() override { m_value = m_initial; }
    DataModel::DataAbs* GetData() override { return nullptr; }
    const DataModel::DataAbs* GetData() const override { return nullptr; }
    T GetValue() const override { return m_value; }
    T GetRawValue() const override { return m_value; }
    T GetInitialValue() const override { return m_initial; }
    bool Bits(std::uint64_t& bits) const override
    {
        bits = 0;
        std::memcpy(&bits, &m_value, sizeof m_value);
        if constexpr (std::is_floating_point_v<T>) {
            return m_value != T{0};
        }
        return true;
    }
    void SetBits(std::uint64_t bits) override { std::memcpy(&m_value, &bits, sizeof m_value); }

protected:
    bool StoreValue(T value) override
    {
        const bool changed = !TagConversion::Equal(value, m_value);
        m_value = value;
        return changed;
    }
    // A local copy never goes to the user action log.
    void ReportChange(T, T) override {}

private:
    T m_value;
    T m_initial;
};

template <class T>
bool MakeColumnNumber(const TagValue& tag, std::unique_ptr<TagValue>& value)
{
    // Only the plain number class: a class derived from it may read or clone itself otherwise.
    if (typeid(tag) != typeid(NumericValue<T>)) {
        return false;
    }
    const auto& number = static_cast<const NumericValue<T>&>(tag);
    value = std::make_unique<ColumnNumber<T>>(number.GetRawValue(), number.GetInitialValue(), number.GetLimits());
    return true;
}

// The column's own copy of the tag's value: a plain number for a number tag, a clone otherwise.
std::unique_ptr<TagValue> ColumnValueOf(const TagValue& tag)
{
    std::unique_ptr<TagValue> value;
    if (MakeColumnNumber<std::int8_t>(tag, value) || MakeColumnNumber<std::uint8_t>(tag, value) ||
        MakeColumnNumber<std::int16_t>(tag, value) || MakeColumnNumber<std::uint16_t>(tag, value) ||
        MakeColumnNumber<std::int32_t>(tag, value) || MakeColumnNumber<std::uint32_t>(tag, value) ||
        MakeColumnNumber<std::int64_t>(tag, value) || MakeColumnNumber<std::uint64_t>(tag, value) ||
        MakeColumnNumber<float>(tag, value) || MakeColumnNumber<double>(tag, value)) {
        return value;
    }
    return tag.Clone();
}

} // namespace

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::uint32_t NumericFieldWidth(int typeCode)
{
    switch (typeCode) {
    case TagTypeBool: return 1;
    case TagTypeInt8:
    case TagTypeUInt8: return 4;
    case TagTypeInt16:
    case TagTypeUInt16: return 6;
    case TagTypeInt32:
    case TagTypeUInt32: return 11;
    case TagTypeInt64:
    case TagTypeUInt64: return 21;
    case TagTypeFloat: return 14;
    case TagTypeDouble: return 25;
    default: return 1;
    }
}

namespace {

// The length of the control, separator or direction character that starts at `pos` of a
// well-formed text (0: none there): C1 controls (C2 80..9F), the line and paragraph separators
// and the embedding and override marks (E2 80 A8..AE), the isolates (E2 81 A6..A9) and the
// byte-order mark (EF BB BF).
std::size_t UnicodeControlAt(std::string_view text, std::size_t pos)
{
    const auto at = [&text, pos](std::size_t i) {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u;
    };
    if (at(0) == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F) {
        return 2;
    }
    if (at(0) == 0xE2 && ((at(1) == 0x80 && at(2) >= 0xA8 && at(2) <= 0xAE) ||
                          (at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9))) {
        return 3;
    }
    return at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
}

} // namespace

std::string WithoutControlCharacters(std::string text)
{
    if (!IsAscii(text)) {
        text = KTN::Utility::RepairUtf8(text);
    }
    std::string blanked;
    blanked.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const std::size_t control = byte >= 0x80 ? UnicodeControlAt(text, pos) : 0;
        if (byte < 0x20 || byte == 0x7F || control != 0) {
            // One blank for one character: the name keeps its length in the table's units.
            blanked += ' ';
            pos += std::max<std::size_t>(control, 1);
        } else {
            blanked += text[pos++];
        }
    }
    return blanked;
}

std::uint32_t Utf16Length(const std::string& text)
{
    if (IsAscii(text)) {
        return static_cast<std::uint32_t>(text.size());
    }
    return static_cast<std::uint32_t>(KTN::Utility::Utf8ToWide(text).size());
}

std::string CutToUtf16Units(const std::string& text, std::uint32_t units)
{
    if (IsAscii(text)) {
        return text.substr(0, units);
    }
    // Through the wide form also when it fits: an ill-formed part comes back as U+FFFD.
    const std::u16string wide = KTN::Utility::Utf8ToWide(text);
    std::size_t cut = std::min<std::size_t>(units, wide.size());
    // Never between the two halves of a surrogate pair.
    if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) {
        --cut;
    }
    std::string out;
    KTN::Utility::ConvertUtf16LEToUtf8(std::u16string_view(wide).substr(0, cut), out);
    return out;
}

std::string FormatRecipeFloat(double value, bool isDouble)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, isDouble ? "%.17e" : "%.7e", value);
    std::string text(buffer);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    if (isDouble) {
        // Three exponent digits, as the file has always held them.
        while (text.size() - (e + 2) < 3) {
            text.insert(e + 2, "0");
        }
    } else if (text.size() - e > 4) {
        text.erase(e + 2, 1);
    }
    return text;
}

const ElementKey& RecipeColumn::GetKey() const
{
    return kZeroKey;
}

bool RecipeProtectionColumn::FieldText(std::string& text) const
{
    text = m_protected ? "*" : " ";
    return true;
}

bool RecipeProtectionColumn::ParseField(const std::string& text)
{
    m_protected = text.find('*') != std::string::npos;
    return true;
}

bool RecipeNameColumn::FieldText(std::string& text) const
{
    text = CutToUtf16Units(WithoutControlCharacters(m_name), m_width);
    return true;
}

bool RecipeNameColumn::ParseField(const std::string& text)
{
    // A table written by an older writer may hold them; the entry list never shows them.
    m_name = WithoutControlCharacters(text);
    return true;
}

RecipeValueColumn::RecipeValueColumn(const RecipeElementInfo& element, TagValue& tag)
    : m_element(element), m_tag(tag), m_value(ColumnValueOf(tag))
{
    if (m_value) {
        m_value->SetLimitCheck(false);
    }
    m_plain = dynamic_cast<PlainNumberBits*>(m_value.get());
}

RecipeValueColumn::~RecipeValueColumn() = default;

void RecipeValueColumn::LoadFromTag()
{
    if (m_value) {
        m_tag.AssignTo(*m_value);
    }
}

void RecipeValueColumn::ResetToDefault()
{
    if (m_value) {
        m_value->ResetToInitialValue();
    }
}

void RecipeValueColumn::StoreToTag()
{
    if (m_value) {
        m_value->AssignTo(m_tag);
    }
}

bool RecipeValueColumn::ParseField(const std::string& text)
{
    if (!m_value) {
        return false;
    }
    TagValue& value = *m_value;
    if (!value.IsNumeric()) {
        // A text setter answers false for the text it holds already: that is no failure.
        return value.SetFromString(text) || value.ToString() == text;
    }
    if (value.IsFloatingPoint()) {
        double number = 0;
        return ParseDouble(text, number) && value.SetFromDouble(number);
    }
    if (value.IsSigned() || value.IsBool()) {
        std::int64_t number = 0;
        return ParseSigned(text, number) && value.SetFromInt64(number);
    }
    std::uint64_t number = 0;
    return ParseUnsigned(text, number) && value.SetFromUInt64(number);
}

void RecipeValueColumn::CopyFrom(const RecipeColumn& other)
{
    if (m_value && other.GetValue() != nullptr) {
        other.GetValue()->AssignTo(*m_value);
    }
}

bool RecipeTagColumn::DiffersFromTag() const
{
    return m_value && m_value->AsInt64() != m_tag.AsInt64();
}

bool RecipeTagColumn::FieldText(std::string& text) const
{
    text = m_value ? m_value->ToString() : std::string();
    return Utf16Length(text) <= GetFieldWidth();
}

std::uint32_t RecipeTagColumn::GetFieldWidth() const
{
    return NumericFieldWidth(m_tag.GetTypeCode());
}

bool RecipeFloatColumn::DiffersFromTag() const
{
    return m_value && m_value->AsDouble() != m_tag.AsDouble();
}

bool RecipeFloatColumn::FieldText(std::string& text) const
{
    text = m_value ? FormatRecipeFloat(m_value->AsDouble(), m_tag.GetSize() > 4) : std::string();
    return Utf16Length(text) <= GetFieldWidth();
}

std::uint32_t RecipeFloatColumn::GetFieldWidth() const
{
    return m_tag.GetSize() > 4 ? 25 : 14;
}

RecipeStringColumn::RecipeStringColumn(const RecipeElementInfo& element, TagValue& tag)
    : RecipeValueColumn(element, tag), m_width(tag.GetSize())
{
}

bool RecipeStringColumn::DiffersFromTag() const
{
    return m_value && m_value->ToString() != m_tag.ToString();
}

bool RecipeStringColumn::FieldText(std::string& text) const
{
    text = m_value ? WithoutControlCharacters(m_value->ToString()) : std::string();
    return Utf16Length(text) <= m_width;
}

} // namespace Recipes
