#pragma once
// Fitting UTF-8 texts to a string value's encoding and byte limit, and measuring them.

#include "platform/lq/DataModelString.h"

#include <cstdint>
#include <string>

namespace DataModelString {

// Assigns text to target after cutting it to the target's maximum number of encoded bytes in
// the target's encoding; the target keeps its encoding and limit. A cut never leaves half a
// character: an incomplete UTF-8 sequence or half a UTF-16 surrogate pair is dropped. False,
// with the target unchanged, when the text cannot be encoded (a character the code page does
// not have, invalid UTF-8 for a converted encoding) or the encoding is unknown.
bool AssignUtf8(DataModel::String& target, const std::string& text);

} // namespace DataModelString

// The length of text once encoded: UTF-8 bytes (0), UTF-16 code units (1, 2), code-page bytes
// (3-14); 0 when the text cannot be encoded; all ones for an unknown encoding.
std::uint32_t EncodedTextLength(const std::string& text, unsigned encoding);

// The first n characters of a zero-terminated UTF-8 text.
std::string Utf8LeftOfCString(const char* text, unsigned n);

// A text as long as the mask: from the mask's end, each "#" takes the next decimal digit of the
// value from the right ("0" once the digits are used up); other characters are copied.
std::string FormatDigitMask(std::uint32_t value, const std::string& mask);
