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

// Where a name from outside lies: a path below a folder, to be opened only beneath it. It travels
// as this value from its placement to its opening, never as one string: any text of a path may
// be a real folder's name.
struct PlacedFile {
    std::string folder;   // the Linux folder the file must stay beneath, spelled as stored
    std::string relative; // "/"-separated, each existing part spelled as its folder lists it, no "." or ".."

    // The folder and the name below it as one path: to compare and show, never to open.
    std::string Shown() const;

    bool operator==(const PlacedFile&) const = default;
};

// Where a writer puts its file: a path of the runtime's own ("\Flash\proj\data\x", placed as
// the file calls place it when opened) or a name from outside already placed (opened beneath its
// folder).
class FileDestination {
public:
    FileDestination(std::string runtimePath) : m_runtimePath(std::move(runtimePath)) {}
    FileDestination(const char* runtimePath) : m_runtimePath(runtimePath) {}
    FileDestination(PlacedFile placed) : m_placed(std::move(placed)) {}

    const std::optional<PlacedFile>& Placed() const { return m_placed; }
    // The runtime's own path; empty for a placed file.
    const std::string& RuntimePath() const { return m_runtimePath; }
    // What a message names and a check compares (the placed file's PlacedFile::Shown).
    std::string Shown() const { return m_placed ? m_placed->Shown() : m_runtimePath; }

private:
    std::string m_runtimePath;
    std::optional<PlacedFile> m_placed;
};

// Opens a file for reading: a placed file beneath its folder (a way out fails), any other path
// as it is. False when it cannot be opened.
bool OpenForReading(const FileDestination& file, std::ifstream& in);

// What a writer's "not writable" message names: InvalidFileNameText where opening the name beneath
// its folder found a way out or one of the runtime's own files (errno EXDEV, ELOOP or, without
// openat2, ENOTDIR), else the file as FileDestination::Shown gives it.
std::string FileNameForMessage(const FileDestination& file, std::uint32_t errorCode);

// A byte below 0x20 or 0x7F.
bool HasControlCharacter(std::string_view text);

// The placement of `name`, or nothing when it is refused:
// - an empty name, one with a control character or invalid UTF-8, is refused;
// - a relative name lies below `folder`; its ".." parts (with either separator) are resolved as
//   text, as the device resolves them, and may not climb above it;
// - a device-rooted name ("\Storage Card\x") lies below the device root;
// - a network or drive name has no place on this system and is refused;
// - every part that exists is spelled as its folder lists it (Os::StoredDevicePath), a part that
//   answers but is listed in no spelling (a FAT short alias) is refused, and missing parts keep
//   the given case;
// - a path longer than DevicePathLimit is refused.
// Links and the runtime's own files are not judged here: the file is opened beneath the folder,
// where the kernel judges the links and the opened folder is compared with the runtime's own
// files (utility/RuntimeOwnFiles.h).
std::optional<PlacedFile> PlaceOperatorFile(std::string_view folder, std::string_view name);

// PlaceOperatorFile, also refused where a link on the way leads out of the folder now
// (PlaceBelowThroughLinks): a first filter, so that a writer that makes folders or checks the
// place before its whole-file write gives the usual message. What keeps the file inside is the
// opening beneath the folder.
std::optional<PlacedFile> PlaceOperatorFileName(std::string_view folder, std::string_view name);

} // namespace KTN::Utility
