#pragma once
// A character typed on a hardware keyboard becomes the special function of the on-screen key:
// control characters close, cancel or erase, every other character is entered. Which characters
// pass and what "-" means depend on the keyboard's family and code.

#include <cstdint>
#include <optional>

namespace Keyboards {

enum class KeyFamily {
    Typed,       // typed keyboards: the text-entry filter and the "-" rule by code
    Text,        // plain and alpha text keyboards: every character, "-" is a character
    NumericText, // numeric text keyboards: digits, ".", "-" and the control keys; "-" is the sign
};

struct KeyCall {
    std::uint16_t functionId = 0;
    // The character's UTF-8 bytes packed first byte lowest, or the Enter key's registered value.
    std::uint32_t argument = 0;
};

// None: the character is swallowed. enterValue: the value a key registered for function 1195.
std::optional<KeyCall> MapHardwareCharacter(KeyFamily family, std::uint16_t keyboardCode, std::uint16_t screenKind,
                                            char32_t ch, std::optional<std::uint16_t> enterValue);

// A character that stands for itself (not a control character): one the filter swallows is
// reported as refused.
bool IsPrintable(char32_t ch);

// The kit's cursor key codes 4, 5, 12 and 13 become the cursor functions of the text keyboards.
std::optional<std::uint16_t> MapCursorKey(std::uint32_t keyCode);

} // namespace Keyboards
