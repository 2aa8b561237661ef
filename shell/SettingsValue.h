#pragma once
// Conversions between the texts of the settings files and typed values, the way a standard
// stream reads and writes them: surrounding blanks are ignored, nothing may be left over, and an
// 8-bit number is a decimal number from 0 to 255 (never a character).

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace Settings {

template <typename T>
std::optional<T> ParseValue(const std::string& text)
{
    std::istringstream in(text);
    if constexpr (std::is_same_v<T, uint8_t>) {
        unsigned value = 0;
        if (!(in >> value) || value > 255) {
            return std::nullopt;
        }
        in >> std::ws;
        if (!in.eof() || text.find('-') != std::string::npos) {
            return std::nullopt;
        }
        return static_cast<uint8_t>(value);
    } else {
        T value{};
        if (!(in >> value)) {
            return std::nullopt;
        }
        in >> std::ws;
        if (!in.eof()) {
            return std::nullopt;
        }
        if constexpr (std::is_unsigned_v<T>) {
            if (text.find('-') != std::string::npos) {
                return std::nullopt;
            }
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
