/*
 * Carries out the device's file calls with Linux system calls. Device paths are mapped to Linux
 * paths first, a file handle is the descriptor itself, and ErrorOf turns an errno into the device
 * code left as the last error. Files opened by CreateFile carry an flock that plays the part of
 * the share mode until they are closed. Folder searches are snapshots held in a process-wide table
 * under its own mutex, from FindFirstFile until FindClose. Copies and replacements reach their
 * target name by link or rename, so that name does not show a half-written file.
 */
#include "platform/os/FileCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/os/DeviceConfig.h"
#include "platform/os/FileMode.h"
#include "platform/os/LastError.h"
#include "platform/os/PathMapping.h"
#include "platform/os/StorageMedia.h"
#include "platform/os/SystemCall.h"

namespace Os {

namespace {

constexpr uint32_t ErrorWriteProtect = 19;
constexpr uint32_t ErrorNegativeSeek = 131;
constexpr uint32_t ErrorDirectoryNotEmpty = 145;

// Works on Linux paths: "/a/b" gives "/a", "/a" gives "/", and a bare name gives ".".
std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename or a new entry in the folder of `path` durable.
void SyncFolderOf(const std::string& path)
{
    // Syncing a file does not cover its directory entry, so the folder itself is opened and
    // synced. Errors are dropped, as the change to the folder has already taken effect by then.
    int folder = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool IsDirectory(const std::string& path)
{
    // stat follows links, so a link to a folder counts as a folder; a path that cannot be examined
    // does not.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The device's code for an errno of a call on `path`.
uint32_t ErrorOf(int code, const std::string& path)
{
    switch (code) {
    case ENOENT:
        // ENOENT does not say which part of the path is absent, so the parent is looked at: when
        // "/d/x" is missing, an existing "/d" gives FileNotFound and a missing "/d" gives
        // PathNotFound. No other case uses the path, which is why calls on a bare descriptor can
        // pass an empty one.
        return IsDirectory(ParentOf(path)) ? Error::FileNotFound : Error::PathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return Error::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return Error::AccessDenied;
    case EEXIST:
        return Error::FileExists;
    case ENOSPC:
    case EDQUOT:
        return Error::DiskFull;
    case EROFS:
        return ErrorWriteProtect;
    case ENOTEMPTY:
        return ErrorDirectoryNotEmpty;
    case EWOULDBLOCK:
        return Error::SharingViolation;
    case ENOMEM:
        return Error::NotEnoughMemory;
    case EBADF:
        return Error::InvalidHandle;
    default:
        return Error::InvalidParameter;
    }
}

// Writes every byte (short writes go on where they stopped); 0, or the errno that stopped it
// after `done` bytes.
int WriteAll(int fd, const char* bytes, size_t count, size_t& done)
{
    done = 0;
    while (done < count) {
        // Each round resumes at bytes + done: if 3000 of 8192 bytes went out, the next call offers
        // the remaining 5192.
        const auto put = SystemCall([&] { return ::write(fd, bytes + done, count - done); });
        if (!put) {
            return put.error;
        }
        done += static_cast<size_t>(put.value);
    }
    return 0;
}

// Returns false so that a caller can set the last error and leave in one statement.
bool Fail(uint32_t code)
{
    SetLastError(code);
    return false;
}

bool FailErrno(int code, const std::string& path)
{
    return Fail(ErrorOf(code, path));
}

// On a match, folder gets the part before the last separator, without that separator; otherwise it
// is left untouched. A path with no separator does not match.
bool IsVolumeDevicePath(std::u16string_view path, std::u16string_view& folder)
{
    size_t separator = path.find_last_of(u"\\/");
    if (separator == std::u16string_view::npos) {
        return false;
    }
    std::u16string_view name = path.substr(separator + 1);
    if (name.size() != VolumeDeviceName.size()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        // Only the input is folded to upper case, so VolumeDeviceName must itself hold no
        // lower-case letters, or nothing would match.
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
        if (c != VolumeDeviceName[i]) {
            return false;
        }
    }
    folder = path.substr(0, separator);
    return true;
}

FileHandle OpenVolumeDevice(std::u16string_view folder)
{
    std::string utf8;
    if (!WidePathToUtf8(folder, utf8)) {
        SetLastError(ErrorInvalidName);
        return InvalidFileHandle;
    }
    // Presence is asked before the path is resolved, so a folder that exists on Linux still cannot
    // be opened while its medium counts as absent.
    if (!IsMediumPresent(utf8)) {
        SetLastError(Error::FileNotFound);
        return InvalidFileHandle;
    }
    std::optional<std::string> mapped = ResolveDevicePath(std::string_view(utf8));
    // The handle is a descriptor of the folder itself. O_DIRECTORY makes the open fail on a plain
    // file, which ends as FileNotFound, as does an unmapped path.
    int fd = mapped ? ::open(mapped->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd < 0) {
        SetLastError(Error::FileNotFound);
        return InvalidFileHandle;
    }
    SetLastError(Error::Success);
    return fd;
}

int FdOf(FileHandle file)
{
    // Rejects values that the cast would cut down to some other, possibly open, descriptor:
    // 0x100000003 would become 3.
    return (file < 0 || file > INT32_MAX) ? -1 : static_cast<int>(file);
}

FindData MakeFindData(const std::string& name, std::u16string wideName, const struct stat& info)
{
    FindData data;
    data.attributes = S_ISDIR(info.st_mode) ? FileAttribute::Directory : FileAttribute::Normal;
    // ReadOnly replaces Normal instead of being added to it, and follows the owner's write bit
    // alone; a folder stays Directory whatever its mode.
    if ((info.st_mode & S_IWUSR) == 0 && !S_ISDIR(info.st_mode)) {
        data.attributes = FileAttribute::ReadOnly;
    }
    DeviceClock& clock = DeviceClock::Instance();
    // struct stat has no birth time, so the creation field is filled from the inode change time,
    // which a chmod also moves.
    data.creationTime = clock.ToDeviceFileTime(info.st_ctim);
    data.lastAccessTime = clock.ToDeviceFileTime(info.st_atim);
    data.lastWriteTime = clock.ToDeviceFileTime(info.st_mtim);
    uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    // A size of 5368709120 bytes (0x140000000) is split into high 1 and low 0x40000000.
    data.sizeHigh = static_cast<uint32_t>(size >> 32);
    data.sizeLow = static_cast<uint32_t>(size & 0xFFFFFFFFu);
    data.name = std::move(wideName);
    (void)name;
    return data;
}

// Wildcards of the device: "*" and "?" only; "[" and "]" are plain characters.
bool MatchesPattern(const std::string& pattern, const std::string& name)
{
    // "*.*" takes names without a dot too, which fnmatch would refuse.
    if (pattern == "*" || pattern == "*.*") {
        return true;
    }
    std::string escaped;
    for (char c : pattern) {
        // fnmatch would read these as a character set or an escape, so "[a]*" is passed on as
        // "\[a\]*".
        if (c == '[' || c == ']' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    // Without FNM_PERIOD a leading dot is matched like any other character, so "*" forms also take
    // dot files.
    if (::fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
        return true;
    }
    // "x.*" also takes "x" without an extension, as on the device.
    if (escaped.size() >= 2 && escaped.compare(escaped.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos) {
        // With the last two characters cut, "read*.*" is tried as "read*" and so takes "readme".
        return ::fnmatch(escaped.substr(0, escaped.size() - 2).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    }
    return false;
}

// next is the index of the entry that the following FindNextFile hands out; the entries do not
// change once the search is registered.
struct Search {
    std::vector<FindData> entries;
    size_t next = 0;
};

// The mutex guards both the map and nextHandle. Handles count up and are not reused, so a closed
// one is refused instead of reaching a newer search.
struct Searches {
    std::mutex mutex;
    std::map<FindHandle, std::unique_ptr<Search>> open;
    FindHandle nextHandle = 1;
};

Searches& TheSearches()
{
    // Never deleted, so calls made during static destruction still find the table.
    static Searches* searches = new Searches();
    return *searches;
}

// Guards the query object below, which is copied out under the lock before it is called.
std::mutex g_diskSpaceMutex;
DiskSpaceQuery& TheDiskSpaceQuery()
{
    static DiskSpaceQuery* query = new DiskSpaceQuery();
    return *query;
}

// <root>/Temp as a folder only this user may enter; nothing when that cannot be had safely.
std::optional<std::string> PrepareTempFolder()
{
    std::optional<std::string> folder = MapDevicePath("\\Temp");
    if (!folder) {
        return std::nullopt;
    }
    // EEXIST is accepted because the folder may be left from an earlier run; the checks below then
    // decide whether it can be used.
    if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    int fd = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt; // a link, or not a folder
    }
    // Owner and mode are read and changed through the descriptor, so the folder that was checked
    // is the one that is changed, even if the name comes to mean another.
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
    // The mode given to mkdir does not touch a folder that was already there, so group and other
    // bits are removed here: 0755 becomes 0700.
    if (ok && (info.st_mode & 077) != 0) {
        ok = ::fchmod(fd, 0700) == 0;
    }
    ::close(fd);
    return ok ? folder : std::nullopt;
}

// Opens an existing file (fd, errno set on failure): by the mapped path first, and by the
// case-insensitive look-up only when no file has that spelling. The path opened, or nothing for a
// path with no file-system place (last error set).
std::optional<std::string> OpenAsWrittenOrResolved(std::u16string_view path, int flags, int& fd)
{
    fd = -1;
    std::string utf8;
    if (!WidePathToUtf8(path, utf8)) {
        SetLastError(ErrorInvalidName);
        return std::nullopt;
    }
    std::optional<std::string> mapped = MapDevicePath(utf8);
    if (!mapped) {
        return std::nullopt;
    }
    fd = ::open(mapped->c_str(), flags, 0644);
    // Another spelling is worth trying only when part of the path was not found; any other error,
    // such as EACCES, goes back with errno as open left it.
    if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) {
        return mapped;
    }
    const int asWritten = errno;
    std::optional<std::string> resolved = ResolveDevicePath(std::string_view(utf8));
    if (!resolved) {
        return std::nullopt;
    }
    // The look-up found no other spelling, so a second open would be the same call again. errno is
    // restored because the look-up may have changed it and CreateFile reads it next.
    if (*resolved == *mapped) {
        errno = asWritten;
        return resolved;
    }
    fd = ::open(resolved->c_str(), flags, 0644);
    return resolved;
}

} // namespace

// Works in a fixed order: resolve the path, open, refuse folders, lock, then truncate. A volume
// device path branches off first and ignores access, share and disposition. A failure after the
// open closes the descriptor before returning. The caller owns the returned handle and gives it
// back through CloseFile.
FileHandle CreateFile(std::u16string_view path, uint32_t access, uint32_t share, uint32_t disposition,
                      uint32_t /*flagsAndAttributes*/)
{
    std::u16string_view volumeFolder;
    if (IsVolumeDevicePath(path, volumeFolder)) {
        return OpenVolumeDevice(volumeFolder);
    }
    // The range test relies on the disposition values being consecutive from CreateNew to
    // TruncateExisting.
    if (disposition < FileDisposition::CreateNew || disposition > FileDisposition::TruncateExisting) {
        SetLastError(Error::InvalidParameter);
        return InvalidFileHandle;
    }
    const bool write = (access & FileAccess::Write) != 0;
    const bool read = (access & FileAccess::Read) != 0;
    int flags = O_CLOEXEC | O_NOCTTY;
    // With neither read nor write asked for, the file is still opened O_RDONLY, which is enough to
    // query its size and times.
    flags |= (read && write) ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    if (disposition == FileDisposition::CreateNew) {
        // O_EXCL makes the existence test part of the creation, so of two callers racing with
        // CreateNew one gets FileExists.
        flags |= O_CREAT | O_EXCL;
    } else if (disposition == FileDisposition::CreateAlways || disposition == FileDisposition::OpenAlways) {
        flags |= O_CREAT;
    }
    const bool mayCreate = (flags & O_CREAT) != 0;
    std::optional<std::string> mapped;
    struct stat before {};
    bool existed = false;
    int fd = -1;
    if (mayCreate) {
        mapped = ResolveDevicePath(path);
        if (!mapped) {
            return InvalidFileHandle;
        }
        // The stat has to come before the open, which may create the file; afterwards an old file
        // and a new one look alike. The answer later picks between AlreadyExists and Success.
        existed = ::stat(mapped->c_str(), &before) == 0;
        if (existed && S_ISDIR(before.st_mode)) {
            SetLastError(Error::AccessDenied);
            return InvalidFileHandle;
        }
        fd = ::open(mapped->c_str(), flags, 0644);
    } else {
        // An existing file is opened far more often than created: try the path as written and
        // look for another case only when that fails, and ask the opened file whether it is a
        // folder, each path look-up being a system call.
        mapped = OpenAsWrittenOrResolved(path, flags, fd);
        if (!mapped) {
            return InvalidFileHandle;
        }
    }
    if (fd < 0) {
        if (errno == EISDIR) {
            SetLastError(Error::AccessDenied);
        } else {
            FailErrno(errno, *mapped);
        }
        return InvalidFileHandle;
    }
    // On this branch nothing has filled `before` yet, so it is read from the descriptor. Linux
    // lets a folder be opened read-only, so one can get this far and has to be turned away here.
    if (!mayCreate && (::fstat(fd, &before) != 0 || S_ISDIR(before.st_mode))) {
        ::close(fd);
        SetLastError(Error::AccessDenied);
        return InvalidFileHandle;
    }
    // Lock before cutting, so that a file another opener holds is never truncated under it.
    const int lock = (share & FileShare::Read) != 0 ? LOCK_SH : LOCK_EX;
    // Two openers that both pass FileShare::Read hold shared locks together; one that leaves it
    // out wants an exclusive lock and is refused while another has the file. An flock belongs to
    // the open file, not the process, so this also works between two calls in one program. LOCK_NB
    // makes a conflict fail at once instead of waiting.
    if (::flock(fd, lock | LOCK_NB) != 0) {
        ::close(fd);
        SetLastError(Error::SharingViolation);
        return InvalidFileHandle;
    }
    if (disposition == FileDisposition::CreateAlways || disposition == FileDisposition::TruncateExisting) {
        if (::ftruncate(fd, 0) != 0) {
            int code = errno;
            ::close(fd);
            FailErrno(code, *mapped);
            return InvalidFileHandle;
        }
    }
    // A successful open can leave AlreadyExists behind, as CreateAlways does on an existing file,
    // so callers must judge success by the handle and not by the last error.
    const bool reportsExisting =
        existed && (disposition == FileDisposition::CreateAlways || disposition == FileDisposition::OpenAlways);
    SetLastError(reportsExisting ? Error::AlreadyExists : Error::Success);
    return fd;
}

bool CloseFile(FileHandle file)
{
    int fd = FdOf(file);
    // Closing the last descriptor of the open file also releases the flock taken in CreateFile.
    if (fd < 0 || ::close(fd) != 0) {
        return Fail(Error::InvalidHandle);
    }
    return true;
}

bool ReadFile(FileHandle file, void* buffer, uint32_t count, uint32_t* read)
{
    if (read != nullptr) {
        *read = 0;
    }
    int fd = FdOf(file);
    if (fd < 0) {
        return Fail(Error::InvalidHandle);
    }
    // One read is made, so fewer bytes than count may arrive. At the end of the file the call
    // succeeds with a count of 0, which is how a caller sees the end.
    const auto got = SystemCall([&] { return ::read(fd, buffer, count); });
    if (!got) {
        return FailErrno(got.error, "");
    }
    if (read != nullptr) {
        *read = static_cast<uint32_t>(got.value);
    }
    return true;
}

bool WriteFile(FileHandle file, const void* buffer, uint32_t count, uint32_t* written)
{
    if (written != nullptr) {
        *written = 0;
    }
    int fd = FdOf(file);
    if (fd < 0) {
        return Fail(Error::InvalidHandle);
    }
    size_t done = 0;
    const int error = WriteAll(fd, static_cast<const char*>(buffer), count, done);
    // Stored before the error is looked at: if the disk fills after 4096 of 10000 bytes, the call
    // fails with DiskFull and the caller still sees 4096.
    if (written != nullptr) {
        *written = static_cast<uint32_t>(done);
    }
    return error == 0 || FailErrno(error, "");
}

bool GetFileSizeEx(FileHandle file, uint64_t* size)
{
    int fd = FdOf(file);
    struct stat info {};
    if (fd < 0 || size == nullptr) {
        return Fail(Error::InvalidHandle);
    }
    if (::fstat(fd, &info) != 0) {
        return FailErrno(errno, "");
    }
    *size = static_cast<uint64_t>(info.st_size);
    SetLastError(Error::Success);
    return true;
}

uint32_t SetFilePointer(FileHandle file, int32_t distanceLow, int32_t* distanceHigh, uint32_t moveMethod)
{
    int fd = FdOf(file);
    if (fd < 0) {
        SetLastError(Error::InvalidHandle);
        return InvalidSetFilePointer;
    }
    // With a high half, both halves form one signed 64-bit distance: high 1 and low 0 give
    // 4294967296, high -1 and low -10 give -10. The casts to uint32_t keep a negative low half
    // from spreading its sign into the high half. Without a high half the low one is
    // sign-extended, so -10 alone also moves back ten bytes.
    int64_t distance = distanceHigh != nullptr
                           ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                  static_cast<uint32_t>(distanceLow))
                           : static_cast<int64_t>(distanceLow);
    // An unknown method falls into SEEK_END here, but the test below turns it away before lseek
    // runs.
    int whence = moveMethod == FileMove::Begin ? SEEK_SET : (moveMethod == FileMove::Current ? SEEK_CUR : SEEK_END);
    if (moveMethod > FileMove::End) {
        SetLastError(Error::InvalidParameter);
        return InvalidSetFilePointer;
    }
    off_t position = ::lseek(fd, static_cast<off_t>(distance), whence);
    if (position < 0) {
        // The method is known to be valid by now, so EINVAL is taken to mean a position before the
        // start of the file.
        SetLastError(errno == EINVAL ? ErrorNegativeSeek : ErrorOf(errno, ""));
        return InvalidSetFilePointer;
    }
    const auto value = static_cast<uint64_t>(position);
    if (distanceHigh != nullptr) {
        *distanceHigh = static_cast<int32_t>(value >> 32);
    } else if ((value >> 32) != 0) {
        // Without a high half the position must fit in 32 bits.
        SetLastError(Error::InvalidParameter);
        return InvalidSetFilePointer;
    }
    // Success is set explicitly because a valid low half may equal InvalidSetFilePointer; the last
    // error tells such a position from a failure.
    SetLastError(Error::Success);
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

bool GetFileTime(FileHandle file, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite)
{
    int fd = FdOf(file);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        return Fail(Error::InvalidHandle);
    }
    // Times pass through DeviceClock just as in MakeFindData, so handles and searches report them
    // on the same clock.
    DeviceClock& clock = DeviceClock::Instance();
    if (creation != nullptr) {
        *creation = clock.ToDeviceFileTime(info.st_ctim);
    }
    if (lastAccess != nullptr) {
        *lastAccess = clock.ToDeviceFileTime(info.st_atim);
    }
    if (lastWrite != nullptr) {
        *lastWrite = clock.ToDeviceFileTime(info.st_mtim);
    }
    return true;
}

bool SetEndOfFile(FileHandle file)
{
    int fd = FdOf(file);
    if (fd < 0) {
        return Fail(Error::InvalidHandle);
    }
    // The cut is made at the current position, which reads, writes and SetFilePointer move. In a
    // 100-byte file, position 40 shortens it to 40 bytes and position 150 extends it with zero
    // bytes.
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(fd, position) != 0) {
        return FailErrno(errno, "");
    }
    return true;
}

bool FlushFileBuffers(FileHandle file)
{
    int fd = FdOf(file);
    if (fd < 0) {
        return Fail(Error::InvalidHandle);
    }
    // fsync gives EINVAL for a descriptor that does not support syncing, such as a pipe; that
    // counts as success.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        return FailErrno(errno, "");
    }
    return true;
}

uint32_t GetFileAttributes(std::u16string_view path)
{
    std::optional<std::string> mapped = ResolveDevicePath(path);
    if (!mapped) {
        return InvalidFileAttributes;
    }
    struct stat info {};
    if (::stat(mapped->c_str(), &info) != 0) {
        SetLastError(ErrorOf(errno, *mapped));
        return InvalidFileAttributes;
    }
    // Tested first, so a folder without the owner's write bit is still reported as Directory.
    if (S_ISDIR(info.st_mode)) {
        return FileAttribute::Directory;
    }
    return (info.st_mode & S_IWUSR) == 0 ? FileAttribute::ReadOnly : FileAttribute::Normal;
}

// Builds the copy under a temporary name and gives it the target name once its data has been
// synced. Until then an existing target stays whole, and a failure on the way removes the
// temporary file.
bool CopyFile(std::u16string_view source, std::u16string_view target, bool failIfExists)
{
    std::optional<std::string> from = ResolveDevicePath(source);
    if (!from) {
        return false;
    }
    std::optional<std::string> to = ResolveDevicePath(target);
    if (!to) {
        return false;
    }
    int in = ::open(from->c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return FailErrno(errno, *from);
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(in);
        return Fail(Error::AccessDenied);
    }
    struct stat existing {};
    if (::stat(to->c_str(), &existing) == 0) {
        if (failIfExists) {
            ::close(in);
            return Fail(Error::FileExists);
        }
        if (S_ISDIR(existing.st_mode)) {
            ::close(in);
            return Fail(Error::AccessDenied);
        }
        // Equal device and inode numbers mean one file reached by two paths. With failIfExists set
        // this point is not reached, because the target exists.
        if (existing.st_dev == info.st_dev && existing.st_ino == info.st_ino) {
            ::close(in);
            return true; // a file copied onto itself is already there
        }
    }
    // The temporary file lies in the target's folder because neither rename nor link crosses file
    // systems. mkostemp overwrites the X characters in place, so temp holds the real name
    // afterwards.
    std::string temp = ParentOf(*to) + "/.copy-XXXXXX";
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        // Saved first, because close may change errno.
        int code = errno;
        ::close(in);
        return FailErrno(code, *to);
    }
    bool ok = true;
    int code = 0;
    char buffer[65536];
    while (ok) {
        const auto got = SystemCall([&] { return ::read(in, buffer, sizeof(buffer)); });
        // Zero bytes is the end of the source and leaves the loop with ok still true; a failed
        // read leaves it with ok false.
        if (!got || got.value == 0) {
            ok = static_cast<bool>(got);
            code = got.error;
            break;
        }
        size_t done = 0;
        code = WriteAll(out, buffer, static_cast<size_t>(got.value), done);
        ok = code == 0;
    }
    ::close(in);
    // The copy is data: it takes its source's read and write bits, never execute, set-id or
    // sticky bits. A medium that keeps no modes cannot take them; the copy lands with its own.
    if (ok) {
        // mkostemp creates the file with mode 0600, so the bits have to be set: a 0755 source
        // gives 0644.
        SetFileMode(out, info.st_mode & 0666);
    }
    // Synced before the rename; otherwise a crash could leave the target name on a file whose data
    // never reached the disk.
    if (ok && ::fsync(out) != 0) {
        ok = false;
        code = errno;
    }
    // close can report a late write error, so its result counts, but it must not hide an earlier
    // error.
    if (::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    // The target may have appeared since the stat above; that shows up as EEXIST and is reported
    // as FileExists.
    if (ok && failIfExists) {
        // The target must still not exist: link fails rather than replacing it.
        if (::link(temp.c_str(), to->c_str()) != 0) {
            ok = false;
            code = errno;
        }
        ::unlink(temp.c_str());
    } else if (ok && ::rename(temp.c_str(), to->c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return FailErrno(code, *to);
    }
    SyncFolderOf(*to);
    SetLastError(Error::Success);
    return true;
}

// Moves the source over the target in one rename, so others see either the old file or the new
// one, and the source name is gone afterwards. Both paths must lie on one file system, or rename
// fails. The source's data is not flushed here; a caller who needs it to outlast a crash calls
// FlushFileBuffers first.
bool ReplaceFileAtomically(std::u16string_view source, std::u16string_view target)
{
    std::optional<std::string> from = ResolveDevicePath(source);
    if (!from) {
        return false;
    }
    std::optional<std::string> to = ResolveDevicePath(target);
    if (!to) {
        return false;
    }
    struct stat existing {};
    // A missing target is no error: the rename then simply gives the source its new name.
    if (::stat(to->c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return Fail(Error::AccessDenied);
        }
        // The replacement keeps the read and write bits of the file it replaces, nothing more.
        ::chmod(from->c_str(), existing.st_mode & 0666);
    }
    if (::rename(from->c_str(), to->c_str()) != 0) {
        return FailErrno(errno, *to);
    }
    SyncFolderOf(*to);
    SetLastError(Error::Success);
    return true;
}

bool DeleteFile(std::u16string_view path)
{
    std::optional<std::string> mapped = ResolveDevicePath(path);
    if (!mapped) {
        return false;
    }
    struct stat info {};
    // lstat looks at a link itself, so a link to a folder can be deleted, while a real folder has
    // to go through RemoveDirectory.
    if (::lstat(mapped->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return Fail(Error::AccessDenied);
    }
    if (::unlink(mapped->c_str()) != 0) {
        return FailErrno(errno, *mapped);
    }
    SetLastError(Error::Success);
    return true;
}

bool CreateDirectory(std::u16string_view path)
{
    std::optional<std::string> mapped = ResolveDevicePath(path);
    if (!mapped) {
        return false;
    }
    if (::mkdir(mapped->c_str(), 0755) != 0) {
        // ErrorOf would turn EEXIST into FileExists, so the folder call picks AlreadyExists before
        // asking it.
        return Fail(errno == EEXIST ? Error::AlreadyExists : ErrorOf(errno, *mapped));
    }
    SetLastError(Error::Success);
    return true;
}

bool RemoveDirectory(std::u16string_view path)
{
    std::optional<std::string> mapped = ResolveDevicePath(path);
    if (!mapped) {
        return false;
    }
    // rmdir takes only empty folders; for one with entries, ENOTEMPTY becomes
    // ErrorDirectoryNotEmpty.
    if (::rmdir(mapped->c_str()) != 0) {
        return FailErrno(errno, *mapped);
    }
    SetLastError(Error::Success);
    return true;
}

// Reads, filters and sorts the whole folder before returning, so later changes to the folder do
// not disturb the search and FindNextFile just walks the stored list. A handle is registered only
// when an entry matched; otherwise the call fails with NoMoreFiles and there is nothing to close.
FindHandle FindFirstFile(std::u16string_view pattern, FindData* data)
{
    std::string utf8;
    if (!WidePathToUtf8(pattern, utf8)) {
        SetLastError(ErrorInvalidName);
        return InvalidFindHandle;
    }
    size_t separator = utf8.find_last_of("\\/");
    // "\Temp\*.txt" splits into folder "\Temp" and pattern "*.txt"; without a separator the folder
    // is "." and the whole text is the pattern.
    std::string namePattern = separator == std::string::npos ? utf8 : utf8.substr(separator + 1);
    std::string folderPart(1, '.');
    if (separator == 0) {
        folderPart.assign(1, utf8[0]); // "\*": the root
    } else if (separator != std::string::npos) {
        folderPart = utf8.substr(0, separator);
    }
    std::optional<std::string> folder = ResolveDevicePath(std::string_view(folderPart));
    if (!folder) {
        return InvalidFindHandle;
    }
    DIR* dir = ::opendir(folder->c_str());
    if (dir == nullptr) {
        SetLastError(Error::PathNotFound);
        return InvalidFindHandle;
    }
    auto search = std::make_unique<Search>();
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchesPattern(namePattern, name)) {
            continue;
        }
        names.push_back(std::move(name));
    }
    ::closedir(dir);
    // readdir promises no order; sorting by bytes makes the listing repeatable, with ASCII upper
    // case ahead of lower case.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        std::u16string wide;
        struct stat info {};
        std::string full = *folder + (folder->back() == '/' ? "" : "/") + name;
        if (!Utf8PathToWide(name, wide) || ::stat(full.c_str(), &info) != 0) {
            continue; // names the device cannot spell, and dangling links, are not listed
        }
        search->entries.push_back(MakeFindData(name, std::move(wide), info));
    }
    if (search->entries.empty()) {
        SetLastError(Error::NoMoreFiles);
        return InvalidFindHandle;
    }
    if (data != nullptr) {
        *data = search->entries.front();
    }
    // Entry 0 has just been handed out, so the next call starts at 1.
    search->next = 1;
    Searches& searches = TheSearches();
    std::lock_guard lock(searches.mutex);
    FindHandle handle = searches.nextHandle++;
    searches.open[handle] = std::move(search);
    SetLastError(Error::Success);
    return handle;
}

bool FindNextFile(FindHandle handle, FindData* data)
{
    Searches& searches = TheSearches();
    std::lock_guard lock(searches.mutex);
    auto it = searches.open.find(handle);
    if (it == searches.open.end()) {
        return Fail(Error::InvalidHandle);
    }
    Search& search = *it->second;
    // Reaching the end leaves the search registered; its handle stays valid until FindClose.
    if (search.next >= search.entries.size()) {
        return Fail(Error::NoMoreFiles);
    }
    if (data != nullptr) {
        *data = search.entries[search.next];
    }
    ++search.next;
    return true;
}

bool FindClose(FindHandle handle)
{
    Searches& searches = TheSearches();
    std::lock_guard lock(searches.mutex);
    // Erasing the map entry frees the search and its stored entries; closing the same handle again
    // finds nothing and fails.
    if (searches.open.erase(handle) != 1) {
        return Fail(Error::InvalidHandle);
    }
    return true;
}

// The folder is prepared even when only the length is asked for. The text has 6 characters, so a
// null buffer or one shorter than 7 gets the answer 7, terminator included, while success returns
// 6 without it. 0 means the folder could not be prepared.
uint32_t GetTempPath(uint32_t bufferLength, char16_t* buffer)
{
    if (!PrepareTempFolder()) {
        SetLastError(Error::AccessDenied);
        return 0;
    }
    static constexpr std::u16string_view temp = u"\\Temp\\";
    if (buffer == nullptr || bufferLength < temp.size() + 1) {
        return static_cast<uint32_t>(temp.size() + 1);
    }
    std::copy(temp.begin(), temp.end(), buffer);
    buffer[temp.size()] = u'\0';
    return static_cast<uint32_t>(temp.size());
}

uint32_t GetModuleFileName(char16_t* buffer, uint32_t bufferLength)
{
    if (buffer == nullptr || bufferLength == 0) {
        return 0;
    }
    char link[4096];
    // readlink adds no terminator, so the length it returns has to bound the string.
    ssize_t length = ::readlink("/proc/self/exe", link, sizeof(link) - 1);
    if (length <= 0) {
        buffer[0] = u'\0';
        return 0;
    }
    std::string linuxPath(link, static_cast<size_t>(length));
    // When the program's place has no device path, its Linux path is used as it is.
    std::string path = LinuxToDevicePath(linuxPath).value_or(linuxPath);
    std::u16string wide;
    if (!Utf8PathToWide(path, wide)) {
        buffer[0] = u'\0';
        return 0;
    }
    // One place is kept for the terminator. A 20-character path in a 10-character buffer is cut to
    // 9 characters, returns 9 and sets InsufficientBuffer, which is how a caller recognises a cut
    // path.
    uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(wide.size()), bufferLength - 1);
    std::copy(wide.begin(), wide.begin() + count, buffer);
    buffer[count] = u'\0';
    if (count < wide.size()) {
        SetLastError(Error::InsufficientBuffer);
    }
    return count;
}

