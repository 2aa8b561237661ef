/*
 * Converts process values to display texts and typed texts back to values, by number format kind.
 * Signed and unsigned integers are widened to 128 bits and share one formatter, which turns the
 * magnitude into digits and then applies digit limit, width, point or mask. Parsing runs the other
 * way: the text is cleaned for its kind, a number is extracted, the kind's BCD or time arithmetic
 * is undone, and the public functions narrow the result to 64 bits with a range check. Floating
 * point values and durations have shorter paths of their own. No state is kept between calls.
 */
#include "tags/ValueFormatting.h"

#include "tags/StringTagValue.h"
#include "tags/TagValue.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <sstream>

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

// The order must match the columns of the table in DigitLimit, which is indexed by the
// enumerator's number.
enum class Column { DecimalSigned, DecimalUnsigned, Hexadecimal, Octal };

// Greatest number of digits a value of the size can need in the column's base, e.g. 255 in one
// byte takes 3 decimal, 2 hexadecimal or 3 octal digits.
std::size_t DigitLimit(std::uint8_t size, Column column)
{
    static const std::size_t limits[4][4] = {
        // decimal signed, decimal unsigned, hexadecimal, octal
        {3, 3, 2, 3},
        {5, 5, 4, 6},
        {10, 10, 8, 11},
        {19, 20, 16, 22},
    };
    // A size other than 1, 2 or 4 uses the 8-byte row, so the index stays inside the table.
    const int row = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
    return limits[row][static_cast<int>(column)];
}

// Takes the digits from the lowest up and puts each in front of the earlier ones. The base may not
// exceed 16, the number of symbols.
std::string Digits(UInt128 magnitude, unsigned base)
{
    static const char symbols[] = "0123456789ABCDEF";
    std::string digits;
    // The body runs once even for zero, which gives "0" instead of an empty text; the callers
    // count on at least one digit.
    do {
        digits.insert(digits.begin(), symbols[static_cast<unsigned>(magnitude % base)]);
        magnitude /= base;
    } while (magnitude != 0);
    return digits;
}

// Cuts from the front, so the low digits survive: "1234" with a limit of 3 becomes "234". It must
// run before the sign is added, or the sign would count as a digit.
void LimitDigits(std::string& digits, std::size_t limit)
{
    if (digits.size() > limit) {
        digits.erase(0, digits.size() - limit);
    }
}

// Minimum width and implied decimal point on a text of digits with an optional leading "-".
void ApplyWidthAndPoint(std::string& text, bool negative, bool leadingZeros, unsigned width, unsigned decimals)
{
    // Guarantees room for one digit before the point: 2 decimals with width 0 give width 3. From
    // here on width is greater than decimals, which the padding below relies on.
    if (width <= decimals) {
        width = decimals + 1;
    }
    // The sign is left out of the digit count, and zeros go in behind it.
    const std::size_t signLength = negative ? 1 : 0;
    const std::size_t n = text.size() - signLength;
    if (n < width) {
        if (leadingZeros) {
            text.insert(signLength, width - n, '0');
        } else if (decimals >= n) {
            // Without leading zeros only the zeros the point needs are added, and the minimum
            // width has no further effect: 5 with 2 decimals becomes "005" and then "0.05".
            text.insert(signLength, decimals + 1 - n, '0');
        }
    }
    if (decimals > 0) {
        text.insert(text.size() - decimals, 1, '.');
    }
}

