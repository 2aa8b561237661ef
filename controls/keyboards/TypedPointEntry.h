#pragma once
// A point typed into a fixed-point entry (digits shift in behind the decimals): from the point
// on, the digits typed so far are the whole part and the next ones fill the decimals one by one,
// so that "12.50" is 12.5 with one decimal, never 125.0. Kept by the numeric keyboards of both
// families for the entry under way.

#include <optional>
#include <string>

namespace Keyboards {

class TypedPointEntry {
public:
    bool Active() const { return m_active; }
    void Forget()
    {
        m_active = false;
        m_placed = 0;
    }
    // The entry after a typed point; nothing when a point was typed already.
    std::optional<std::string> Point(const std::string& shifted, unsigned decimals);
    // The entry after a digit typed behind the point; nothing when it has no place (a 0 past the
    // last place changes nothing and is taken) or is no digit.
    std::optional<std::string> Digit(const std::string& text, char32_t ch, unsigned decimals);
    // Backspace: the last typed decimal goes back to "0"; with none, the point goes and the
    // whole part's digits shift in behind the decimals again.
    std::string Backspace(const std::string& text, unsigned decimals);

private:
    bool m_active = false;
    unsigned m_placed = 0;
};

} // namespace Keyboards
