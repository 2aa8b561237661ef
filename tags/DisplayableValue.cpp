/*
 * Turns a tag value into text and typed text back into a value. Both directions first ask the
 * format table for the display format that currently applies and fall back to plain handling when
 * there is none. That lookup also notes the format's id, which the staleness check later compares
 * with the selector's current one. The text is rebuilt on every request and masked last. The value
 * comes from the operand word or, when that is empty, from the shared pointer.
 */
#include "tags/DisplayableValue.h"

#include "tags/RunnerTextsAbs.h"
#include "tags/TagRegistry.h"
#include "tags/ValueFormatting.h"
#include "utility/StringUtilities.h"

namespace {

std::string UnitText(const DisplayFormat& format)
{
    return RunnerTextsSlot::Get().GetText(static_cast<std::int32_t>(format.unitTextId));
}

// V selects the request type, here double or a signed or unsigned 64-bit integer. Several
// neighbouring parameters have the same type, so swapped arguments would still compile.
template <class V>
FormatRequest<V> MakeRequest(bool raw, std::uint8_t kind, bool leadingZeros, std::uint8_t size, std::uint8_t width,
                             std::uint8_t decimals, std::uint8_t decimalsWithPoint, V value)
{
    FormatRequest<V> request;
    request.raw = raw;
    request.kind = kind;
    request.leadingZeros = leadingZeros;
    request.size = size;
    request.minimumWidth = width;
    request.decimals = decimals;
    request.decimalsWithPoint = decimalsWithPoint;
    request.value = value;
    return request;
}

} // namespace

DisplayableValue::DisplayableValue(std::uint8_t kind, const DisplayFormatTable* table, std::uint16_t formatIndex,
                                   std::uint8_t labelLayout)
    : m_table(table), m_formatIndex(formatIndex), m_kind(kind), m_labelLayout(labelLayout)
{
}

DisplayableValue::DisplayableValue(std::uint32_t tagId, std::uint8_t kind, const DisplayFormatTable* table,
                                   std::uint16_t formatIndex, std::uint8_t labelLayout)
    : DisplayableValue(kind, table, formatIndex, labelLayout)
{
    // An unknown id leaves the word at 0, and GetValue then returns null because the shared
    // pointer is empty too.
    if (TagValue* found = TagRegistry::Instance().Find(tagId)) {
        m_word = ConstDynamic::BorrowedFrom(found);
    }
}

// Without a table UseFormat finds nothing, so such a value takes the plain paths until SetFormat
// or CopyFormat supplies one.
DisplayableValue::DisplayableValue(OwnedTag, std::unique_ptr<TagValue> value, bool password, std::uint8_t kind)
    : DisplayableValue(kind, nullptr, 0, 0)
{
    m_word = ConstDynamic::Owned(std::move(value));
    m_password = password;
}

DisplayableValue::DisplayableValue(TagValue* borrowed, std::uint8_t kind, const DisplayFormatTable* table,
                                   std::uint16_t formatIndex, std::uint8_t labelLayout)
    : DisplayableValue(kind, table, formatIndex, labelLayout)
{
    if (borrowed != nullptr) {
        m_word = ConstDynamic::BorrowedFrom(borrowed);
    }
}

DisplayableValue::DisplayableValue(std::shared_ptr<TagValue> shared, std::uint8_t kind, const DisplayFormatTable* table,
                                   std::uint16_t formatIndex, std::uint8_t labelLayout)
    : DisplayableValue(kind, table, formatIndex, labelLayout)
{
    // The word stays empty here, which makes GetValue fall through to this pointer; a value in the
    // word would take precedence.
    m_shared = std::move(shared);
}

DisplayableValue::DisplayableValue(OwnedTag, std::unique_ptr<TagValue> value, std::uint8_t kind, const DisplayFormatTable* table,
                                   std::uint16_t formatIndex, std::uint8_t labelLayout)
    : DisplayableValue(kind, table, formatIndex, labelLayout)
{
    m_word = ConstDynamic::Owned(std::move(value));
}

