/*
 * Turns integers of 8 to 64 bits into decimal text. The public functions only fix the integer
 * type; shared templates build the digits in a local buffer, last digit first, and then copy them
 * into the caller's string or into a new one. Nothing is kept between calls except a constant
 * table.
 */
#include "tags/IntegerText.h"

#include <cstring>
#include <type_traits>

namespace {

// The two characters for n stand at index 2 * n, so 34 is found at 68 and 69.
constexpr char DigitPairs[] = "00010203040506070809"
                              "10111213141516171819"
                              "20212223242526272829"
                              "30313233343536373839"
                              "40414243444546474849"
                              "50515253545556575859"
                              "60616263646566676869"
                              "70717273747576777879"
                              "80818283848586878889"
                              "90919293949596979899";

// Builds the digits backwards into the end of buffer; returns the index of the first character.
// Negative values are converted without taking the magnitude first (remainders are negative),
// so the smallest value of the type needs no wider type.
template <class T>
std::size_t BuildDigits(T value, char (&buffer)[24])
{
    // The longest texts, the largest unsigned 64-bit value and the smallest signed one with its
    // sign, have 20 characters, so the index cannot run below 0.
    std::size_t start = sizeof(buffer);
    bool negative = false;
    if constexpr (std::is_signed_v<T>) {
        negative = value < 0;
    }
    // For -1234 the loop writes 34 at index 22 and leaves -12; the code after it writes 12 at
    // index 20 and the sign at 19.
    while (value / 100 != 0) {
        int remainder = static_cast<int>(value % 100);
        if (remainder < 0) {
            remainder = -remainder;
        }
        start -= 2;
        std::memcpy(buffer + start, DigitPairs + 2 * remainder, 2);
        value /= 100;
    }
    int last = static_cast<int>(value);
    if (last < 0) {
        last = -last;
    }
    // A single digit is the second character of its pair, so 7 gives "7" and not "07". A value of
    // 0 skips the loop and still gets its one digit here.
    if (last < 10) {
        buffer[--start] = DigitPairs[2 * last + 1];
    } else {
        start -= 2;
        std::memcpy(buffer + start, DigitPairs + 2 * last, 2);
    }
    if (negative) {
        buffer[--start] = '-';
    }
    return start;
}

template <class T>
void AppendText(T value, std::string& target, std::size_t position, std::size_t width, bool keepLength)
{
    char buffer[24];
    const std::size_t start = BuildDigits(value, buffer);
    const std::size_t n = sizeof(buffer) - start;
    if (!keepLength) {
        target.resize(n);
    }
    // With position 2, width 6 and 3 characters the text starts at 5 and ends before 8. The
    // characters from 2 to 4 stay as they are, so any padding is up to the caller.
    const std::size_t at = width != 0 ? position + width - n : position;
    target.replace(at, n, buffer + start, n);
}

template <class T>
std::string ToText(T value)
{
    std::string text;
    AppendText(value, text, 0, 0, false);
    return text;
}

} // namespace

void AppendInt64Text(std::int64_t v, std::string& t, std::size_t p, std::size_t w, bool k) { AppendText(v, t, p, w, k); }
void AppendUInt64Text(std::uint64_t v, std::string& t, std::size_t p, std::size_t w, bool k) { AppendText(v, t, p, w, k); }
void AppendInt32Text(std::int32_t v, std::string& t, std::size_t p, std::size_t w, bool k) { AppendText(v, t, p, w, k); }
void AppendUInt32Text(std::uint32_t v, std::string& t, std::size_t p, std::size_t w, bool k) { AppendText(v, t, p, w, k); }
void AppendInt16Text(std::int16_t v, std::string& t, std::size_t p, std::size_t w, bool k) { AppendText(v, t, p, w, k); }
void AppendUInt16Text(std::uint16_t v, std::string& t, std::size_t p, std::size_t w, bool k) { AppendText(v, t, p, w, k); }
void AppendInt8Text(std::int8_t v, std::string& t, std::size_t p, std::size_t w, bool k) { AppendText(v, t, p, w, k); }
void AppendUInt8Text(std::uint8_t v, std::string& t, std::size_t p, std::size_t w, bool k) { AppendText(v, t, p, w, k); }

std::string Int64ToString(std::int64_t value) { return ToText(value); }
std::string UInt64ToString(std::uint64_t value) { return ToText(value); }
std::string Int32ToString(std::int32_t value) { return ToText(value); }
std::string UInt32ToString(std::uint32_t value) { return ToText(value); }
std::string Int16ToString(std::int16_t value) { return ToText(value); }
std::string UInt16ToString(std::uint16_t value) { return ToText(value); }
std::string Int8ToString(std::int8_t value) { return ToText(value); }
std::string UInt8ToString(std::uint8_t value) { return ToText(value); }
