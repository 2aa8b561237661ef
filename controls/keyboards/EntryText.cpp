/*
 * Holds the text rules for typing numbers, times and characters, as free functions that keep no
 * state between calls. Fixed-point entry has two phases: ApplyFixedPoint shifts digits in from the
 * right until a point is typed, then WholePartWithPoint, PlaceDecimalDigit and RemovePlacedDecimal
 * work on the decimals by position, with the caller keeping the count of placed digits. Further
 * functions compare, normalize and rescale finished entries. The rest converts between character
 * codes, UTF-8 bytes and packed key words, and finds character boundaries.
 */
#include "controls/keyboards/EntryText.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace Keyboards {

namespace {

// A continuation byte has 10 as its top two bits. In C3 A9, the two bytes of U+00E9, A9 is one and
// C3 is not.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

bool IsHexDigit(char32_t ch) { return IsDigit(ch) || (ch >= U'a' && ch <= U'f') || (ch >= U'A' && ch <= U'F'); }

} // namespace

bool IsTimeKind(std::uint8_t kind) { return kind == 5 || (kind >= 8 && kind <= 12); }

char SeparatorOf(std::uint8_t kind) { return IsTimeKind(kind) ? ':' : '.'; }

CharacterRule NumericCharacterRule(std::uint8_t kind, char32_t ch)
{
    // The point is answered before the kind is looked at, so each kind gets one of the two
    // separator rules for it. A typed ':' or '-' matches no case below and is refused.
    if (ch == U'.') {
        return IsTimeKind(kind) ? CharacterRule::AsSeparator : CharacterRule::DecimalPoint;
    }
    switch (kind) {
    case 0:
        return IsDigit(ch) ? CharacterRule::ReplacesLoneZero : CharacterRule::Refused;
    case 1:
        return IsHexDigit(ch) ? CharacterRule::ReplacesLoneZero : CharacterRule::Refused;
    case 2:
        return ch >= U'0' && ch <= U'7' ? CharacterRule::Added : CharacterRule::Refused;
    case 3:
        return ch == U'0' || ch == U'1' ? CharacterRule::Added : CharacterRule::Refused;
    case 4:
        return IsDigit(ch) ? CharacterRule::Added : CharacterRule::Refused;
    default:
        if (IsTimeKind(kind)) {
            return IsDigit(ch) ? CharacterRule::AddedRaw : CharacterRule::Refused;
        }
        return CharacterRule::Refused;
    }
}

// With one decimal, "1.2" and a new 3 arrive as "1.23", become "123" and leave as "12.3". The sign
// counts toward the padded length, so "-5" with one decimal gives "-.5" without a zero before the
// point; ShowsExactly allows for that form.
std::string ApplyFixedPoint(const std::string& text, unsigned decimals)
{
    std::string out = text;
    if (const std::size_t point = out.find('.'); point != std::string::npos) {
        out.erase(point, 1);
    }
    const std::size_t signLength = !out.empty() && out.front() == '-' ? 1 : 0;
    while (out.size() < decimals + 1) {
        out.insert(signLength, 1, '0');
    }
    if (decimals > 0) {
        out.insert(out.size() - decimals, 1, '.');
    }
    return out;
}

std::string WholePartWithPoint(const std::string& shifted, unsigned decimals)
{
    const bool negative = !shifted.empty() && shifted.front() == '-';
    std::string digits;
    for (const char c : shifted) {
        // A zero is skipped while no other digit has been kept, so "-.05" with two decimals gives
        // "-5.00". A text of zeros alone keeps one "0".
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) {
            digits += c;
        }
    }
    if (digits.empty()) {
        digits = "0";
    }
    std::string out = negative ? "-" + digits : digits;
    if (decimals > 0) {
        out += '.' + std::string(decimals, '0');
    }
    return out;
}