const DisplayFormat* DisplayableValue::UseFormat()
{
    if (m_table == nullptr) {
        return nullptr;
    }
    const DisplayFormat* format = m_table->Find(m_formatIndex);
    if (format != nullptr) {
        // Find succeeded through this same selector, so it cannot be null here. When no format is
        // found, the id noted earlier stays.
        m_lastFormatId = m_table->GetSelector(m_formatIndex)->GetCurrentId();
    }
    return format;
}

void DisplayableValue::FormatWithFormat(TagValue& value, const DisplayFormat& d)
{
    const bool lz = d.leadingZeros != 0;
    if (value.IsBool()) {
        m_text = value.AsBool() ? "1" : "0";
    } else if (value.IsFloatingPoint()) {
        // Scaling is done in double, but the request carries the tag's own size, 4 bytes for a
        // float.
        const double scaled = DisplayFormat::ScaleFloating(d, value.AsDouble(), m_raw);
        FormatFloatingValue(m_text, MakeRequest(m_raw, m_kind, lz, static_cast<std::uint8_t>(value.GetSize()),
                                                d.minimumWidth, d.decimals, m_decimals, scaled));
    } else if (value.IsNumeric() && value.IsSigned()) {
        // The size is given as 8, not the tag's own, because the scaled result is 64 bits wide: an
        // 8-bit 100 scaled by 10 is 1000.
        const std::int64_t scaled = DisplayFormat::ScaleSigned(d, value.AsInt64(), m_raw);
        FormatSignedValue(m_text, MakeRequest(m_raw, m_kind, lz, 8, d.minimumWidth, d.decimals, m_decimals, scaled));
    } else if (value.IsNumeric()) {
        // A negative offset can take an unsigned value below zero: 10 with offset -40 and factor 1
        // reads -30, where the unsigned path would clamp to 0. ParseText uses the same condition,
        // and the two must stay in step so that a shown text can be read back.
        if (d.scalingKind != DisplayFormat::ScalingNone && d.offset < 0) {
            const std::int64_t scaled = DisplayFormat::ScaleSigned(d, static_cast<std::int64_t>(value.AsUInt64()), m_raw);
            FormatSignedValue(m_text, MakeRequest(m_raw, m_kind, lz, 8, d.minimumWidth, d.decimals, m_decimals, scaled));
        } else {
            const std::uint64_t scaled = DisplayFormat::ScaleUnsigned(d, value.AsUInt64(), m_raw);
            FormatUnsignedValue(m_text, MakeRequest(m_raw, m_kind, lz, 8, d.minimumWidth, d.decimals, m_decimals, scaled));
        }
    } else if (value.IsString()) {
        m_text = FormatTagValueText(value);
    }
}

void DisplayableValue::FormatPlain(TagValue& value)
{
    const auto size = static_cast<std::uint8_t>(value.GetSize());
    if (value.IsBool()) {
        m_text = value.AsBool() ? "1" : "0";
    } else if (value.IsFloatingPoint()) {
        FormatFloatingValue(m_text, MakeRequest(m_raw, m_kind, false, size, 0, 0, m_decimals, value.AsDouble()));
    } else if (value.IsNumeric()) {
        // Tested before the sign, since either integer branch below would print a duration as a
        // bare count.
        if (value.IsDuration()) {
            FormatDurationValue(m_text, m_kind, value.AsInt64());
        } else if (value.IsSigned()) {
            FormatSignedValue(m_text, MakeRequest(m_raw, m_kind, false, size, 0, 0, m_decimals, value.AsInt64()));
        } else {
            FormatUnsignedValue(m_text, MakeRequest(m_raw, m_kind, false, size, 0, 0, m_decimals, value.AsUInt64()));
        }
    } else if (value.IsString()) {
        m_text = FormatTagValueText(value);
    }
}

