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

// The path to write for `name` in `folder`, or nothing when the name is refused:
// - an empty name, or one with a control character, is refused;
// - a relative name is joined below `folder` with one "/" and must stay below it: its ".." parts
//   (with either separator) may not climb above it, and no link on the way may lead out of it;
// - a device-rooted name ("\Storage Card\x") is kept: it is placed below the device root, and
//   no link on the way may lead out of that;
// - a network or drive name is kept; it has no place on this system, and writing it fails with
//   the writer's own message.
std::optional<std::string> PlaceOperatorFileName(std::string_view folder, std::string_view name);

} // namespace KTN::Utility
