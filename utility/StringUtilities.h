#pragma once
// Small, stateless functions on the runtime's UTF-8 narrow strings. Characters are bytes
// unless a UTF-8 character is meant; UTF-8 characters are counted by their lead bytes,
// without validation.

#include <cstddef>
#include <string>
#include <string_view>

namespace KTN::Utility {

// ASCII case mapping; every byte from 0x80 up stays as it is.
std::string StringToUpper(std::string_view text);
std::string StringToLower(std::string_view text);

// Every occurrence of oldText at or after start replaced by newText. Text inserted by a
// replacement is never searched again. An empty oldText changes nothing.
std::string StringReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText,
                             std::size_t start = 0);

// Backspace, tab, line feed, form feed and carriage return become spaces; the length is kept.
std::string RemoveControlCharacters(std::string_view text);

// Only the space character (32) is trimmed.
std::string TrimSpaces(std::string_view text, bool trimLeading, bool trimTrailing);

// Searches backwards for the last `character` at or before searchStart.
// Not found: the whole text. partAfter: what follows it (the character itself when it is the
// last byte). Otherwise: what precedes it.
std::string StringPartAroundChar(bool partAfter, std::string_view text, char character,
                                 std::size_t searchStart = std::string_view::npos);

// The text between the first `opening` and the next `closing` after it, trimmed of spaces;
// the whole text unchanged when either is missing.
std::string TextBetweenChars(std::string_view text, char opening, char closing);

// The decimal value between the first `opening` and the next `closing` after it (leading
// blanks, optional sign, digits); 0 when either is missing or no digits follow. Values
// beyond the int range are clamped to it.
int ParseIntBetweenChars(std::string_view text, char opening, char closing);

// "/" appended unless the path is empty or already ends with "/" or "\".
std::string WithTrailingSlash(std::string_view path);

// 0: the path already ends with the extension (exact bytes) or the extension is empty.
// -1: the path is empty or only backslashes, slashes, dots and spaces.
// 1: the trailing run of those four characters was cut and the extension appended.
int EnsureFileExtension(std::string& path, std::string_view extension);

// ASCII case-insensitive containment; an empty part is always contained.
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

unsigned Utf8CharacterCount(std::string_view text);

// One "*" per UTF-8 character.
std::string MakePasswordMask(std::string_view text);

// Fills placeholder "%<n+1>" (n = 0 gives "%1") with value: its first occurrence is replaced,
// or the value is appended when the message has none. Always true. The system messages use
// "%1" and "%2"; the scheme serves n from 0 to 8.
bool ReplacePlaceholder(std::string& message, std::string_view value, unsigned n);

} // namespace KTN::Utility
