/*
 * Measures an entry against the room of the string value it is meant for. EncodedBytes turns the
 * text into a byte count in the value's encoding, FitsStringValue compares that count with the
 * value's size, and FitToStringValue lets a copy of the value's data do the cutting.
 */
#include "controls/keyboards/TargetText.h"

#include "tags/StringEncoding.h"
#include "tags/StringTagValue.h"

#include <cstdint>
#include <optional>

namespace Keyboards {

namespace {

// Encoded bytes of the text; none when the encoding cannot hold it.
std::optional<std::uint64_t> EncodedBytes(const std::string& text, DataModel::StrEncoding::Type encoding)
{
    if (text.empty()) {
        return 0;
    }
    const std::uint32_t units = EncodedTextLength(text, encoding);
    // Empty text was answered above, so a 0 here cannot be taken for an empty entry that fits.
    if (units == 0 || units == 0xFFFFFFFFu) {
        return std::nullopt;
    }
    const std::uint64_t unitBytes = DataModel::StrEncoding::IsUtf16(encoding) ? 2 : 1;
    return unitBytes * units;
}

} // namespace

bool FitsStringValue(const TagValue& value, const std::string& text)
{
    const auto* string = dynamic_cast<const StringTagValue*>(&value);
    if (string == nullptr) {
        return true;
    }
    const std::optional<std::uint64_t> bytes = EncodedBytes(text, string->GetEncoding());
    return bytes && *bytes <= string->GetSize();
}

std::string FitToStringValue(const TagValue& value, const std::string& text)
{
    const auto* string = dynamic_cast<const StringTagValue*>(&value);
    if (string == nullptr) {
        return text;
    }
    DataModel::String fitted = string->CopyData();
    if (!DataModelString::AssignUtf8(fitted, text)) {
        return text;
    }
    return fitted.GetUtf8();
}

} // namespace Keyboards
