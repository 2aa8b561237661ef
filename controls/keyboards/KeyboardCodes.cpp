/*
 * Sorts keyboard codes into groups by fixed lists and ranges, with no state. The groups overlap,
 * so one code can switch several rules: 65009 is a direct-entry, text-entry and direct-text code,
 * refuses a second point and has the class BufferedNumeric.
 */
#include "controls/keyboards/KeyboardCodes.h"

#include "project/ScreenTypeTables.h"

namespace Keyboards {

std::uint16_t SystemScreenIdForType(std::uint16_t screenId, std::uint16_t kind)
{
    // The leading :: picks the global function; without it the name would find this one and
    // recurse without end.
    return static_cast<std::uint16_t>(::SystemScreenIdForType(screenId, kind));
}

bool IsDirectEntryCode(std::uint16_t code)
{
    return code == 65001 || code == 65002 || code == 65009 || code == 65010 || code == 65012;
}

bool IsTextEntryCode(std::uint16_t code)
{
    return IsDirectEntryCode(code) || code == 65005 || code == 65006;
}

bool IsDialogCode(std::uint16_t code)
{
    switch (code) {
    case 65104: case 65107: case 65108: case 65110: case 65111: case 65112:
    case 65113: case 65114: case 65124: case 65125: case 65127: case 65128:
        return true;
    default:
        return false;
    }
}

bool IsDirectTextCode(std::uint16_t code) { return code == 65009 || code == 65012; }

bool RefusesSecondPoint(std::uint16_t code) { return code == 65001 || code == 65002 || code == 65009; }

TextKeyboardClass TextKeyboardClassFor(std::uint16_t code)
{
    if ((code >= 65200 && code <= 65203) || code == 65011) {
        return TextKeyboardClass::Alpha;
    }
    // The direct-entry codes split here: 65001, 65002 and 65010 become Numeric, 65009 and 65012
    // BufferedNumeric.
    if (code == 65001 || code == 65002 || code == 65010) {
        return TextKeyboardClass::Numeric;
    }
    if (code == 65009 || code == 65012) {
        return TextKeyboardClass::BufferedNumeric;
    }
    if (code == 65005 || code == 65006) {
        return TextKeyboardClass::Step;
    }
    return TextKeyboardClass::Plain;
}

} // namespace Keyboards
