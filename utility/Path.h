#pragma once
// The runtime's path rules. Paths are UTF-8; "\" and "/" both separate on input, and the
// runtime itself writes "\". Device-rooted paths ("\Storage Card\x") stay in that form here;
// they are placed on the Linux file system only at the system call (platform/os/PathMapping.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace KTN::Utility {

// The separator the runtime writes.
inline constexpr std::string_view PathSeparator = "\\";

// "\\" followed by an ASCII letter or digit.
bool IsUncPath(std::string_view path);
// Leading "\" or "/"; false for an empty path.
bool StartsWithSlash(std::string_view path);
// An ASCII letter followed by ":".
bool IsDrivePath(std::string_view path);
bool IsAbsolutePath(std::string_view path);

// Trailing separators are ignored; the text before the separator that precedes the last name.
// 'a/b/c' gives 'a/b', 'a/b/' gives 'a', 'name' stays 'name', '\a' gives ''.
std::string GetParentFolder(std::string_view path);
// The text after the last separator ('' when the path ends in one).
std::string GetFileName(std::string_view path);
// The text before the last separator ('' without one).
std::string PathFolderPart(std::string_view path);
// GetFileName without its last extension: 'a/b.tar.gz' gives 'b.tar'.
std::string GetFileStem(std::string_view path);
// folder + "\" + name, removing one separator on each side of the joint.
std::string JoinPath(std::string_view folder, std::string_view name);
// A leading "\" unless there is one, a trailing "/" unless there is a separator.
std::string MakeRootedFolderPath(std::string_view path);

// Resolves "." and ".." (never above the top) and ends every part with "\"; keeps "\\" of a UNC
// path and "\" of a rooted one. '\a\.\b\..\c' gives '\a\c\'.
std::string NormalizePath(std::string_view path);
// A relative path is taken against the project directory (while the GUI runner has a project),
// then normalised. A result that is still relative keeps the ".." that climb above its start, as
// it is taken from the working folder: with the project directory '..\p', 'a\..\..\x' gives
// '..\x\'.
std::string MakeAbsolutePath(std::string_view path);

// The GUI runner installs where the project directory comes from when it is set up and removes
// it (an empty function) when it ends. Until then relative paths stay relative.
using ProjectDirectorySource = std::function<std::optional<std::string>()>;
void SetProjectDirectorySource(ProjectDirectorySource source);
// The project directory that source gives now; nothing without one.
std::optional<std::string> CurrentProjectDirectory();

// The running program's full path (at most 260 UTF-16 units); '' when unknown.
std::string GetExecutablePath();
std::string GetExecutableFileName();
// The folder above the program's folder, with a trailing "/". A program at '\Flash\rt\bin\x.exe'
// gives '\Flash\rt/'. An installed runtime (platform/os/InstallLayout.h) gives the root of its
// device folder instead.
std::string GetDefaultProjectFolder();

// False for an empty name, a rooted or drive path and a name with a ".." part: the name, joined
// below a folder, stays inside it as far as its text goes.
bool IsNameBelowFolder(std::string_view name);
// True when path is folder + a name that stays below folder: the name is not absolute, has no
// ".." part, and, where the file exists, no link takes it out of the folder. Names from a project
// (screens, keyboard folders, fonts) are joined below their folder and checked with this before
// they are opened, so that a project cannot make the runtime read a file outside it.
bool IsFileBelowFolder(std::string_view folder, std::string_view path);
// A form of an absolute Linux path that the file calls place on itself: the path as it is where
// the device mapping keeps it, else relative to the working folder (a relative path is not moved
// below the device root); empty when the working folder cannot be told.
std::string FormTheFileCallsKeep(const std::filesystem::path& real);
// Where a file is written when it stays below the folder: both placed as the file calls place
// them (device root, an entry that differs only in case), every link on the way resolved (also
// one to a file not there yet). The result is the checked real place, in a form the file calls
// place on itself unchanged; nothing where the file leaves the folder or a place cannot be told.
std::optional<std::string> PlaceBelowThroughLinks(std::string_view folder, std::string_view path);

// The normalised form and the folder part as the GUI kit's file-system wrapper gives them:
// separators become "\", runs of them collapse (but for the leading "\\" of a UNC path), "."
// and ".." are resolved (a relative path keeps those that climb above its start), and no
// separator trails.
std::string NormalizePathViaKit(std::string_view path);
std::string GetPathFolderViaKit(std::string_view path);

} // namespace KTN::Utility