// Writes every bit of the size first, then cuts leading zeros. 5 in one byte gives "00000101" with
// its highest set bit at place 3, so "101" is left; with leading zeros and width 6 it is "000101".
std::string BinaryText(UInt128 magnitude, bool negative, std::uint8_t size, bool leadingZeros, unsigned width, unsigned decimals)
{
    const unsigned bits = static_cast<unsigned>(size) * 8u;
    std::string text;
    // Starts at 1 so that zero still keeps one "0".
    unsigned highest = 1;
    for (unsigned i = bits; i-- > 0;) {
        const bool set = ((magnitude >> i) & 1u) != 0;
        text.push_back(set ? '1' : '0');
        if (set && i + 1 > highest) {
            highest = i + 1;
        }
    }
    unsigned kept = (leadingZeros && highest < width) ? width : highest;
    if (kept < decimals) {
        kept = decimals + 1;
    }
    // A width beyond the size's bits adds nothing, because the text is only ever shortened here.
    if (text.size() > kept) {
        text.erase(0, text.size() - kept);
    }
    // The text may be shorter than decimals, as with 10 decimals on a one-byte value. Then no
    // point is set, since the subtraction would wrap to an invalid position.
    if (decimals > 0 && decimals <= text.size()) {
        text.insert(text.size() - decimals, 1, '.');
    }
    // The sign comes last so that it is not counted in the cuts and positions above.
    if (negative) {
        text.insert(text.begin(), '-');
    }
    return text;
}

// Expects minutes * 100 + seconds, not plain seconds: 125 seconds arrive as 205 and become "2:05".
std::string MinutesColonSecondsText(Int128 s, bool leadingZeros, unsigned width)
{
    const bool negative = s < 0;
    const UInt128 magnitude = negative ? static_cast<UInt128>(-s) : static_cast<UInt128>(s);
    // Three places are the least that leave a digit before the colon and two after it.
    std::size_t field = width < 3 ? 3 : width;
    std::string digits = Digits(magnitude, 10);
    // Below one minute the padding must be zeros, otherwise 7 seconds would show a blank where
    // "0:07" needs a digit. With minutes present, width 5 pads 205 to "  2:05".
    const char pad = (leadingZeros || magnitude < 60) ? '0' : ' ';
    std::string text = negative ? "-" : "";
    const std::size_t digitField = field; // the sign takes its own extra place
    if (digits.size() < digitField) {
        text.append(digitField - digits.size(), pad);
    }
    text += digits;
    text.insert(text.size() - 2, 1, ':');
    return text;
}