std::optional<std::string> PlaceDecimalDigit(const std::string& text, unsigned placed, char digit)
{
    const std::size_t point = text.find('.');
    // Without a point there are 0 places, so the branch that computes an index from point is not
    // entered. In "12.00" the digit 3 with none placed gives "12.30", and then 4 with one placed
    // gives "12.34".
    const std::size_t places = point == std::string::npos ? 0 : text.size() - point - 1;
    if (placed < places) {
        std::string out = text;
        out[point + 1 + placed] = digit;
        return out;
    }
    if (digit == '0') {
        return text;
    }
    return std::nullopt;
}

std::string RemovePlacedDecimal(const std::string& text, unsigned placed, unsigned decimals)
{
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        return ApplyFixedPoint(text, decimals);
    }
    if (placed == 0) {
        // Dropping the decimals first lets the whole part shift back in: "12.00" with two decimals
        // becomes "12" and then "0.12".
        return ApplyFixedPoint(text.substr(0, point), decimals);
    }
    std::string out = text;
    // The first decimal sits at point + 1, so the last one placed is at point + placed: two placed
    // in "12.34" give "12.30". A count past the end changes nothing.
    if (point + placed < out.size()) {
        out[point + placed] = '0';
    }
    return out;
}

bool IsZeroEntry(const std::string& text)
{
    // An empty text and a lone "-" count as zero too.
    return text.find_first_not_of("-0.:") == std::string::npos;
}

// Brings the typed text into the form std::to_chars prints, then prints the stored number with as
// many decimals and compares the characters. The sign takes part, so "-0.0" does not match a
// stored positive zero.
bool ShowsExactly(const std::string& text, double stored)
{
    std::string typed = text;
    if (!typed.empty() && typed.back() == '.') {
        typed.pop_back();
    }
    // The whole part as a number reads back: "-.5" as "-0.5", the shifted-in "00.12" as "0.12".
    const std::size_t digits = typed.rfind('-', 0) == 0 ? 1 : 0;
    // A zero goes when another character that is not the point follows, so "007" becomes "7" while
    // "0.5" and a lone "0" stay.
    while (typed.size() > digits + 1 && typed[digits] == '0' && typed[digits + 1] != '.') {
        typed.erase(digits, 1);
    }
    if (typed.compare(digits, 1, ".") == 0) {
        typed.insert(digits, 1, '0');
    }
    const std::size_t point = typed.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(typed.size() - point - 1);
    // The largest double has 309 digits before the point, which leaves room for the sign, the
    // point and dozens of decimals. If the number still does not fit, to_chars reports an error
    // and the answer is false.
    std::array<char, 400> shown{};
    const auto [end, error] =
        std::to_chars(shown.data(), shown.data() + shown.size(), stored, std::chars_format::fixed, decimals);
    return error == std::errc() && std::string(shown.data(), end) == typed;
}

std::string RemoveLastCharacter(const std::string& text, std::uint8_t kind)
{
    // The steps below read the last character, so an empty text has to return first.
    if (text.empty()) {
        return text;
    }
    if (kind == 6) {
        return text.substr(0, PreviousCharacterBoundary(text, text.size()));
    }
    // "12." becomes "1", since the separator takes the digit before it along. A text that is just
    // the separator loses that one character.
    if (text.back() == SeparatorOf(kind) && text.size() > 1) {
        return text.substr(0, text.size() - 2);
    }
    return text.substr(0, text.size() - 1);
}

std::string ToUnitsOfLastDecimal(const std::string& text, unsigned decimals)
{
    const std::size_t separator = text.find_first_of(".:");
    if (separator == std::string::npos) {
        return text + std::string(decimals, '0');
    }
    std::string fraction = text.substr(separator + 1);
    // Extra decimals are cut, not rounded: with two decimals "12.567" gives "1256" and "12.5"
    // gives "1250".
    fraction.resize(decimals, '0');
    return text.substr(0, separator) + fraction;
}

