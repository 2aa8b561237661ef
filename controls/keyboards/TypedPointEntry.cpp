/*
 * Keeps the state of a typed point, namely whether it is active and how many decimals are filled,
 * while helper functions edit the text itself.
 */
#include "controls/keyboards/TypedPointEntry.h"

#include "controls/keyboards/EntryText.h"

namespace Keyboards {

std::optional<std::string> TypedPointEntry::Point(const std::string& shifted, unsigned decimals)
{
    if (m_active) {
        return std::nullopt;
    }
    m_active = true;
    m_placed = 0;
    return WholePartWithPoint(shifted, decimals);
}

std::optional<std::string> TypedPointEntry::Digit(const std::string& text, char32_t ch, unsigned decimals)
{
    if (ch < U'0' || ch > U'9') {
        return std::nullopt;
    }
    std::optional<std::string> placed = PlaceDecimalDigit(text, m_placed, static_cast<char>(ch));
    // The count stops at decimals: with one decimal, "12.50" counts the 5 and takes the 0
    // uncounted.
    if (placed && m_placed < decimals) {
        ++m_placed;
    }
    return placed;
}

std::string TypedPointEntry::Backspace(const std::string& text, unsigned decimals)
{
    // Works from the count before this key, so it must precede the decrement.
    std::string out = RemovePlacedDecimal(text, m_placed, decimals);
    if (m_placed > 0) {
        --m_placed;
    } else {
        Forget();
    }
    return out;
}

} // namespace Keyboards
