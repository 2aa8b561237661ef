#pragma once
// The room a string value has for an entry, measured as the value stores its text: in bytes of
// its own encoding (UTF-8, UTF-16 or a code page), against the size it was made with.

#include <string>

class TagValue;

namespace Keyboards {

// True unless the value is a string that cannot hold the text: too long once encoded, or with a
// character its encoding does not have.
bool FitsStringValue(const TagValue& value, const std::string& text);
// The text as the value would keep it: cut to the value's size in its encoding, never inside a
// character. Other values get the text unchanged.
std::string FitToStringValue(const TagValue& value, const std::string& text);

} // namespace Keyboards
