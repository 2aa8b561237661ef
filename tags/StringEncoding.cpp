/*
 * Cuts UTF-8 texts to a byte limit that counts in another encoding, measures encoded lengths and
 * fills digit masks. For a converted encoding, AssignUtf8 encodes the text, compares the size with
 * the limit and, only if it is too long, shortens the encoded form and converts it back to UTF-8.
 * The target is written last, after every step that can fail.
 */
#include "tags/StringEncoding.h"

#include "utility/CharsetConversion.h"
#include "utility/Utf8Text.h"

namespace {

using DataModel::StrEncoding::Type;

bool IsBigEndian(unsigned encoding) { return encoding == DataModel::StrEncoding::Utf16BE; }

// The unit as a number; big-endian texts hold their units byte-swapped.
std::uint16_t UnitValue(char16_t element, bool bigEndian)
{
    const auto raw = static_cast<std::uint16_t>(element);
    // The high surrogate 0xD83D is held as 0x3DD8 in a big-endian text; unswapped it would miss
    // the range test in IsHighSurrogate.
    return bigEndian ? static_cast<std::uint16_t>((raw >> 8) | (raw << 8)) : raw;
}

bool IsHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool ToUtf16(const std::string& text, unsigned encoding, std::u16string& out)
{
    return IsBigEndian(encoding) ? KTN::Utility::ConvertUtf8ToUtf16BE(text, out) : KTN::Utility::ConvertUtf8ToUtf16LE(text, out);
}

bool FromUtf16(const std::u16string& text, unsigned encoding, std::string& out)
{
    return IsBigEndian(encoding) ? KTN::Utility::ConvertUtf16BEToUtf8(text, out) : KTN::Utility::ConvertUtf16LEToUtf8(text, out);
}

// The converters leave the output untouched for an empty input; start from empty outputs.
bool FitUtf16(const std::string& text, unsigned encoding, std::uint32_t maxBytes, std::string& result)
{
    std::u16string wide;
    if (!text.empty() && !ToUtf16(text, encoding, wide)) {
        return false;
    }
    // Each unit takes two bytes. A text that fits is returned as given, not as the result of a
    // round trip; the conversion then served only to measure it and to detect text that cannot be
    // encoded.
    if (2u * wide.size() <= maxBytes) {
        result = text;
        return true;
    }
    std::size_t keep = maxBytes / 2;
    // Only a high surrogate in last place means a split pair. For "a", an emoji and "b" with a
    // limit of 4 bytes, keep is 2 and the second unit is the emoji's first half, so keep drops to
    // 1 and "a" remains. The test for 0 covers limits of 0 and 1.
    if (keep > 0 && IsHighSurrogate(UnitValue(wide[keep - 1], IsBigEndian(encoding)))) {
        --keep; // never split a surrogate pair
    }
    wide.resize(keep);
    result.clear();
    // When nothing is left, the empty result counts as success and the converter is not called.
    return wide.empty() || FromUtf16(wide, encoding, result);
}

bool FitCodePage(const std::string& text, unsigned encoding, std::uint32_t maxBytes, std::string& result)
{
    const char* charset = KTN::Utility::CharsetOfStringEncoding(static_cast<std::uint8_t>(encoding));
    std::string encoded;
    if (!text.empty() && !KTN::Utility::ConvertCharsetToCharset("UTF-8", text, charset, encoded)) {
        return false;
    }
    if (encoded.size() <= maxBytes) {
        result = text;
        return true;
    }
    // The limit applies to code-page bytes, so the cut is made on the encoded text and not on the
    // UTF-8 text, where a character can take more bytes.
    encoded.resize(maxBytes);
    result.clear();
    return encoded.empty() || KTN::Utility::ConvertCharsetToCharset(charset, encoded, "UTF-8", result);
}

} // namespace

namespace DataModelString {

bool AssignUtf8(DataModel::String& target, const std::string& text)
{
    const unsigned encoding = target.GetEncoding();
    const std::uint32_t maxBytes = target.GetMaxBytes();
    std::string result;
    if (encoding == DataModel::StrEncoding::Utf8) {
        // The cut can fall inside a character: "aé" has 3 bytes, and a limit of 2 keeps just the
        // first byte of "é", which has to go as well. A text within the limit is taken without
        // this check.
        result = text.size() > maxBytes ? KTN::Utility::CheckUtf8Sequences(text.substr(0, maxBytes)) : text;
    } else if (DataModel::StrEncoding::IsUtf16(static_cast<Type>(encoding))) {
        if (!FitUtf16(text, encoding, maxBytes, result)) {
            return false;
        }
    } else if (DataModel::StrEncoding::IsValid(encoding)) {
        if (!FitCodePage(text, encoding, maxBytes, result)) {
            return false;
        }
    } else {
        return false;
    }
    target = result;
    return true;
}

} // namespace DataModelString

std::uint32_t EncodedTextLength(const std::string& text, unsigned encoding)
{
    // This comes before the test for empty text, so an unknown encoding gives all ones even for an
    // empty text.
    if (!DataModel::StrEncoding::IsValid(encoding)) {
        return 0xFFFFFFFFu;
    }
    if (encoding == DataModel::StrEncoding::Utf8 || text.empty()) {
        return static_cast<std::uint32_t>(text.size());
    }
    if (DataModel::StrEncoding::IsUtf16(static_cast<Type>(encoding))) {
        std::u16string wide;
        // A character outside the basic plane counts as 2, since it takes a surrogate pair.
        return ToUtf16(text, encoding, wide) ? static_cast<std::uint32_t>(wide.size()) : 0;
    }
    std::string encoded;
    const char* charset = KTN::Utility::CharsetOfStringEncoding(static_cast<std::uint8_t>(encoding));
    return KTN::Utility::ConvertCharsetToCharset("UTF-8", text, charset, encoded) ? static_cast<std::uint32_t>(encoded.size()) : 0;
}

std::string Utf8LeftOfCString(const char* text, unsigned n)
{
    // A null pointer gives an empty text and does not reach Utf8Left.
    return text ? KTN::Utility::Utf8Left(text, n) : std::string();
}

std::string FormatDigitMask(std::uint32_t value, const std::string& mask)
{
    std::string result(mask.size(), '0');
    // Testing before the decrement lets the unsigned index stop at 0 and copes with an empty mask.
    // With the mask "##.#", 1234 gives "23.4", losing the digit that has no place, and 7 gives
    // "00.7".
    for (std::size_t i = mask.size(); i-- > 0;) {
        if (mask[i] == '#') {
            result[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        } else {
            result[i] = mask[i];
        }
    }
    return result;
}
