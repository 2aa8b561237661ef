/*
 * Works out how much room the texts of a gauge's numbers need. A number or the ends of a tag's
 * range become text in TextOf, then Measure has the renderer size that text and raises the stored
 * height and width. With a display format entry, TextOf goes through the label layout functions,
 * which scale, format and add the unit; without one it formats the plain number. The extents never
 * shrink, so one probe gathers the largest of the texts given to it.
 */
#include "controls/gauges/TextExtentProbe.h"

#include "platform/kit/EcString.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "tags/DisplayFormat.h"
#include "tags/NumericValue.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/ValueFormatting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

void TextExtentProbe::Measure(const std::string& text)
{
    Rnd::DrawRenderer* renderer = GetDrawRenderer();
    if (renderer == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    renderer->MeasureText(ToEcString(text), width, height, m_fontId);
    // Height and width grow independently, so they may come from different texts: one 10 high and
    // 40 wide followed by one 20 high and 30 wide leaves 20 and 40.
    m_height = std::max(m_height, height);
    m_width = std::max(m_width, width);
}

namespace {

// Truncates toward zero and saturates at the ends of int64_t, because casting a NaN or an
// out-of-range double to an integer is undefined in C++. 2.9 gives 2 and 1e30 gives the largest
// int64_t.
int64_t ToInteger(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // The largest int64_t, 2^63 - 1, has no exact double and rounds up to 2^63. The test below
    // must therefore be >=, since a value of exactly 2^63 no longer fits the cast.
    const double limit = static_cast<double>(std::numeric_limits<int64_t>::max());
    return value >= limit ? std::numeric_limits<int64_t>::max()
           : value <= -limit ? std::numeric_limits<int64_t>::min()
                             : static_cast<int64_t>(value);
}

// The number's text combined with the entry's unit text by the label layout.
std::string WithUnitText(const DisplayFormat* entry, uint8_t layout, const std::string& text)
{
    // Without an entry there is no unit, so the layout that shows the unit alone has nothing to
    // show.
    if (entry == nullptr) {
        return layout == 1 ? std::string() : text;
    }
    const std::string unit = RunnerTextsSlot::Get().GetText(static_cast<int32_t>(entry->unitTextId));
    switch (layout) {
    case 1: return unit;
    // Both two-line layouts keep the line break when the unit is empty; layouts 4 and 5 drop their
    // blank instead.
    case 2: return unit + "\n" + text;
    case 3: return text + "\n" + unit;
    case 4: return unit.empty() ? text : text + " " + unit;
    case 5: return unit.empty() ? text : unit + " " + text;
    default: return text;
    }
}

// Decimals go to the decimal-point kind as its own field, to the others as places.
template <class V>
FormatRequest<V> LabelRequest(const DisplayFormat* entry, bool raw, uint8_t kind, uint8_t decimals)
{
    FormatRequest<V> request;
    // A missing entry forces raw. The request's size stays at its default here, unlike in TextOf.
    request.raw = raw || entry == nullptr;
    request.kind = kind;
    request.decimals = kind == NumberFormat::DecimalWithPoint ? 0 : decimals;
    request.decimalsWithPoint = kind == NumberFormat::DecimalWithPoint ? decimals : 0;
    return request;
}

} // namespace

std::string FormatWithLabelLayout(const DisplayFormat* entry, bool raw, uint8_t kind, uint8_t decimals,
                                  uint8_t layout, double value, bool integer)
{
    std::string text;
    if (integer) {
        auto request = LabelRequest<int64_t>(entry, raw, kind, decimals);
        // The value is cut to a whole number before scaling, so 12.7 is scaled as 12. The scaled
        // result becomes a double to share a type with the branch without an entry, and the outer
        // ToInteger brings either one back.
        request.value = ToInteger(entry != nullptr ? static_cast<double>(DisplayFormat::ScaleSigned(*entry, ToInteger(value), raw))
                                                   : value);
        FormatSignedValue(text, request);
    } else {
        auto request = LabelRequest<double>(entry, raw, kind, decimals);
        request.value = entry != nullptr ? DisplayFormat::ScaleFloating(*entry, value, raw) : value;
        FormatFloatingValue(text, request);
    }
    return WithUnitText(entry, layout, text);
}

// Kept apart from the version above because that one passes through int64_t, where
// 18446744073709551615 would be capped at 9223372036854775807.
std::string FormatWithLabelLayoutUnsigned(const DisplayFormat* entry, bool raw, uint8_t kind, uint8_t decimals,
                                          uint8_t layout, uint64_t value)
{
    auto request = LabelRequest<uint64_t>(entry, raw, kind, decimals);
    request.value = entry != nullptr ? DisplayFormat::ScaleUnsigned(*entry, value, raw) : value;
    std::string text;
    FormatUnsignedValue(text, request);
    return WithUnitText(entry, layout, text);
}

template <class T>
std::string TextExtentProbe::TextOf(T value) const
{
    if (m_entry != nullptr) {
        if constexpr (std::is_same_v<T, uint64_t>) {
            return FormatWithLabelLayoutUnsigned(m_entry, false, m_kind, m_decimals, m_layout, value);
        } else {
            return FormatWithLabelLayout(m_entry, false, m_kind, m_decimals, m_layout, static_cast<double>(value),
                                         std::is_integral_v<T>);
        }
    }
    // m_layout plays no part without an entry: layout 1 still gives the number here, where
    // FormatWithLabelLayout would give an empty text. The request carries sizeof(T) because its
    // value field is 64 bits wide and no longer tells an int8_t from an int64_t.
    std::string text;
    if constexpr (std::is_floating_point_v<T>) {
        FormatRequest<double> request;
        request.kind = m_kind;
        request.size = sizeof(T);
        request.value = static_cast<double>(value);
        FormatFloatingValue(text, request);
    } else if constexpr (std::is_signed_v<T>) {
        FormatRequest<int64_t> request;
        request.kind = m_kind;
        request.size = sizeof(T);
        request.value = value;
        FormatSignedValue(text, request);
    } else {
        FormatRequest<uint64_t> request;
        request.kind = m_kind;
        request.size = sizeof(T);
        request.value = value;
        FormatUnsignedValue(text, request);
    }
    return text;
}

void TextExtentProbe::MeasureValue(const TagValue& value)
{
    if (!value.IsNumeric()) {
        return;
    }
    // The accessor chosen fixes the T of MeasureNumber and so the branch TextOf takes. Floating
    // point is asked first, which leaves IsSigned to separate the integers.
    if (value.IsFloatingPoint()) {
        MeasureNumber(value.AsDouble());
    } else if (value.IsSigned()) {
        MeasureNumber(value.AsInt64());
    } else {
        MeasureNumber(value.AsUInt64());
    }
}

void TextExtentProbe::MeasureRange(const TagValue& value)
{
    // Both ends are measured because the minimum can have the wider text, as with -128 against
    // 127.
    for (const std::string& text : RangeTexts(value)) {
        Measure(text);
    }
}

template <class T>
std::vector<std::string> TextExtentProbe::TypedRangeTexts(const TagValue& value) const
{
    // The cast is the real type check: a value that reports a matching size but is no
    // NumericValueBase<T> gives no texts, and MeasureRange then leaves the extents alone.
    const auto* typed = dynamic_cast<const NumericValueBase<T>*>(&value);
    if (typed == nullptr) {
        return {};
    }
    // min() of a floating type is its smallest positive normal number, as the range asks.
    const auto& limits = typed->GetLimits();
    const auto& maximum = limits[NumericValueBase<T>::SlotMaximum];
    const auto& minimum = limits[NumericValueBase<T>::SlotMinimum];
    return {TextOf(maximum.isTag ? std::numeric_limits<T>::max() : maximum.constant),
            TextOf(minimum.isTag ? std::numeric_limits<T>::min() : minimum.constant)};
}

std::vector<std::string> TextExtentProbe::RangeTexts(const TagValue& value) const
{
    if (!value.IsNumeric()) {
        return {};
    }
    // Turns the run-time type into a template argument. T must match exactly, since
    // NumericValueBase<int16_t> and NumericValueBase<uint16_t> are different types to the cast in
    // TypedRangeTexts. Integer sizes other than 1, 2, 4 and 8 give no texts.
    const uint32_t size = value.GetSize();
    if (value.IsFloatingPoint()) {
        return size > 4 ? TypedRangeTexts<double>(value) : TypedRangeTexts<float>(value);
    }
    const bool isSigned = value.IsSigned();
    switch (size) {
    case 1: return isSigned ? TypedRangeTexts<int8_t>(value) : TypedRangeTexts<uint8_t>(value);
    case 2: return isSigned ? TypedRangeTexts<int16_t>(value) : TypedRangeTexts<uint16_t>(value);
    case 4: return isSigned ? TypedRangeTexts<int32_t>(value) : TypedRangeTexts<uint32_t>(value);
    case 8: return isSigned ? TypedRangeTexts<int64_t>(value) : TypedRangeTexts<uint64_t>(value);
    default: return {};
    }
}

// MeasureNumber in the header may be used from other translation units, while the body of TextOf
// stands here. These instantiations supply the code; a T that is not listed compiles there but
// fails to link.
template std::string TextExtentProbe::TextOf(int8_t) const;
template std::string TextExtentProbe::TextOf(int16_t) const;
template std::string TextExtentProbe::TextOf(int32_t) const;
template std::string TextExtentProbe::TextOf(int64_t) const;
template std::string TextExtentProbe::TextOf(uint8_t) const;
template std::string TextExtentProbe::TextOf(uint16_t) const;
template std::string TextExtentProbe::TextOf(uint32_t) const;
template std::string TextExtentProbe::TextOf(uint64_t) const;
template std::string TextExtentProbe::TextOf(float) const;
template std::string TextExtentProbe::TextOf(double) const;
