#pragma once
// The sample times of the archives: ms since 1601-01-01 UTC, written as calendar time in UTC
// ("DD.MM.YYYY hh:mm:ss") or local time (file names), read back by the position of each field.

#include <cstdint>
#include <string>

namespace ArchiveTime {
inline constexpr const char* Pattern = "DD.MM.YYYY hh:mm:ss";
inline constexpr const char* ReadPattern9 = "DD.MM.YYYY hh:mm.ss";
inline constexpr const char* ReadPattern8 = "DD.MM.YY hh:mm.ss";

// "DD.MM.YYYY hh:mm:ss" in UTC; milliseconds are dropped.
std::string FormatUtc(std::int64_t ms1601);
// strftime pattern in local time.
std::string FormatLocal(std::int64_t ms1601, const char* pattern);
// Parses the text by the positions of the pattern's fields "DD", "MM", "YYYY" or "YY", "hh",
// "mm", "ss" (the separators are not compared); the text must have the pattern's length. Two-digit
// years are 1900 + yy, or 2000 + yy when that is before 1997. False for a text that does not fit.
bool Parse(const std::string& text, const std::string& pattern, std::int64_t& ms1601);
} // namespace ArchiveTime
