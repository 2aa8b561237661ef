#pragma once
// Texts of system error codes and of hardware-service results, and the 8-bit case table.

#include <cstdint>
#include <string>

// The system's text for a code; true when there is one. Without one: code 14 gives
// "Not enough storage is available to complete this operation" (true), every other code
// "Unknow error (0x..)" with the code in lower-case hexadecimal (false).
bool FormatSystemError(uint32_t code, std::string& text);

// FormatSystemError of the calling thread's last error code.
std::string GetLastErrorText();

// The name of a hardware-service result ("HWAPI_Failure"), as UTF-8.
std::string SystemErrorText(uint32_t hwResult);

// The ISO-8859-1 table's lower-case member of a code 0-255 ('Ä' 0xC4 gives 0xE4; 0xD7, 0xDF,
// 0xF7 and 0xFF stay); codes from 256 are returned unchanged. Used on both sides of a
// case-blind comparison.
uint32_t CharToUpper(uint32_t code);