const std::string& DisplayableValue::GetText(bool reveal)
{
    TagValue* value = GetValue();
    if (value == nullptr) {
        m_text.clear();
        return m_text;
    }
    // The format is looked up on each call, so a switched selector takes effect with the next
    // text.
    if (const DisplayFormat* format = UseFormat()) {
        FormatWithFormat(*value, *format);
    } else {
        FormatPlain(*value);
    }
    // Masking replaces the finished text, so the variable mask is built from the formatted value,
    // while the fixed one is four characters for any value. The fixed mask applies only in
    // password mode; a sensitive tag outside it gets the variable one. Passing reveal skips both.
    if (m_password && !reveal) {
        m_text = m_fixedMask ? "****" : KTN::Utility::MakePasswordMask(m_text);
    } else if (!reveal && value->IsSensitive()) {
        // A secret tag (a password that a login reads) never shows its text.
        m_text = KTN::Utility::MakePasswordMask(m_text);
    }
    return m_text;
}

std::string DisplayableValue::GetLabeledText()
{
    // Without a format there is no unit, so the layout that shows only the unit gives an empty
    // string and the others the bare value.
    const DisplayFormat* format = m_table ? m_table->Find(m_formatIndex) : nullptr;
    const std::string value = GetText(false);
    if (format == nullptr) {
        return m_labelLayout == 1 ? std::string() : value;
    }
    const std::string unit = UnitText(*format);
    // Layouts 2 and 3 keep their line break even when the unit is empty, whereas 4 and 5 drop the
    // space. With unit "bar" and value 12, layout 4 gives "12 bar" and layout 5 "bar 12".
    switch (m_labelLayout) {
    case 1: return unit;
    case 2: return unit + "\n" + value;
    case 3: return value + "\n" + unit;
    case 4: return unit.empty() ? value : value + " " + unit;
    case 5: return unit.empty() ? value : unit + " " + value;
    default: return value;
    }
}

bool DisplayableValue::SetFromText(const std::string& text) { return ParseText(GetValue(), text); }

// The target is a parameter, so a text can be parsed by this object's format into a value it does
// not hold. A value that is neither floating nor numeric leaves the format block and is handled
// below as if no format applied.
bool DisplayableValue::ParseText(TagValue* value, const std::string& text)
{
    if (value == nullptr) {
        return false;
    }
    if (const DisplayFormat* d = UseFormat()) {
        if (value->IsFloatingPoint()) {
            // A lone sign or point stores 0 yet reports false, so a caller cannot take false to
            // mean that the value is unchanged.
            if (text == "-" || text == ".") {
                value->SetFromDouble(0.0);
                return false;
            }
            auto parsed = ParseDoubleText(m_raw, m_kind, text);
            return parsed && value->SetFromDouble(DisplayFormat::UnscaleFloating(*d, *parsed, m_raw));
        }
        if (value->IsNumeric()) {
            if (text == "-") {
                value->SetFromUInt8(0);
                return false;
            }
            // Kind 13 uses the decimals set on this object, other kinds those of the format;
            // without a format they use 0, as further below.
            const std::uint8_t decimals = m_kind == 13 ? m_decimals : d->decimals;
            if (value->IsSigned()) {
                auto parsed = ParseSignedText(m_raw, m_kind, text, decimals);
                return parsed && value->SetFromInt64(DisplayFormat::UnscaleSigned(*d, *parsed, m_raw));
            }
            if (d->scalingKind != DisplayFormat::ScalingNone && d->offset < 0) {
                // Shown as a signed number (it may read below zero); a result below zero clamps.
                auto parsed = ParseSignedText(m_raw, m_kind, text, decimals);
                if (!parsed) {
                    return false;
                }
                const std::int64_t unscaled = DisplayFormat::UnscaleSigned(*d, *parsed, m_raw);
                // With offset -40 applied after and factor 1, a typed -50 unscales to -10 and is
                // stored as 0. Cast directly, it would wrap to a huge unsigned number.
                return value->SetFromUInt64(unscaled < 0 ? 0 : static_cast<std::uint64_t>(unscaled));
            }
            auto parsed = ParseUnsignedText(m_raw, m_kind, text, decimals);
            return parsed && value->SetFromUInt64(DisplayFormat::UnscaleUnsigned(*d, *parsed, m_raw));
        }
    }
    if (value->IsFloatingPoint()) {
        if (text == "-") {
            value->SetFromDouble(0.0);
            return false;
        }
        // A 4-byte value is parsed straight to float. With a format it goes through double
        // instead, because unscaling works in double.
        if (value->GetSize() == 4) {
            auto parsed = ParseFloatText(m_raw, m_kind, text);
            return parsed && value->SetFromFloat(*parsed);
        }
        auto parsed = ParseDoubleText(m_raw, m_kind, text);
        return parsed && value->SetFromDouble(*parsed);
    }
    if (!value->IsNumeric()) {
        return SetTagValueFromText(*value, text);
    }
    // Handled before the lone sign below, so for a duration that text goes to the duration parser
    // as well.
    if (value->IsDuration()) {
        auto parsed = ParseDurationText(m_kind, text);
        return parsed && value->SetFromInt64(*parsed);
    }
    if (text == "-") {
        return value->SetFromUInt8(0);
    }
    const std::uint8_t decimals = m_kind == 13 ? m_decimals : 0;
    if (value->IsSigned()) {
        auto parsed = ParseSignedText(m_raw, m_kind, text, decimals);
        return parsed && value->SetFromInt64(*parsed);
    }
    auto parsed = ParseUnsignedText(m_raw, m_kind, text, decimals);
    return parsed && value->SetFromUInt64(*parsed);
}

