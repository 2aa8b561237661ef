#pragma once
// Conversions between the runtime's UTF-8 texts, the UTF-16 "wide" texts of system calls and
// the fifteen character sets of the communication library's string values, over iconv.
//
// Wide strings hold 16-bit units exactly as the converter delivers them: in UTF-16LE the
// units themselves; in UTF-16BE each element holds its unit with the two bytes swapped.
//
// Every converter opens and closes its own descriptor, so all of them are safe on any thread.
// Nothing here logs or throws (except for an exhausted heap); callers decide what to report.
//
// Failure (an unknown character-set name, an invalid or incomplete input sequence, a character
// that the target set cannot represent) gives false and leaves the output EMPTY. A failed
// conversion never yields a cut-off text, so a caller cannot act on half a path by mistake.
// An empty input gives true and leaves the output untouched.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KTN::Utility {

// General converters: (source character-set name, input, target character-set name, output).
// The names go to iconv as written ("UTF-8", "UTF-16LE", "ISO-8859-15", ...).
bool ConvertCharsetToWide(const char* fromCharset, std::string_view input, const char* toCharset,
                          std::u16string& output);
// The input's byte count is twice its element count.
bool ConvertWideToCharset(const char* fromCharset, std::u16string_view input, const char* toCharset,
                          std::string& output);
bool ConvertCharsetToCharset(const char* fromCharset, std::string_view input, const char* toCharset,
                             std::string& output);

// Named converters: each returns the result of the general converter it calls.
bool ConvertUtf8ToUtf16LE(std::string_view input, std::u16string& output);
bool ConvertUtf16LEToUtf8(std::u16string_view input, std::string& output);
bool ConvertUtf8ToUtf16BE(std::string_view input, std::u16string& output);
bool ConvertUtf16BEToUtf8(std::u16string_view input, std::string& output);

bool ConvertUtf8ToIso8859_1(std::string_view input, std::string& output);
bool ConvertIso8859_1ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_2(std::string_view input, std::string& output);
bool ConvertIso8859_2ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_3(std::string_view input, std::string& output);
bool ConvertIso8859_3ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_4(std::string_view input, std::string& output);
bool ConvertIso8859_4ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_5(std::string_view input, std::string& output);
bool ConvertIso8859_5ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_7(std::string_view input, std::string& output);
bool ConvertIso8859_7ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_9(std::string_view input, std::string& output);
bool ConvertIso8859_9ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_10(std::string_view input, std::string& output);
bool ConvertIso8859_10ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_13(std::string_view input, std::string& output);
bool ConvertIso8859_13ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_14(std::string_view input, std::string& output);
bool ConvertIso8859_14ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_15(std::string_view input, std::string& output);
bool ConvertIso8859_15ToUtf8(std::string_view input, std::string& output);
bool ConvertUtf8ToIso8859_16(std::string_view input, std::string& output);
bool ConvertIso8859_16ToUtf8(std::string_view input, std::string& output);

// Everyday entry points for texts shown, logged or stored as text. Utf8ToWide gives each
// ill-formed part of its input as U+FFFD (RepairUtf8), never units made of raw bytes; WideToUtf8
// gives the empty string when the conversion fails.
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

// The same conversions for callers that must not go on with a text that did not convert
// (paths above all): no value when the conversion fails. An empty input converts to an empty
// text.
std::optional<std::u16string> TryUtf8ToWide(std::string_view utf8);
std::optional<std::string> TryWideToUtf8(std::u16string_view wide);

// The character set of a string encoding of the communication library: 0 is UTF-8 (no
// conversion), 1 "UTF-16LE", 2 "UTF-16BE", 3 to 14 the ISO-8859 parts 1, 2, 3, 4, 5, 7, 9, 10,
// 13, 14, 15 and 16. Encodings above 14 have no character set (nullptr).
const char* CharsetOfStringEncoding(uint8_t encoding);

} // namespace KTN::Utility
