#pragma once
// Getting an existing log file ready to be continued. A runtime that was killed while writing
// may have left half a line (or, in a UTF-16 file, half a character) at the end; the next line
// must still start on a line of its own, and the file's lines must still count right.

#include <cstdint>
#include <optional>
#include <string>

// Ends a torn last line with CR LF, after padding a UTF-16 file of odd length with one zero
// byte; a file that ends with a line end, holds only its byte-order mark or is empty is left
// as it is. False when the file cannot be opened or written.
bool UserLogEndTornLine(const std::string& path);

// The data lines of a log file: its lines minus the four header lines (all of them when it has
// fewer than four); 0 for a file that cannot be read or is empty.
uint32_t UserLogCountDataLines(const std::string& path);

// The file's size in bytes; none when it cannot be opened.
std::optional<uint64_t> UserLogFileSize(const std::string& path);

// True when the file holds anything besides its byte-order mark.
bool UserLogFileHasText(const std::string& path);

// True when the file's start is no whole byte-order mark and no 8-bit text either: the first
// bytes of a mark without the rest (FF, FE, EF BB; FE FF is a big-endian mark the log never
// writes), or zero bytes near the start of a file without a mark (UTF-16 text that lost its
// mark). Such a file cannot be continued in its own encoding. False when it cannot be read.
bool UserLogHasDamagedMark(const std::string& path);

// The size the file's medium states when that size says more than can be read (a read at its
// last byte returns nothing); none when the size is true or the file cannot be opened. Lines
// appended behind such an end would land where no read finds them.
std::optional<uint64_t> UserLogOverstatedSize(const std::string& path);
