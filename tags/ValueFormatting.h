#pragma once
// Value texts by number format kind, and their parsing. Every text of a process value on a
// screen, in a list or in the user action log is made here (through DisplayableValue); gauge
// scales call the formatting functions directly.

#include <cstdint>
#include <optional>
#include <string>

class TagValue;

namespace NumberFormat {
enum Kind : std::uint8_t {
    Decimal = 0,
    Hexadecimal = 1,
    Octal = 2,
    Binary = 3,
    Bcd = 4,
    MinutesColonSeconds = 5,
    HoursMinutesSeconds = 8,
    SecondsMilliseconds = 9,
    MinutesSecondsMilliseconds = 10,
    HoursMinutes = 11,
    MinutesSeconds = 12,
    DecimalWithPoint = 13,
};
} // namespace NumberFormat

// The explicit parameters of a formatting call.
template <class V>
struct FormatRequest {
    bool raw = false;
    std::uint8_t kind = NumberFormat::Decimal;
    bool leadingZeros = false;
    std::uint8_t size = 8; // value size in bytes: 1, 2, 4 or 8
    std::uint8_t minimumWidth = 0;
    std::uint8_t decimals = 0;         // kind 0
    std::uint8_t decimalsWithPoint = 0; // kind 13
    V value{};
};

void FormatFloatingValue(std::string& out, const FormatRequest<double>& request);
void FormatSignedValue(std::string& out, const FormatRequest<std::int64_t>& request);
void FormatUnsignedValue(std::string& out, const FormatRequest<std::uint64_t>& request);
// Kinds 8-12; any other kind leaves out as it is.
void FormatDurationValue(std::string& out, std::uint8_t kind, std::int64_t milliseconds);

// Parsing. decimals is the number of implied decimal places of the field (the display
// format's decimals, or the presentation's own for kind 13): a typed point is aligned to it
// ("12.3" with 2 decimals is 1230). No value: the text holds no number of the kind, a negative
// number for an unsigned value, a number beyond 64 bits, or more significant decimals than the
// field has.
std::optional<std::int64_t> ParseSignedText(bool raw, std::uint8_t kind, const std::string& text, std::uint8_t decimals = 0);
std::optional<std::uint64_t> ParseUnsignedText(bool raw, std::uint8_t kind, const std::string& text, std::uint8_t decimals = 0);
std::optional<double> ParseDoubleText(bool raw, std::uint8_t kind, const std::string& text);
std::optional<float> ParseFloatText(bool raw, std::uint8_t kind, const std::string& text);
std::optional<std::int64_t> ParseDurationText(std::uint8_t kind, const std::string& text);

std::int64_t BcdToBinary(std::int64_t value);
std::int64_t BinaryToBcd(std::int64_t value);
std::uint64_t BcdToBinaryUnsigned(std::uint64_t value);
std::uint64_t BinaryToBcdUnsigned(std::uint64_t value);

// The kinds 8-12 (the masks).
bool IsTimeMaskKind(std::uint8_t kind);
// Every character that is not a decimal digit removed, "-" put back in front when the text
// began with it.
std::string KeepDigitsAndSign(const std::string& text);
// The digits through a mask of "#" (see FormatDigitMask for the plain variant).
std::string FormatMaskText(const std::string& mask, std::int64_t value);
std::string FormatMaskTextUnsigned(const std::string& mask, std::uint64_t value);

// Plain texts through a string stream, without presentation.
std::string FormatTagValueText(const TagValue& value);
bool SetTagValueFromText(TagValue& value, const std::string& text);
