#pragma once
// The text rules of keyboard entry, apart from any keyboard: which characters a number format
// kind takes, the fixed-point shift of typed digits, backspace on time texts, the conversion of
// a literal decimal point into units of the last decimal, the carry of stepped time values, and
// UTF-8 character boundaries.

#include <cstdint>
#include <optional>
#include <string>

namespace Keyboards {

// Kind 5 ("##:##" with two decimals) and the masks 8 to 12.
bool IsTimeKind(std::uint8_t kind);
// ":" for the time kinds, "." otherwise.
char SeparatorOf(std::uint8_t kind);

enum class CharacterRule {
    Refused,
    // Added; a text "0" is emptied and "-0" becomes "-" first.
    ReplacesLoneZero,
    Added,
    // Added, and the edit value's raw flag is set (time kinds).
    AddedRaw,
    // Added as ":" (time kinds).
    AsSeparator,
    // A "0" is put first when the text is empty.
    DecimalPoint,
};
// How a typed keyboard takes a character into a numeric entry of the kind.
CharacterRule NumericCharacterRule(std::uint8_t kind, char32_t ch);

// Digits shift in from the right behind `decimals` places: the first "." is removed, "0" is put
// after an optional "-" until the text has decimals + 1 characters, and "." goes back before the
// last `decimals` characters.
std::string ApplyFixedPoint(const std::string& text, unsigned decimals);

// A point typed into a fixed-point entry: the digits shifted in so far become the whole part (an
// optional "-" kept, leading zeros dropped) and `decimals` zeros follow the point, so that "1.2"
// (typed 1, 2) becomes "12.0" with one decimal.
std::string WholePartWithPoint(const std::string& shifted, unsigned decimals);

// A digit typed after the point of a WholePartWithPoint text in which `placed` decimals were
// typed: it takes the next place. Past the last place a "0" changes nothing and is taken as it
// stands; any other digit cannot be shown and gives nothing.
std::optional<std::string> PlaceDecimalDigit(const std::string& text, unsigned placed, char digit);

// Backspace after a typed point: the last typed decimal goes back to "0"; with none typed the
// point goes, and the whole part's digits shift in behind the decimals again.
std::string RemovePlacedDecimal(const std::string& text, unsigned placed, unsigned decimals);

// Whether an entry stands for zero: nothing but "-", "0", "." and ":".
bool IsZeroEntry(const std::string& text);

// Whether a decimal entry ("-12.50", "12.") reads back unchanged from the number it was stored
// as (`stored`, the entry as the target's floating type holds it), to as many decimals as were
// typed: "9999999999.9" stored as a 32-bit float reads 10000000000.0 and does not.
bool ShowsExactly(const std::string& text, double stored);

// Backspace: kind 6 removes the last UTF-8 character; otherwise a trailing separator goes with
// the character before it, else the last character goes.
std::string RemoveLastCharacter(const std::string& text, std::uint8_t kind);

// An entry with a literal separator in units of the last decimal: the separator removed and the
// digits after it padded with "0" or cut to `decimals`; without one, `decimals` zeros appended.
std::string ToUnitsOfLastDecimal(const std::string& text, unsigned decimals);

// A literal decimal entry with exactly `decimals` digits after its point ("7" is "7.0" with one
// decimal, "12.50" is "12.5"), as a value shown with that many decimals reads it: a text without
// a point is never taken as units of the last decimal.
std::string WithDecimals(const std::string& text, unsigned decimals);

// Minus zero is zero: the sign of an entry that stands for zero is dropped.
std::string WithoutSignOfZero(const std::string& text);

// The step that carries a stepped time value past 59 in the two digits at `divisor` (1, 100,
// 1000): `step` when those digits lie above 59 or below -59, else 0.
std::uint32_t TimeCarryStep(std::int64_t value, std::int64_t divisor, std::uint32_t step);

// A character's UTF-8 bytes.
std::string EncodeUtf8(char32_t ch);
// The UTF-8 bytes of a character packed into a word, first byte lowest.
std::uint32_t PackUtf8(char32_t ch);
// The character of a key argument: a packed UTF-8 sequence of two to four bytes (a hardware key,
// PackUtf8) is decoded once; any other word is the character's code itself (an on-screen key).
char32_t UnpackUtf8(std::uint32_t word);
// The byte index of the character after (before) the one at or before `index`.
std::size_t NextCharacterBoundary(const std::string& text, std::size_t index);
std::size_t PreviousCharacterBoundary(const std::string& text, std::size_t index);

} // namespace Keyboards
