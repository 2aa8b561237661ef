#pragma once
// Where a path of the runtime lies on Linux. The runtime writes "\" as its separator and uses
// device-rooted paths ("\Storage Card\...", "\Flash\..."); the device's file system is a folder
// on Linux, the device root (DeviceConfig::DeviceRoot). The mapping happens only here, at the
// system-call boundary; the runtime's own path logic keeps the device's forms.
//
//  1. Every "\" becomes "/".
//  2. A rooted path (leading "\" or "/") is placed below the device root; "." and ".." are
//     resolved on the way and ".." never climbs above the root. A path that already lies inside
//     the root (a Linux path such as the root itself + "/Flash") is kept.
//  3. Network paths ("\\server\share") and drive paths ("C:\x") have no file-system place: they
//     fail with last error 53 and 3.
//  4. Relative paths stay relative to the working folder.
//
// The device's file system ignores case: when a component of the path does not exist as
// written, a component that differs only in ASCII case is taken instead. Names that exist in
// neither form are kept as written, so that new files are created in the given case.
//
// On a medium that ignores case every spelling of a name exists, and a driver in user space
// (exFAT, FAT) gives each spelling a folder or file of its own identity (device and inode). Where
// the place a path reaches is compared by identity (utility/RuntimeOwnFiles.h), the path is first
// spelled as its folders list it (StoredDevicePath, StoredLinuxPath): then one place has one
// spelling, hence one identity, whoever names it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Os {

inline constexpr uint32_t ErrorBadNetPath = 53;

enum class DevicePathKind {
    Relative,
    Rooted,   // "\x" or "/x"
    Network,  // two backslashes or two slashes at the start
    Drive,    // "C:..."
};

DevicePathKind ClassifyDevicePath(std::string_view path);

// The Linux path of a device path without looking at the disk; nothing (and the last error) for
// network, drive and empty paths.
std::optional<std::string> MapDevicePath(std::string_view devicePath);

// MapDevicePath, then the case-insensitive look-up of missing components.
std::optional<std::string> ResolveDevicePath(std::string_view devicePath);
// The same for a UTF-16 path as the system calls take it. A path that is not valid UTF-16
// (an unpaired surrogate) fails with last error 123 rather than naming some other file.
std::optional<std::string> ResolveDevicePath(std::u16string_view devicePath);

// How a folder lists a name (StoredNameIn).
struct StoredName {
    enum class Found {
        Listed,   // `name` is the entry as the folder lists it
        Missing,  // no entry of that name in any letter case
        Unlisted, // something answers to the name, but the folder lists it in no spelling (a FAT
                  // short alias "PROGRA~1", a trailing dot a driver drops): no place to compare
    };
    Found found = Found::Missing;
    std::string name;
};

// `name` as the opened folder `folderFd` (O_PATH will do) lists it: the exact spelling when it is
// listed, else the one entry that equals it but for ASCII letter case. The folder is read only
// where another spelling than the given one answers (a medium that ignores case, two entries that
// differ in case) or the name is missing: an exact name on a medium that keeps case costs two
// look-ups and no listing.
StoredName StoredNameIn(int folderFd, std::string_view name);

// ResolveDevicePath with every component that exists spelled as its folder lists it; from the
// first component missing in every spelling on, the rest as given. Nothing (last error 123) where a
// component is unlisted (see StoredName).
std::optional<std::string> StoredDevicePath(std::string_view devicePath);
// The same for a Linux path as it is (no device mapping; relative to the working folder).
std::optional<std::string> StoredLinuxPath(std::string_view linuxPath);

// The device path ("\" + the part below the root, "\"-separated) of a Linux path inside the
// device root; nothing for a path outside it.
std::optional<std::string> LinuxToDevicePath(std::string_view linuxPath);

// Strict conversions for the system-call boundary: false for invalid input (unpaired
// surrogates, malformed UTF-8), never a shortened text.
bool WidePathToUtf8(std::u16string_view wide, std::string& utf8);
bool Utf8PathToWide(std::string_view utf8, std::u16string& wide);

inline constexpr uint32_t ErrorInvalidName = 123;

} // namespace Os