// Fills the mask from its right end, collecting the text backwards. Each "#" takes one digit, zero
// when none is left, and other characters are copied: 5 through "##:##:##" gives "00:00:05".
std::string MaskText(const std::string& mask, UInt128 magnitude, bool negative)
{
    std::string reversed;
    for (std::size_t i = mask.size(); i-- > 0;) {
        if (mask[i] == '#') {
            reversed.push_back(static_cast<char>('0' + static_cast<unsigned>(magnitude % 10)));
            magnitude /= 10;
        } else {
            reversed.push_back(mask[i]);
        }
    }
    // Digits the mask has no place for go in front instead of being lost: 123456 through "##:##"
    // gives "1234:56".
    while (magnitude != 0) {
        reversed.push_back(static_cast<char>('0' + static_cast<unsigned>(magnitude % 10)));
        magnitude /= 10;
    }
    if (negative) {
        reversed.push_back('-');
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

// Negation happens in 128 bits, so even the lowest 64-bit value has a magnitude.
std::string SignedMaskText(const char* mask, Int128 value)
{
    const bool negative = value < 0;
    return MaskText(mask, negative ? static_cast<UInt128>(-value) : static_cast<UInt128>(value), negative);
}

// The value put through the mask of a time kind for a value counted in the kind's unit.
Int128 TimeMaskValue(std::uint8_t kind, Int128 v, bool raw)
{
    // A raw value goes through the mask digit by digit, without being split into time parts.
    if (raw) {
        return v;
    }
    switch (kind) {
    // Each part gets its own decimal places: 3725 seconds become 1 * 10000 + 2 * 100 + 5 = 10205,
    // shown as "01:02:05". Division truncates towards zero, so the parts of a negative value share
    // its sign and -3725 gives -10205.
    case NumberFormat::HoursMinutesSeconds: return (v / 3600) * 10000 + ((v % 3600) / 60) * 100 + v % 60;
    // Seconds and milliseconds stay together below the minutes: 65250 becomes 100000 + 5250 =
    // 105250, shown as "01:05.250".
    case NumberFormat::MinutesSecondsMilliseconds: return (v / 60000) * 100000 + v % 60000;
    case NumberFormat::HoursMinutes:
    case NumberFormat::MinutesSeconds: return (v / 60) * 100 + v % 60;
    // Seconds with milliseconds need no arithmetic, as the last three decimal digits already are
    // the milliseconds.
    default: return v;
    }
}

const char* TimeMask(std::uint8_t kind)
{
    switch (kind) {
    case NumberFormat::HoursMinutesSeconds: return "##:##:##";
    case NumberFormat::SecondsMilliseconds: return "##.###";
    case NumberFormat::MinutesSecondsMilliseconds: return "##:##.###";
    // Serves both hours with minutes and minutes with seconds, which differ only in the unit of
    // the value.
    default: return "##:##";
    }
}

// One formatting path for signed and unsigned values: value as a 128-bit number.
void FormatInteger(std::string& out, bool isSigned, const FormatRequest<Int128>& r)
{
    // A kind that the switch does not know leaves the text empty.
    out.clear();
    // Raw output ignores leading zeros, except for MinutesColonSeconds, which is handed the
    // request's own flag below.
    const bool lz = r.raw ? false : r.leadingZeros;
    const Int128 v = r.value;
    const bool negative = v < 0;
    const UInt128 magnitude = negative ? static_cast<UInt128>(-v) : static_cast<UInt128>(v);
    const Column decimalColumn = isSigned ? Column::DecimalSigned : Column::DecimalUnsigned;

    // Shared by the positional kinds. A negative value shows its magnitude behind "-", not its
    // two's complement, so -1 in hexadecimal is "-1".
    auto based = [&](unsigned base, Column column, UInt128 m, unsigned decimals) {
        std::string digits = Digits(m, base);
        LimitDigits(digits, DigitLimit(r.size, column));
        out = negative ? "-" + digits : digits;
        ApplyWidthAndPoint(out, negative, lz, r.minimumWidth, decimals);
    };

    switch (r.kind) {
    case NumberFormat::Decimal: based(10, decimalColumn, magnitude, r.decimals); break;
    case NumberFormat::Hexadecimal: based(16, Column::Hexadecimal, magnitude, r.decimals); break;
    case NumberFormat::Octal: based(8, Column::Octal, magnitude, r.decimals); break;
    case NumberFormat::Binary:
        out = BinaryText(magnitude, negative, r.size, lz, r.minimumWidth, r.decimals);
        break;
    case NumberFormat::Bcd: {
        // The nibbles are read as decimal digits first, so 0x1234 (4660) is shown as 1234. The
        // sign and the magnitude are then taken from the converted number.
        const Int128 binary = isSigned ? static_cast<Int128>(BcdToBinary(static_cast<std::int64_t>(v)))
                                       : static_cast<Int128>(BcdToBinaryUnsigned(static_cast<std::uint64_t>(v)));
        const bool bcdNegative = binary < 0;
        std::string digits = Digits(bcdNegative ? static_cast<UInt128>(-binary) : static_cast<UInt128>(binary), 10);
        LimitDigits(digits, DigitLimit(r.size, decimalColumn));
        out = bcdNegative ? "-" + digits : digits;
        ApplyWidthAndPoint(out, bcdNegative, lz, r.minimumWidth, r.decimals);
        break;
    }
    case NumberFormat::MinutesColonSeconds: {
        // Brings seconds into the form the text function expects; a raw value is taken to have
        // that form already.
        const Int128 s = r.raw ? v : (v / 60) * 100 + v % 60;
        out = MinutesColonSecondsText(s, r.leadingZeros, r.minimumWidth);
        break;
    }
    case NumberFormat::HoursMinutesSeconds:
    case NumberFormat::SecondsMilliseconds:
    case NumberFormat::MinutesSecondsMilliseconds:
    case NumberFormat::HoursMinutes:
    case NumberFormat::MinutesSeconds:
        out = SignedMaskText(TimeMask(r.kind), TimeMaskValue(r.kind, v, r.raw));
        break;
    case NumberFormat::DecimalWithPoint: based(10, decimalColumn, magnitude, r.decimalsWithPoint); break;
    default: break;
    }
}

// Both 64-bit types fit into Int128 unchanged, so the formatter needs no separate code for them. A
// field added to FormatRequest must be copied here too.
template <class V>
FormatRequest<Int128> Widen(const FormatRequest<V>& r)
{
    FormatRequest<Int128> wide;
    wide.raw = r.raw;
    wide.kind = r.kind;
    wide.leadingZeros = r.leadingZeros;
    wide.size = r.size;
    wide.minimumWidth = r.minimumWidth;
    wide.decimals = r.decimals;
    wide.decimalsWithPoint = r.decimalsWithPoint;
    wide.value = r.value;
    return wide;
}

bool IsDigitOfBase(char c, unsigned base)
{
    // The character functions of the C library are undefined for a negative char, hence the
    // conversion to unsigned.
    const unsigned char u = static_cast<unsigned char>(c);
    if (base == 16) {
        return std::isxdigit(u) != 0;
    }
    if (base == 2) {
        return c == '0' || c == '1';
    }
    return c >= '0' && static_cast<unsigned>(c - '0') < base;
}

// BCD and the time kinds are typed in decimal, so they fall under the default.
unsigned BaseOfKind(std::uint8_t kind)
{
    switch (kind) {
    case NumberFormat::Hexadecimal: return 16;
    case NumberFormat::Octal: return 8;
    case NumberFormat::Binary: return 2;
    default: return 10;
    }
}

// Removes the first point and aligns the digits typed after it to the field's decimals: fewer
// are padded with zeros, surplus digits must be zeros (dropped); anything else is no value.
std::optional<std::string> AlignPoint(const std::string& text, std::uint8_t kind, std::uint8_t decimals)
{
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        // Without a point the digits count in the field's smallest unit: "12" with 2 decimals
        // stays 12, which is displayed as 0.12.
        return text;
    }
    const unsigned base = BaseOfKind(kind);
    std::size_t end = point + 1;
    while (end < text.size() && IsDigitOfBase(text[end], base)) {
        ++end;
    }
    std::string fraction = text.substr(point + 1, end - point - 1);
    if (fraction.size() < decimals) {
        fraction.append(decimals - fraction.size(), '0');
    } else if (fraction.size() > decimals) {
        // With 1 decimal "1.50" passes and becomes "15", while "1.55" is refused rather than
        // rounded.
        if (fraction.find_first_not_of('0', decimals) != std::string::npos) {
            return std::nullopt;
        }
        fraction.resize(decimals);
    }
    // Text behind the fraction is kept; the extraction that follows stops at it by itself.
    return text.substr(0, point) + fraction + text.substr(end);
}

// Skips leading white space and stops at the first character that does not belong to the number,
// so "12abc" gives 12. An empty text or a number too large for T fails the stream and gives no
// value.
template <class T>
std::optional<T> Extract(const std::string& text, std::ios_base& (*base)(std::ios_base&))
{
    std::istringstream in(text);
    T value{};
    in >> base >> value;
    if (in.fail()) {
        return std::nullopt;
    }
    return value;
}

// Binary text: optional "-", then bits up to the first blank; "1" counts one, any other
// character zero. No characters at all is no value.
std::optional<UInt128> ExtractBinary(const std::string& text, bool& negative)
{
    // Only a "-" at the very start is a sign, and alone it is no value. A leading blank ends the
    // loop at once, unlike the stream extraction of the other kinds, which skips it.
    std::size_t i = 0;
    negative = !text.empty() && text[0] == '-';
    if (negative) {
        i = 1;
    }
    UInt128 value = 0;
    bool any = false;
    for (; i < text.size() && text[i] != ' '; ++i) {
        value = (value << 1) | (text[i] == '1' ? 1u : 0u);
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    return value;
}

// Skips the same white space as stream extraction, so both look at the same first character.
bool StartsNegative(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    return first != std::string::npos && text[first] == '-';
}

// The text of a signed or unsigned value as a 128-bit number, before the kind's time
// arithmetic. No value when the text holds no number of the kind.
std::optional<Int128> ExtractByKind(std::uint8_t kind, const std::string& text, bool isSigned)
{
    // The signedness picks the type to extract: a signed read would refuse the upper half of the
    // unsigned range, and an unsigned read would wrap "-1" to a huge number instead of failing.
    switch (kind) {
    case NumberFormat::Hexadecimal:
    case NumberFormat::Octal: {
        auto base = kind == NumberFormat::Hexadecimal ? std::hex : std::oct;
        if (isSigned) {
            auto v = Extract<std::int64_t>(text, base);
            return v ? std::optional<Int128>(*v) : std::nullopt;
        }
        auto v = Extract<std::uint64_t>(text, base);
        return v ? std::optional<Int128>(*v) : std::nullopt;
    }
    case NumberFormat::Binary: {
        bool negative = false;
        auto v = ExtractBinary(text, negative);
        if (!v) {
            return std::nullopt;
        }
        return negative ? -static_cast<Int128>(*v) : static_cast<Int128>(*v);
    }
    default: {
        if (isSigned) {
            auto v = Extract<std::int64_t>(text, std::dec);
            return v ? std::optional<Int128>(*v) : std::nullopt;
        }
        auto v = Extract<std::uint64_t>(text, std::dec);
        return v ? std::optional<Int128>(*v) : std::nullopt;
    }
    }
}

// Cleans the text, extracts one number and undoes the kind's arithmetic. "01:02:05" is cleaned to
// "010205", read as 10205 and turned into 3600 + 120 + 5 = 3725 seconds.
std::optional<Int128> ParseInteger(bool raw, std::uint8_t kind, const std::string& text, std::uint8_t decimals, bool isSigned)
{
    std::string cleaned;
    if (IsTimeMaskKind(kind)) {
        cleaned = KeepDigitsAndSign(text);
    } else if (kind == NumberFormat::MinutesColonSeconds) {
        cleaned = text;
        // With the colon gone, "2:05" reads as 205, the same form the formatter starts from.
        const std::size_t colon = cleaned.find(':');
        if (colon != std::string::npos) {
            cleaned.erase(colon, 1);
        }
    } else {
        auto aligned = AlignPoint(text, kind, decimals);
        if (!aligned) {
            return std::nullopt;
        }
        cleaned = *aligned;
    }

    // The kinds have gaps in their numbers. One in a gap or above the last gives zero, not "no
    // value", whatever the text holds.
    const bool known = kind <= NumberFormat::MinutesColonSeconds || (kind >= NumberFormat::HoursMinutesSeconds && kind <= NumberFormat::DecimalWithPoint);
    if (!known) {
        return 0;
    }
    if (!isSigned && StartsNegative(cleaned)) {
        // A negative number for an unsigned value is refused unless it is zero.
        auto v = ExtractByKind(kind, cleaned, true);
        if (!v || *v != 0) {
            return std::nullopt;
        }
        // Zero is the same in each kind, so the arithmetic below can be skipped.
        return 0;
    }
    auto extracted = ExtractByKind(kind, cleaned, isSigned);
    if (!extracted) {
        return std::nullopt;
    }
    const Int128 v = *extracted;
    switch (kind) {
    case NumberFormat::Bcd:
        // The reverse of formatting: typed 1234 is stored as 0x1234, which is 4660.
        return isSigned ? static_cast<Int128>(BinaryToBcd(static_cast<std::int64_t>(v)))
                        : static_cast<Int128>(BinaryToBcdUnsigned(static_cast<std::uint64_t>(v)));
    case NumberFormat::MinutesColonSeconds:
    case NumberFormat::HoursMinutes:
    // Parts above 59 are not refused but carried over: "1:75" reads as 175 and gives 60 + 75 =
    // 135.
    case NumberFormat::MinutesSeconds: return raw ? v : (v / 100) * 60 + v % 100;
    case NumberFormat::HoursMinutesSeconds: return raw ? v : (v / 10000) * 3600 + ((v % 10000) / 100) * 60 + v % 100;
    case NumberFormat::MinutesSecondsMilliseconds: return raw ? v : (v / 100000) * 60000 + v % 100000;
    default: return v;
    }
}

// Hexadecimal, octal, binary, BCD and unknown kinds give zero without reading the text. The time
// kinds are read as plain numbers, so reading stops at a colon.
template <class F>
std::optional<F> ParseFloating(std::uint8_t kind, const std::string& text)
{
    const bool readable = kind == NumberFormat::Decimal || kind == NumberFormat::MinutesColonSeconds ||
                          (kind >= NumberFormat::HoursMinutesSeconds && kind <= NumberFormat::DecimalWithPoint);
    if (!readable) {
        return F{0};
    }
    std::istringstream in(text);
    F value{};
    in >> value;
    if (in.fail()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Relies on the mask kinds being numbered without a gap. MinutesColonSeconds lies outside, as it
// has a variable width and no mask.
bool IsTimeMaskKind(std::uint8_t kind)
{
    return kind >= NumberFormat::HoursMinutesSeconds && kind <= NumberFormat::MinutesSeconds;
}

// May return an empty text or a lone "-", which the number extraction then refuses.
std::string KeepDigitsAndSign(const std::string& text)
{
    std::string digits;
    if (!text.empty() && text[0] == '-') {
        digits.push_back('-');
    }
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    return digits;
}

std::string FormatMaskText(const std::string& mask, std::int64_t value) { return SignedMaskText(mask.c_str(), value); }

// An unsigned value has no sign to split off and goes straight to the mask.
std::string FormatMaskTextUnsigned(const std::string& mask, std::uint64_t value) { return MaskText(mask, value, false); }

void FormatSignedValue(std::string& out, const FormatRequest<std::int64_t>& request)
{
    FormatInteger(out, true, Widen(request));
}

void FormatUnsignedValue(std::string& out, const FormatRequest<std::uint64_t>& request)
{
    FormatInteger(out, false, Widen(request));
}

// Only the two decimal kinds show the number itself. Other known kinds give "0", unknown ones an
// empty text.
void FormatFloatingValue(std::string& out, const FormatRequest<double>& r)
{
    out.clear();
    unsigned decimals = 0;
    if (r.kind == NumberFormat::Decimal) {
        decimals = r.decimals;
    } else if (r.kind == NumberFormat::DecimalWithPoint) {
        decimals = r.decimalsWithPoint;
    } else if (r.kind <= NumberFormat::MinutesColonSeconds || IsTimeMaskKind(r.kind)) {
        out = "0";
        return;
    } else {
        return;
    }
    const bool lz = r.raw ? false : r.leadingZeros;
    // The largest double has 309 digits before the point, which leaves room for a sign, the point
    // and 88 decimals. snprintf cuts a longer text to fit.
    char buffer[400];
    if (lz) {
        // The printf width counts the point and the sign, while minimumWidth counts digits only,
        // so each gets an extra place: 3.14159 with width 5 and 2 decimals is padded to 6
        // characters, "003.14".
        int width = decimals > 0 ? static_cast<int>(std::max<unsigned>(r.minimumWidth, decimals) + 1) : r.minimumWidth;
        if (r.value < 0) {
            ++width;
        }
        std::snprintf(buffer, sizeof buffer, "%0*.*f", width, static_cast<int>(decimals), r.value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), r.value);
    }
    out = buffer;
}

// The value is always in milliseconds here, so it is first divided down to the smallest unit the
// kind shows.
void FormatDurationValue(std::string& out, std::uint8_t kind, std::int64_t milliseconds)
{
    const Int128 m = milliseconds;
    switch (kind) {
    case NumberFormat::HoursMinutesSeconds: {
        // The rest below a second is cut, not rounded: 3725999 gives 3725 and "01:02:05". For -500
        // nothing remains, and the sign goes with it. Hours run on past 24.
        const Int128 t = m / 1000;
        out = SignedMaskText("##:##:##", (t / 3600) * 10000 + ((t % 3600) / 60) * 100 + t % 60);
        break;
    }
    case NumberFormat::SecondsMilliseconds: out = SignedMaskText("##.###", m); break;
    case NumberFormat::MinutesSecondsMilliseconds: out = SignedMaskText("##:##.###", (m / 60000) * 100000 + m % 60000); break;
    case NumberFormat::HoursMinutes: {
        const Int128 t = m / 60000;
        out = SignedMaskText("##:##", (t / 60) * 100 + t % 60);
        break;
    }
    case NumberFormat::MinutesSeconds: {
        const Int128 t = m / 1000;
        out = SignedMaskText("##:##", (t / 60) * 100 + t % 60);
        break;
    }
    default: break;
    }
}

std::optional<std::int64_t> ParseSignedText(bool raw, std::uint8_t kind, const std::string& text, std::uint8_t decimals)
{
    auto v = ParseInteger(raw, kind, text, decimals, true);
    // The emptiness test must come first, as the others read the value. The range matters for
    // binary texts, whose bits are gathered in 128 bits.
    if (!v || *v > std::numeric_limits<std::int64_t>::max() || *v < std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*v);
}

std::optional<std::uint64_t> ParseUnsignedText(bool raw, std::uint8_t kind, const std::string& text, std::uint8_t decimals)
{
    auto v = ParseInteger(raw, kind, text, decimals, false);
    // A binary text with its 128th bit set turns negative as Int128, which the test against zero
    // catches.
    if (!v || *v < 0 || *v > static_cast<Int128>(std::numeric_limits<std::uint64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(*v);
}

// The raw flag is ignored, since floating point parsing has no time arithmetic to leave out.
std::optional<double> ParseDoubleText(bool, std::uint8_t kind, const std::string& text) { return ParseFloating<double>(kind, text); }

std::optional<float> ParseFloatText(bool, std::uint8_t kind, const std::string& text) { return ParseFloating<float>(kind, text); }

// The digits are split by the kind and scaled to milliseconds: "01:30" reads as 130, which is 90
// minutes or 5400000 for HoursMinutes and 90 seconds or 90000 for MinutesSeconds.
std::optional<std::int64_t> ParseDurationText(std::uint8_t kind, const std::string& text)
{
    auto extracted = Extract<std::int64_t>(KeepDigitsAndSign(text), std::dec);
    if (!extracted) {
        return std::nullopt;
    }
    const Int128 v = *extracted;
    Int128 ms = 0;
    switch (kind) {
    case NumberFormat::HoursMinutesSeconds: ms = ((v / 10000) * 3600 + ((v % 10000) / 100) * 60 + v % 100) * 1000; break;
    case NumberFormat::SecondsMilliseconds: ms = v; break;
    case NumberFormat::MinutesSecondsMilliseconds: ms = (v / 100000) * 60000 + v % 100000; break;
    case NumberFormat::HoursMinutes: ms = ((v / 100) * 60 + v % 100) * 60000; break;
    case NumberFormat::MinutesSeconds: ms = ((v / 100) * 60 + v % 100) * 1000; break;
    default: ms = 0; break;
    }
    // The scaling can exceed 64 bits even when the typed digits did not, so it is done in 128 bits
    // and checked before narrowing.
    if (ms > std::numeric_limits<std::int64_t>::max() || ms < std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(ms);
}

namespace {

// Reads the (at most sixteen) nibbles as decimal digits; a negative value keeps its sign in
// every digit, as the signed division hands them out.
template <class T>
T BcdDigitsToBinary(T value)
{
    // For 0x25 (37) the loop adds 5 * 1 and then 2 * 10, giving 25; for -37 it adds -5 and -20,
    // giving -25.
    T result = 0;
    T factor = 1;
    for (int i = 0; i < 16 && value != 0; ++i) {
        result += (value % 16) * factor;
        value /= 16;
        if (i < 15) {
            factor *= 10;
        }
    }
    return result;
}

} // namespace

std::int64_t BcdToBinary(std::int64_t value)
{
    return BcdDigitsToBinary(value);
}

std::uint64_t BcdToBinaryUnsigned(std::uint64_t value)
{
    return BcdDigitsToBinary(value);
}

// Puts each decimal digit into its own nibble: 25 becomes 5 | 2 << 4 = 0x25. Sixteen digits fill
// the 64 bits, and higher ones are dropped.
std::uint64_t BinaryToBcdUnsigned(std::uint64_t value)
{
    std::uint64_t result = 0;
    for (unsigned i = 0; i < 16 && value != 0; ++i) {
        result |= (value % 10) << (4 * i);
        value /= 10;
    }
    return result;
}

// Converts the magnitude and negates the whole result, the form BcdToBinary reads back: -25
// becomes -37. Negating as unsigned also covers the lowest value, whose magnitude does not fit the
// signed type.
std::int64_t BinaryToBcd(std::int64_t value)
{
    if (value < 0) {
        const std::uint64_t magnitude = static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value);
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(0) - BinaryToBcdUnsigned(magnitude));
    }
    return static_cast<std::int64_t>(BinaryToBcdUnsigned(static_cast<std::uint64_t>(value)));
}

// The specific types are tested before signed and numeric, and the order matters where a value
// answers to more than one test. A value that matches none gives an empty text.
std::string FormatTagValueText(const TagValue& value)
{
    std::ostringstream out;
    if (value.IsBool()) {
        out << (value.AsBool() ? "1" : "0");
    } else if (value.IsFloatingPoint()) {
        if (value.GetSize() == 4) {
            // The stream's default precision applies: six significant digits, so 1234567 appears
            // as 1.23457e+06.
            out << value.AsFloat();
        } else {
            out << value.AsDouble();
        }
    } else if (value.IsString()) {
        // The cast is unchecked and relies on IsString being true for StringTagValue objects only.
        out << static_cast<const StringTagValue&>(value).GetText();
    } else if (value.IsSigned()) {
        out << value.AsInt64();
    } else if (value.IsNumeric()) {
        out << value.AsUInt64();
    }
    return out.str();
}

// True means that the text was readable and the setter accepted the value. Bools take exactly "0"
// or "1"; numbers may be followed by other text, which is ignored.
bool SetTagValueFromText(TagValue& value, const std::string& text)
{
    if (value.IsBool()) {
        if (text == "0") {
            return value.SetFromBool(false);
        }
        if (text == "1") {
            return value.SetFromBool(true);
        }
        return false;
    }
    if (value.IsFloatingPoint()) {
        // A lone "-" writes zero and still returns false, so the value can change although the
        // call reports failure.
        if (text == "-") {
            if (value.GetSize() == 4) {
                value.SetFromFloat(0.0f);
            } else {
                value.SetFromDouble(0.0);
            }
            return false;
        }
        if (value.GetSize() == 4) {
            auto v = ParseFloating<float>(NumberFormat::Decimal, text);
            // The setter is not called when the text held no number, so the old value stays.
            return v && value.SetFromFloat(*v);
        }
        auto v = ParseFloating<double>(NumberFormat::Decimal, text);
        return v && value.SetFromDouble(*v);
    }
    if (value.IsString()) {
        return static_cast<StringTagValue&>(value).SetText(text);
    }
    if (value.IsNumeric() && !value.IsSigned()) {
        // A negative number is refused rather than wrapped to a huge one.
        if (StartsNegative(text)) {
            // "-0" is accepted as zero. A lone "-" fails the extraction and, unlike in the signed
            // branch, leaves the value untouched.
            auto v = Extract<std::int64_t>(text, std::dec);
            return v && *v == 0 && value.SetFromUInt64(0);
        }
        auto v = Extract<std::uint64_t>(text, std::dec);
        return v && value.SetFromUInt64(*v);
    }
    if (value.IsNumeric()) {
        if (text == "-") {
            value.SetFromInt64(0);
            return false;
        }
        auto v = Extract<std::int64_t>(text, std::dec);
        return v && value.SetFromInt64(*v);
    }
    return false;
}
