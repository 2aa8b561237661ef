#pragma once
// File names that come from outside the project's own data: typed by the operator, read from a
// tag or passed by a script (captures, exports, archives, recipes, CSV files, snapshots,
// printouts). They all go through one check before a file is written under them.

#include <optional>
#include <string>
#include <string_view>

namespace KTN::Utility {

// What the operator is told when a name is refused (with the "file not writable" message).
inline constexpr const char* InvalidFileNameText = "<Invalid file name or path>";

// A byte below 0x20 or 0x7F.
bool HasControlCharacter(std::string_view text);

// The one place where a file named by `name` is written or read, or nothing when the name is
// refused. The result is a Linux path that every file call of the runtime takes as it is (no
// device root added, no entry of another case taken instead): write exactly that path, never
// the name again.
// - an empty name, or one with a control character, is refused;
// - a relative name is joined below `folder` with one "/" and must stay below it: its ".." parts
//   (with either separator) may not climb above it, and no link on the way (an entry that
//   differs only in case is the one taken, as the file calls take it) may lead out of it;
// - a device-rooted name ("\Storage Card\x") is placed below the device root and may not lead
//   out of that;
// - a network or drive name has no place on this system and is refused.
std::optional<std::string> PlaceOperatorFileName(std::string_view folder, std::string_view name);

} // namespace KTN::Utility