bool GetDiskFreeSpaceEx(std::u16string_view path, uint64_t* freeToCaller, uint64_t* total, uint64_t* totalFree)
{
    std::optional<std::string> mapped = ResolveDevicePath(path);
    if (!mapped) {
        return false;
    }
    uint64_t callerBytes = 0;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
    DiskSpaceQuery query;
    {
        // The query is copied under the lock and called without it, so a slow one does not hold up
        // SetDiskSpaceQuery and one that calls it does not deadlock.
        std::lock_guard lock(g_diskSpaceMutex);
        query = TheDiskSpaceQuery();
    }
    if (query) {
        if (!query(*mapped, callerBytes, totalBytes, freeBytes)) {
            return Fail(Error::PathNotFound);
        }
    } else {
        struct statvfs info {};
        if (::statvfs(mapped->c_str(), &info) != 0) {
            return FailErrno(errno, *mapped);
        }
        // The counts are in units of f_frsize: 1000 blocks of 4096 bytes make 4096000. Casting
        // first forms the product in 64 bits. f_bavail leaves out blocks reserved for privileged
        // users, which f_bfree includes, so the caller's figure can be the smaller one.
        callerBytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
        totalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
        freeBytes = static_cast<uint64_t>(info.f_bfree) * info.f_frsize;
    }
    if (freeToCaller != nullptr) {
        *freeToCaller = callerBytes;
    }
    if (total != nullptr) {
        *total = totalBytes;
    }
    if (totalFree != nullptr) {
        *totalFree = freeBytes;
    }
    return true;
}

// An empty query brings back the statvfs figures.
void SetDiskSpaceQuery(DiskSpaceQuery query)
{
    std::lock_guard lock(g_diskSpaceMutex);
    TheDiskSpaceQuery() = std::move(query);
}

// The stream belongs to the caller, who closes it with fclose. No flock is taken, so share modes
// do not apply to it.
FILE* OpenCFile(std::u16string_view path, std::u16string_view mode)
{
    std::optional<std::string> mapped = ResolveDevicePath(path);
    std::string modeText;
    if (!mapped || !WidePathToUtf8(mode, modeText)) {
        return nullptr;
    }
    FILE* file = std::fopen(mapped->c_str(), modeText.c_str());
    if (file == nullptr) {
        SetLastError(ErrorOf(errno, *mapped));
    }
    return file;
}

} // namespace Os
