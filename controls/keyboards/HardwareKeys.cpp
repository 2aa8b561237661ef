/*
 * Turns typed characters and cursor key codes into function ids with an argument. A character
 * first passes the entry filter, where the keyboard has one, and is then matched to a function; no
 * result means that the key does nothing. No state is kept between calls.
 */
#include "controls/keyboards/HardwareKeys.h"

#include "controls/keyboards/EntryText.h"
#include "controls/keyboards/KeyboardCodes.h"

namespace Keyboards {

namespace {

bool PassesEntryFilter(char32_t ch)
{
    return ch == 8 || ch == 13 || ch == 27 || ch == U'-' || ch == U'.' || (ch >= U'0' && ch <= U'9');
}

} // namespace

std::optional<KeyCall> MapHardwareCharacter(KeyFamily family, std::uint16_t keyboardCode, std::uint16_t screenKind,
                                            char32_t ch, std::optional<std::uint16_t> enterValue)
{
    // A Text keyboard is unfiltered whatever its code. A space is swallowed on a Typed keyboard
    // under 65005 but becomes kSpace under 65011.
    const bool filtered = family == KeyFamily::NumericText || (family == KeyFamily::Typed && IsTextEntryCode(keyboardCode));
    if (filtered && !PassesEntryFilter(ch)) {
        return std::nullopt;
    }
    const std::uint32_t packed = PackUtf8(ch);
    switch (ch) {
    case 8:
        return KeyCall{kBackspace, packed};
    case 13:
        // A registered value wins over the screen kind and replaces the packed character as the
        // argument.
        if (enterValue) {
            return KeyCall{kAcceptWithValue, *enterValue};
        }
        if (family != KeyFamily::NumericText && screenKind == 6) {
            return KeyCall{kAnswerOk, packed};
        }
        return KeyCall{kAcceptClose, packed};
    case 27:
        return KeyCall{kCancel, packed};
    case 32:
        return KeyCall{kSpace, packed};
    case U'-':
        // Passing the filter does not make "-" a sign: on a Typed keyboard it runs kSign under
        // 65001 but is entered as a character under 65005.
        if (family == KeyFamily::NumericText || (family == KeyFamily::Typed && IsDirectEntryCode(keyboardCode))) {
            return KeyCall{kSign, packed};
        }
        return KeyCall{kEnterKey, packed};
    default:
        return KeyCall{kEnterKey, packed};
    }
}

bool IsPrintable(char32_t ch) { return ch >= 32 && ch != 127; }

std::optional<std::uint16_t> MapCursorKey(std::uint32_t keyCode)
{
    switch (keyCode) {
    case 4: return kCursorPrevious;
    case 5: return kCursorNext;
    case 12: return kCursorUp;
    case 13: return kCursorDown;
    default: return std::nullopt;
    }
}

} // namespace Keyboards
