#pragma once
// Counting, cutting and checking UTF-8 text by characters, a few number-to-text conversions
// and the debug-output writer.
//
// A character is one UTF-8 sequence whose length is decided by its first byte alone
// (00-7F: 1, E0-EF: 3, F0-FF: 4, every other byte from 80: 2). The measures do not look at the
// following bytes; a sequence that runs past the end still counts as one character.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace KTN::Utility {

// Length of the UTF-8 sequence that starts with this byte (1 to 4).
std::size_t Utf8SequenceLength(unsigned char leadByte);

unsigned CountUtf8Characters(const char* bytes, std::size_t length);
unsigned CountUtf8Characters(std::string_view text);

bool Utf8HasMoreCharsThan(const char* bytes, std::size_t length, unsigned n);

// n = 0: the start of the text. Otherwise the first byte of the character that follows the
// first n characters, or nullptr when that lies at or beyond the end.
const char* Utf8CharPointer(const char* bytes, std::size_t length, unsigned n);

// The first n characters when the text has more than n, else the whole text.
std::string Utf8Left(std::string_view text, unsigned n);

// The text without its last character; one character or none gives "".
std::string Utf8DropLastChar(std::string_view text);

// Removes the character that ends just before bytePosition (the delete key with the cursor
// inside the text). Meant for a position strictly inside a text of two or more characters;
// other inputs give the text unchanged.
std::string Utf8DeleteCharBefore(std::string_view text, std::size_t bytePosition);

// The text without an incomplete last sequence.
std::string CheckUtf8Sequences(std::string_view text);

// The text with each ill-formed part (a stray continuation byte, a sequence cut short, an
// over-long form, an encoded surrogate, a value above U+10FFFF, a byte that never starts one)
// replaced by U+FFFD, one for each maximal ill-formed part. A well-formed text comes back as it is.
std::string RepairUtf8(std::string_view text);

// Well-formed lead and continuation bytes, no encoded UTF-16 surrogates (ED A0..BF).
// Over-long forms and F0-F7 sequences above U+10FFFF are accepted.
bool ValidateUtf8(std::string_view text);

// Removes spaces (0x20 only) at the end and then at the start.
void TrimSpacesInPlace(std::string& text);

std::string FormatInt(int32_t value);
std::string FormatUnsigned(uint32_t value);
// An unsigned 64-bit value given as its two 32-bit halves.
std::string FormatNumberStream(uint32_t low, uint32_t high);

// Writes text to the system's debug output: each byte widened as a signed char to one 16-bit
// unit (no UTF-8 decoding), in pieces of at most 4092 units.
void WriteDebugOutput(std::string_view text);

// Receives each piece that WriteDebugOutput writes. The default writes to stderr. Tests install
// a recording sink; an empty function restores the default.
using DebugOutputSink = std::function<void(std::u16string_view piece)>;
void SetDebugOutputSink(DebugOutputSink sink);

} // namespace KTN::Utility
