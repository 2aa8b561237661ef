#pragma once
// Conversions between the texts of the settings files and typed values, the way a standard
// stream reads and writes them: surrounding blanks are ignored, nothing may be left over, and an
// 8-bit number is a decimal number from 0 to 255 (never a character).

#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Settings {

// What separates the words of a settings text, as a stream sees it.
inline constexpr std::string_view kBlanks = " \t\n\v\f\r";

// A whole number read as a stream reads it (blanks around it, an optional sign), without building
// a stream: settings are read by the thousand at start-up.
template <typename T>
std::optional<T> ParseWholeNumber(const std::string& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return std::nullopt;
    }
    std::string_view digits(text.data() + first, text.find_last_not_of(kBlanks) + 1 - first);
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() == '-') {
            return std::nullopt;
        }
    }
    if (std::is_unsigned_v<T> && text.find('-') != std::string::npos) {
        return std::nullopt;
    }
    T value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

template <typename T>
std::optional<T> ParseValue(const std::string& text)
{
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return ParseWholeNumber<T>(text);
    } else {
        std::istringstream in(text);
        T value{};
        if (!(in >> value)) {
            return std::nullopt;
        }
        in >> std::ws;
        if (!in.eof()) {
            return std::nullopt;
        }
        return value;
    }
}

template <typename T>
std::string FormatValue(T value)
{
    if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) {
        return std::to_string(static_cast<int>(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

// The blank-separated words of a list text.
std::vector<std::string> ListWords(const std::string& text);

// Entries read in order while they convert; the first that does not ends the list.
std::vector<uint16_t> ReadU16List(const std::string& text);
// A 0/1 list: entries read while each is exactly 0 or 1.
std::vector<uint16_t> ReadBitList(const std::string& text);

// The writer's form of a list: every entry followed by one blank.
std::string FormatList(const std::vector<uint16_t>& entries);

} // namespace Settings
