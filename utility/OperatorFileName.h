#pragma once
// File names that come from outside the project's own data: typed by the operator, read from a
// tag or passed by a script (captures, exports, archives, recipes, CSV files, snapshots,
// printouts). They all go through one placement, and the file is then opened beneath the folder
// the placement names (utility/FolderBeneath.h), so that the kernel keeps it inside at the moment
// of opening.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace KTN::Utility {

// What the operator is told when a name is refused (with the "file not writable" message).
inline constexpr const char* InvalidFileNameText = "<Invalid file name or path>";

// The longest placed path, in characters of its device form (the device's file names are
// Windows-style).
inline constexpr std::size_t DevicePathLimit = 260;

// Opens `path` for reading: a placed path beneath its folder (a way out fails), any other path
// as it is. False when it cannot be opened.
bool OpenForReading(const std::string& path, std::ifstream& in);

// What a writer's "not writable" message names: InvalidFileNameText where opening the name beneath
// its folder found a way out (errno EXDEV or ELOOP), else the path without its folder mark.
std::string FileNameForMessage(const std::string& name, std::uint32_t errorCode);

// A byte below 0x20 or 0x7F.
bool HasControlCharacter(std::string_view text);

// Where a name from outside lies: a path below a folder, to be opened only beneath it.
struct PlacedFile {
    std::string folder;   // the Linux folder the file must stay beneath, opened as it is
    std::string relative; // "/"-separated, placed as the file calls place names (letter case), no "." or ".."

    // The placed path: folder + "/./" + relative. The first "/./" marks the folder it stays
    // beneath: the file calls take it as the plain path, and the whole-file writer
    // (utility/AtomicFile) opens it beneath that folder. The folder holds no "." part.
    std::string Path() const;
    // The path without its mark (folder + "/" + relative): to compare and show, never to open.
    static std::string Unmarked(std::string_view path);
    // The parts of a placed path; nothing for a path without the mark.
    static std::optional<PlacedFile> FromPath(std::string_view path);
};

// The placement of `name` (see PlaceOperatorFileName), or nothing when it is refused:
// - an empty name, one with a control character or invalid UTF-8, is refused;
// - a relative name lies below `folder`; its ".." parts (with either separator) are resolved as
//   text, as the device resolves them, and may not climb above it;
// - a device-rooted name ("\Storage Card\x") lies below the device root;
// - a network or drive name has no place on this system and is refused;
// - a path longer than DevicePathLimit is refused;
// - the runtime's own files are never a destination: the project's "appl" and "userlog" folders
//   (the project of the running runner, see SetProjectDirectorySource), "AppState", user data and
//   key files (.pwm, .pwk), recipe tables and their side files (.tab, .act, .sav, .ref), graph-block
//   files (.tdb), the persistent memory and the debug log.
// Links are not judged here: the kernel judges them when the file is opened beneath the folder.
std::optional<PlacedFile> PlaceOperatorFile(std::string_view folder, std::string_view name);
// The same for a file the runtime keeps for itself in a folder named from outside (a recipe's
// table and side files): its own name is allowed, the rest is placed and refused alike.
std::optional<PlacedFile> PlaceOwnFileInOperatorFolder(std::string_view folder, std::string_view name);

// PlaceOperatorFile's placed path (PlacedFile::Path), also refused where a link on the way leads
// out of the folder now (PlaceBelowThroughLinks): a first filter, so that a writer that makes
// folders or checks the place before its whole-file write gives the usual message. What keeps
// the file inside is the opening beneath the folder.
std::optional<std::string> PlaceOperatorFileName(std::string_view folder, std::string_view name);
// PlaceOwnFileInOperatorFolder, refused likewise where a link leads out now.
std::optional<std::string> PlaceOwnFileNameInOperatorFolder(std::string_view folder, std::string_view name);

} // namespace KTN::Utility