std::string WithDecimals(const std::string& text, unsigned decimals)
{
    std::string units = ToUnitsOfLastDecimal(text, decimals);
    const std::size_t sign = units.rfind('-', 0) == 0 ? 1 : 0;
    // The sign is not counted here, unlike in ApplyFixedPoint, so a digit is sure to stand before
    // the point: "-.5" with one decimal goes through "-5" and "-05" to "-0.5".
    while (units.size() < sign + decimals + 1) {
        units.insert(sign, 1, '0');
    }
    if (decimals > 0) {
        units.insert(units.size() - decimals, 1, '.');
    }
    return units;
}

std::string WithoutSignOfZero(const std::string& text)
{
    if (!IsZeroEntry(text)) {
        return text;
    }
    std::string out = text;
    // A lone "-" counts as zero and becomes an empty text.
    out.erase(std::remove(out.begin(), out.end(), '-'), out.end());
    return out;
}

std::uint32_t TimeCarryStep(std::int64_t value, std::int64_t divisor, std::uint32_t step)
{
    // Division and remainder truncate toward zero in C++, so negative values keep their sign: 1275
    // gives 75 and -1275 gives -75, both past the limit. The returned step is unsigned, which
    // leaves the direction to the caller. The divisor must not be 0.
    const std::int64_t digits = (value / divisor) % 100;
    return digits > 59 || digits < -59 ? step : 0;
}

std::string EncodeUtf8(char32_t ch)
{
    std::string out;
    // Each branch puts the high bits into the lead byte and six bits into each byte after it:
    // U+20AC becomes E2 82 AC. The code is not checked, so a surrogate is encoded like any other
    // three-byte value.
    const auto c = static_cast<std::uint32_t>(ch);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::uint32_t PackUtf8(char32_t ch)
{
    const std::string bytes = EncodeUtf8(ch);
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast to unsigned char matters where char is signed: a byte such as A9 would
        // otherwise widen to a negative number and fill the higher bytes with ones. C3 A9 packs to
        // 0xA9C3.
        word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return word;
}

char32_t UnpackUtf8(std::uint32_t word)
{
    const auto byte = [word](unsigned i) { return static_cast<std::uint32_t>((word >> (8 * i)) & 0xFF); };
    const std::uint32_t lead = byte(0);
    unsigned length = 0;
    std::uint32_t code = 0;
    // The lead byte gives the length and the first bits of the code. C0 and C1 could begin just
    // overlong forms and F5 and above would pass U+10FFFF, so such words are returned unchanged,
    // as are those with an ASCII low byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return static_cast<char32_t>(word);
    }
    // Four bytes fill the word, and shifting a 32-bit value by 32 would be undefined, so that
    // length is tested first.
    if (length < 4 && (word >> (8 * length)) != 0) {
        return static_cast<char32_t>(word); // bytes past the sequence: not a packed character
    }
    for (unsigned i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return static_cast<char32_t>(word);
        }
        // For 0xA9C3 the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and codes past the last plane are no packed characters.
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes must
    // reach, and is therefore rejected.
    if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return static_cast<char32_t>(word);
    }
    return static_cast<char32_t>(code);
}

std::size_t NextCharacterBoundary(const std::string& text, std::size_t index)
{
    if (index >= text.size()) {
        return text.size();
    }
    // Steps over at least one byte and then over continuation bytes. In 61 C3 A9, index 1 leads to
    // 3, and so does index 2 inside the character.
    std::size_t next = index + 1;
    while (next < text.size() && IsContinuationByte(text[next])) {
        ++next;
    }
    return next;
}

std::size_t PreviousCharacterBoundary(const std::string& text, std::size_t index)
{
    if (index == 0) {
        return 0;
    }
    // An index past the end is pulled back to the end before stepping. In 61 C3 A9, index 3 steps
    // to A9 and on to C3 at 1, so a character is not split.
    std::size_t previous = index > text.size() ? text.size() : index;
    --previous;
    while (previous > 0 && IsContinuationByte(text[previous])) {
        --previous;
    }
    return previous;
}

} // namespace Keyboards
