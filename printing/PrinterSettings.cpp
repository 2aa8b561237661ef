/*
 * Parses the lines of a printer file into numbered settings and looks them up again.
 * ReadPrinterLine takes the kind and number from between two '#' and the value from between '<'
 * and '>', so "#D3# <20>" stores 20 as number 3. Numbers and texts live in separate maps, so the
 * same id can exist in both.
 */
#include "printing/PrinterSettings.h"

#include <limits>

namespace KTN::Print {

namespace {

// Only spaces are removed; tabs and line-end characters stay in the text.
std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The text between the first `open` and the next `close` after it; nothing when either is absent.
bool Between(std::string_view line, char open, char close, std::string_view& inside)
{
    const auto start = line.find(open);
    if (start == std::string_view::npos) {
        return false;
    }
    // Searching from start + 1 lets the same character open and close, as '#' does around the key.
    const auto end = line.find(close, start + 1);
    if (end == std::string_view::npos) {
        return false;
    }
    inside = line.substr(start + 1, end - start - 1);
    return true;
}

} // namespace

int32_t PrinterSettings::Number(int32_t id) const
{
    const auto it = numbers.find(id);
    return it == numbers.end() ? 0 : it->second;
}

std::string PrinterSettings::Text(int32_t id) const
{
    const auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

void PrinterSettings::Clear()
{
    numbers.clear();
    texts.clear();
}

int32_t ParsePrinterNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // The limit is 2147483648, one above the largest int32_t, so that the smallest negative number
    // can be reached; a positive value is lowered by one below. Clamping at each digit keeps value
    // far from overflowing 64 bits, however long the text.
    constexpr int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            value = limit;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool ReadPrinterLine(std::string_view line, PrinterSettings& settings)
{
    if (line.size() < 2 || line.substr(0, 2) == "//") {
        return true;
    }
    std::string_view key;
    if (!Between(line, '#', '#', key)) {
        return false;
    }
    key = Trim(key);
    if (key.empty()) {
        return false;
    }
    const char kind = key.front();
    // Spaces between kind and number are accepted, and a key of the kind alone gives id 0.
    const int32_t id = ParsePrinterNumber(key.substr(1));
    std::string_view value;
    const bool hasValue = Between(line, '<', '>', value);
    if (kind == 'D') {
        // try_emplace keeps an entry that already exists. A line without a value stores 0, and
        // that too blocks later lines with the same id.
        settings.numbers.try_emplace(id, hasValue ? ParsePrinterNumber(value) : 0);
        return true;
    }
    if (kind == 'T') {
        settings.texts.try_emplace(id, hasValue ? std::string(Trim(value)) : std::string());
        return true;
    }
    return false;
}

} // namespace KTN::Print