// The copy owns its value even when this object only borrows or shares one. Decimals, raw mode and
// password mode are not passed on and start at their defaults.
std::unique_ptr<DisplayableValue> DisplayableValue::Clone() const
{
    const TagValue* value = GetValue();
    if (value == nullptr) {
        return nullptr;
    }
    return std::make_unique<DisplayableValue>(value->Clone(), m_kind, m_table, m_formatIndex, m_labelLayout);
}

// Unlike UseFormat, this leaves the noted id alone, so the queries built on it do not make an
// outdated text look current.
const DisplayFormat* DisplayableValue::GetFormatEntry() const { return m_table ? m_table->Find(m_formatIndex) : nullptr; }

std::string DisplayableValue::GetFormatText() const
{
    const DisplayFormat* format = GetFormatEntry();
    return format ? UnitText(*format) : std::string();
}

std::uint8_t DisplayableValue::GetFormatAttribute() const
{
    // Kind 5 answers 2 whatever the format says, even without one.
    if (m_kind == 5) {
        return 2;
    }
    const DisplayFormat* format = GetFormatEntry();
    return format ? format->decimals : 0;
}

std::uint16_t DisplayableValue::GetSelectedFormatId() const
{
    if (GetFormatEntry() == nullptr) {
        return NoFormatId;
    }
    // An existing entry implies that both the table and the selector are there, so neither needs a
    // check.
    return m_table->GetSelector(m_formatIndex)->GetCurrentId();
}

// If the text was made with id 3 and the selector has moved to id 5, this is true until UseFormat
// runs again, in GetText or ParseText. Before the first use the noted id is NoFormatId, so a
// selector with another current id counts as stale; an empty one does not.
bool DisplayableValue::IsFormatStale() const
{
    const IndexCycler* selector = m_table ? m_table->GetSelector(m_formatIndex) : nullptr;
    return selector != nullptr && selector->GetCurrentId() != m_lastFormatId;
}

// Neither the cached text nor the noted id changes here; the new format shows with the next
// GetText.
void DisplayableValue::SetFormat(const DisplayFormatTable* table, std::uint16_t formatIndex, std::uint8_t kind)
{
    m_table = table;
    m_formatIndex = formatIndex;
    m_kind = kind;
}

void DisplayableValue::SetPasswordMode(bool password, bool fixedMask)
{
    m_password = password;
    m_fixedMask = fixedMask;
}

// Takes over the presentation but not the value, the decimals, raw mode or password mode. A null
// source changes nothing.
void DisplayableValue::CopyFormat(const DisplayableValue* other)
{
    if (other == nullptr) {
        return;
    }
    m_labelLayout = other->m_labelLayout;
    m_table = other->m_table;
    m_formatIndex = other->m_formatIndex;
    m_kind = other->m_kind;
}

bool DisplayableValue::AssignValueFrom(const DisplayableValue& other)
{
    TagValue* target = GetValue();
    const TagValue* source = other.GetValue();
    return target != nullptr && source != nullptr && source->AssignTo(*target);
}
