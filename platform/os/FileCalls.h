#pragma once
// The device's file calls, on Linux. They take UTF-16 paths as the device's system calls do,
// map them below the device root (PathMapping.h) and report failure by result and last error
// with the device's codes (2 file not found, 3 path not found, 5 access denied, 18 no more
// files, 32 sharing violation, 53 network path, 80 file exists, 112 disk full, 183 already
// exists). A path that is not valid UTF-16 fails with 123 and touches nothing.
//
// Sharing is an advisory flock: an opener that lets others read takes a shared lock, every
// other opener an exclusive one; an open that conflicts with a holder fails with 32. Programs
// that do not lock (editors, cp) are not kept out.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/os/Clock.h"

namespace Os {

using FileHandle = intptr_t;
inline constexpr FileHandle InvalidFileHandle = -1;

namespace FileAccess {
inline constexpr uint32_t Read = 0x80000000u;
inline constexpr uint32_t Write = 0x40000000u;
} // namespace FileAccess

namespace FileShare {
inline constexpr uint32_t Read = 1;
inline constexpr uint32_t Write = 2;
} // namespace FileShare

namespace FileDisposition {
inline constexpr uint32_t CreateNew = 1;
inline constexpr uint32_t CreateAlways = 2;
inline constexpr uint32_t OpenExisting = 3;
inline constexpr uint32_t OpenAlways = 4;
inline constexpr uint32_t TruncateExisting = 5;
} // namespace FileDisposition

namespace FileAttribute {
inline constexpr uint32_t ReadOnly = 0x01;
inline constexpr uint32_t Directory = 0x10;
inline constexpr uint32_t Normal = 0x80;
} // namespace FileAttribute
inline constexpr uint32_t InvalidFileAttributes = 0xFFFFFFFFu;

namespace FileMove {
inline constexpr uint32_t Begin = 0;
inline constexpr uint32_t Current = 1;
inline constexpr uint32_t End = 2;
} // namespace FileMove
inline constexpr uint32_t InvalidSetFilePointer = 0xFFFFFFFFu;

// The volume device of a removable medium: "<mount folder>\VOL:". Opening it succeeds exactly
// while the medium is present (StorageMedia.h).
inline constexpr std::u16string_view VolumeDeviceName = u"VOL:";

// Opens or creates a file. InvalidFileHandle on failure. A successful open of an existing file
// with CreateAlways or OpenAlways sets last error 183, any other success 0.
FileHandle CreateFile(std::u16string_view path, uint32_t access, uint32_t share, uint32_t disposition,
                      uint32_t flagsAndAttributes);
bool CloseFile(FileHandle file);
// One read; true with *read < count at the end of the file.
bool ReadFile(FileHandle file, void* buffer, uint32_t count, uint32_t* read);
// Writes everything; false (last error 112 on a full disk) when it cannot.
bool WriteFile(FileHandle file, const void* buffer, uint32_t count, uint32_t* written);
// Moves by low (and *high when given: a 64-bit distance); returns the low half of the new
// position and stores the high half in *high. Failure: 0xFFFFFFFF with a non-zero last error;
// a success sets the last error 0, so that a low half of all ones is told apart.
uint32_t SetFilePointer(FileHandle file, int32_t distanceLow, int32_t* distanceHigh, uint32_t moveMethod);
bool GetFileTime(FileHandle file, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite);
// The size of an open file; false (last error set) when the handle is not one.
bool GetFileSizeEx(FileHandle file, uint64_t* size);
// Cuts or extends the file at its current position.
bool SetEndOfFile(FileHandle file);
bool FlushFileBuffers(FileHandle file);

uint32_t GetFileAttributes(std::u16string_view path);
// Replaces an existing target unless failIfExists; the target is written through a temporary
// file and renamed, so that a crash never leaves half a copy in its place. The copy has its
// source's read and write bits, never its execute, set-id or sticky bits.
bool CopyFile(std::u16string_view source, std::u16string_view target, bool failIfExists);
// Renames `source` over `target` in one step (both in one folder tree of the same volume), then
// flushes the folder, so that the target is either the old or the new file after a crash. The
// target keeps its read and write bits (never execute, set-id or sticky ones). A folder target
// gives 5.
bool ReplaceFileAtomically(std::u16string_view source, std::u16string_view target);
// Files only: a folder gives 5.
bool DeleteFile(std::u16string_view path);
// One folder (mode 0755): 183 when it exists, 3 when its parent is missing.
bool CreateDirectory(std::u16string_view path);
bool RemoveDirectory(std::u16string_view path);

struct FindData {
    uint32_t attributes = 0;
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    uint32_t sizeHigh = 0;
    uint32_t sizeLow = 0;
    std::u16string name;
};

using FindHandle = intptr_t;
inline constexpr FindHandle InvalidFindHandle = -1;

// Pattern = folder + "\" + name pattern with "*" and "?" (case-insensitive; "*.*" also matches
// names without a dot). Entries come in name order, without "." and "..". No match in an
// existing folder: InvalidFindHandle with last error 18; a missing folder: 3.
FindHandle FindFirstFile(std::u16string_view pattern, FindData* data);
// False with last error 18 after the last entry.
bool FindNextFile(FindHandle search, FindData* data);
bool FindClose(FindHandle search);

// The temporary folder as a device path ("\Temp\"), a folder of this user only (0700), which is
// created when missing and refused (result 0) when it is a link or another user's. Returns the
// length without the terminating zero, or the size needed (with it) when the buffer is too small.
uint32_t GetTempPath(uint32_t bufferLength, char16_t* buffer);

// The running program's path: as a device path when it lies inside the device root, else its
// Linux path. At most bufferLength - 1 units and a zero are stored; returns the units stored.
uint32_t GetModuleFileName(char16_t* buffer, uint32_t bufferLength);

// Free space of the volume that holds the path (which must exist).
bool GetDiskFreeSpaceEx(std::u16string_view path, uint64_t* freeToCaller, uint64_t* total, uint64_t* totalFree);
// Tests replace the statvfs query; an empty function restores it.
using DiskSpaceQuery = std::function<bool(const std::string& linuxPath, uint64_t& freeToCaller, uint64_t& total,
                                          uint64_t& totalFree)>;
void SetDiskSpaceQuery(DiskSpaceQuery query);

// A C stream on a device path ("rb", "w", ...); null on failure.
FILE* OpenCFile(std::u16string_view path, std::u16string_view mode);

} // namespace Os
