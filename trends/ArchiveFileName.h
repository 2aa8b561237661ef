#pragma once
// The names of a block's text archives: the block's file-name text with the placeholders
// "@start_date@", "@start_time@", "@start_datetime@", "@stop_date@", "@stop_time@" and
// "@stop_datetime@" replaced by the local time of the first or last sample ("DD-MM-YYYY",
// "hh-mm-ss", "DD-MM-YYYY_hh-mm-ss"); with an archive count above 1, "_" and the running number
// 1 ... count, kept in "General.GraphsArchiveNo" so that the cycle goes on after a restart; then
// ".gdb". Any other text between two "@" stays as it is.

#include <cstdint>
#include <string>

class TdbFile;

namespace ArchiveFileName {
inline constexpr const char* Extension = ".gdb";

// The next name; advances and stores the archive number. Times in ms since 1601 UTC.
std::string Make(TdbFile& file, std::int64_t first, std::int64_t last);
std::string ExpandPlaceholders(const std::string& text, std::int64_t first, std::int64_t last);
std::string AddExtension(const std::string& name);
} // namespace ArchiveFileName
