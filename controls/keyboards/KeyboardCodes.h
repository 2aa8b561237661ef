#pragma once
// The keyboard codes: the screen id of a system keyboard (above 65000), or the code a keyboard
// screen's kind byte stands for. The code chooses the class of a text keyboard and switches the
// entry rules: the direct-entry codes turn a typed "-" into the sign function, the text-entry
// codes let a hardware keyboard type only digits, ".", "-" and the control keys.

#include <cstdint>

namespace Keyboards {

// The special functions a keyboard runs or registers.
enum FunctionId : std::uint16_t {
    kCancelClose = 1051,
    kSign = 1052,
    kSpace = 1056,
    kAcceptClose = 1155,
    kCancel = 1156,
    kBackspace = 1157,
    kAnswerOk = 1166,
    kShowMinimum = 1183,
    kShowMaximum = 1184,
    kShowEntry = 1185,
    kAcceptWithValue = 1195,
    kEnterKey = 1196,
    kCursorPrevious = 1225,
    kCursorNext = 1226,
    kCursorUp = 1227,
    kCursorDown = 1228,
    kRecipeEntryName = 2064,
    kRecipeEntryName2 = 2065,
    kRecipeCurrentEntry = 2066,
    kRecipeValue = 2082,
};

// The screen id itself above 65000, else the system keyboard code of the kind byte.
std::uint16_t SystemScreenIdForType(std::uint16_t screenId, std::uint16_t kind);
bool IsDirectEntryCode(std::uint16_t code);
bool IsTextEntryCode(std::uint16_t code);
// The codes of the user-management dialogs.
bool IsDialogCode(std::uint16_t code);
// Typed keyboards edit the display value's text directly under these codes.
bool IsDirectTextCode(std::uint16_t code);
// The codes under which a second "." is refused.
bool RefusesSecondPoint(std::uint16_t code);

// The text keyboard classes by code.
enum class TextKeyboardClass { Alpha, Numeric, BufferedNumeric, Step, Plain };
TextKeyboardClass TextKeyboardClassFor(std::uint16_t code);

} // namespace Keyboards
