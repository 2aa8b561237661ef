#include "controls/keyboards/KeyboardCodes.h"

namespace Keyboards {

std::uint16_t SystemScreenIdForType(std::uint16_t screenId, std::uint16_t kind)
{
    if (screenId > 65000) {
        return screenId;
    }
    switch (kind) {
    case 2: return 65002;
    case 3: case 4: case 20: case 21: return 65200;
    case 7: return 65104;
    case 9: return 65107;
    case 10: return 65108;
    case 11: return 65114;
    case 12: return 65110;
    case 13: return 65111;
    case 14: return 65112;
    case 15: return 65113;
    case 17: case 28: case 30: return 65115;
    case 19: return 65001;
    case 22: return 65009;
    case 24: return 65123;
    case 25: return 65126;
    case 26: return 65124;
    case 27: return 65125;
    case 29: return 65128;
    case 31: return 65127;
    default: return kind;
    }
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
