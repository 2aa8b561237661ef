#include "utility/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/FileMode.h"
#include "platform/os/PathMapping.h"
#include "platform/os/SystemCall.h"
#include "utility/CharsetConversion.h"
#include "utility/CodeOfStart.h"
#include "utility/Exceptions.h"
#include "utility/RuntimeOwnFiles.h"

namespace KTN::Utility {

namespace {

// The letters after ".<name>.tmp-" that make a temporary file's name unique.
constexpr std::size_t kUniquePart = 6;

[[noreturn]] void ThrowErrno(int code)
{
    throw SystemError(static_cast<uint32_t>(code != 0 ? code : EIO));
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Goes on after short writes until every byte is written.
void WriteAll(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const auto written = Os::SystemCall([&] { return ::write(fd, data, left); });
        if (!written) {
            ThrowErrno(written.error);
        }
        data += written.value;
        left -= static_cast<size_t>(written.value);
    }
}

// Flushes the folder `fd`: 0, or the errno of the failure. Some file systems cannot flush a
// folder; the rename is still atomic there.
int FlushFolder(int fd)
{
    if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP) {
        return 0;
    }
    return errno;
}

// Whether the temporary file `name` in `folderFd` begins as code.
bool WrittenAsCode(int folderFd, const std::string& name)
{
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool code = fd < 0 || HoldsCode(fd);
    if (fd >= 0) {
        ::close(fd);
    }
    return code;
}

} // namespace

void SyncDirectory(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno(errno);
    }
    const int code = FlushFolder(fd);
    ::close(fd);
    if (code != 0) {
        ThrowErrno(code);
    }
}

void RemoveAtomicWriteLeftovers(const std::filesystem::path& path) noexcept
{
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    std::error_code error;
    std::filesystem::directory_iterator entries(FolderOf(path), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (name.size() == prefix.size() + kUniquePart && name.compare(0, prefix.size(), prefix) == 0 &&
            entries->is_regular_file(error)) {
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, AtomicFileMode mode) : m_path(std::move(path))
{
    StartAt(mode);
}

AtomicFileWriter::AtomicFileWriter(const FileDestination& destination, AtomicFileMode mode)
{
    if (const std::optional<PlacedFile>& placed = destination.Placed()) {
        m_path = placed->Shown();
        StartBeneath(*placed, mode);
        return;
    }
    m_path = destination.RuntimePath();
    StartAt(mode);
}

void AtomicFileWriter::StartAt(AtomicFileMode mode)
{
    if (m_path.filename().empty()) {
        throw SystemError(EISDIR);
    }
    std::optional<FolderBeneath> folder = FolderBeneath::Open(FolderOf(m_path).string());
    if (!folder) {
        ThrowErrno(errno);
    }
    Start(std::move(*folder), m_path.filename().string(), mode);
}

void AtomicFileWriter::StartBeneath(const PlacedFile& placed, AtomicFileMode mode)
{
    const auto [folderPart, name] = SplitPlacedPath(placed.relative);
    if (name.empty() || name == "." || name == "..") {
        throw SystemError(EISDIR);
    }
    std::optional<FolderBeneath> root = FolderBeneath::Open(placed.folder);
    std::optional<FolderBeneath> folder = root ? root->Folder(folderPart, true) : std::nullopt;
    if (!folder) {
        ThrowErrno(errno);
    }
    // A destination that is a link out of the folder is refused like any other way out, even
    // though the rename would only replace the link; so is one of the runtime's own files.
    const int existing = folder->OpenFile(name, O_PATH);
    if (existing >= 0) {
        ::close(existing);
    } else if (errno != ENOENT) {
        ThrowErrno(errno);
    }
    const PlaceRule rule = RuntimeOwnPlaceRule(folder->Fd(), name);
    if (rule == PlaceRule::Kept) {
        throw SystemError(EXDEV);
    }
    Start(std::move(*folder), name, mode);
    m_leavesNoCode = rule == PlaceRule::NoCode;
}

void AtomicFileWriter::Start(FolderBeneath folder, std::string name, AtomicFileMode mode)
{
    m_folder = std::make_unique<FolderBeneath>(std::move(folder));
    m_name = std::move(name);
    // A replaced regular file passes on its read and write bits, set once the temporary file is
    // made owner-only; a new usual file is made with what the process's umask leaves of 0666, as
    // any program's. What is written here is data: the execute, set-id and sticky bits of the file
    // it replaces are not passed on, so no export becomes a program someone runs.
    struct stat old {};
    std::optional<mode_t> fileMode;
    if (mode == AtomicFileMode::OwnerOnly) {
        fileMode = 0600;
    } else if (::fstatat(m_folder->Fd(), m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        fileMode = old.st_mode & 0666;
    }
    const mode_t createMode = fileMode ? 0600 : 0666;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        std::string candidate = "." + m_name + ".tmp-";
        for (std::size_t i = 0; i < kUniquePart; ++i) {
            candidate += kLetters[random() % (sizeof kLetters - 1)];
        }
        m_fd = ::openat(m_folder->Fd(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        createMode);
        if (m_fd >= 0) {
            m_tempName = std::move(candidate);
        } else if (errno != EEXIST) {
            ThrowErrno(errno);
        }
    }
    if (m_fd < 0) {
        ThrowErrno(EEXIST);
    }
    m_tempPath = FolderOf(m_path) / m_tempName;
    if (fileMode) {
        // A medium that keeps no modes gives the file the mode it gives every file; the write
        // still lands. The file was made owner-only, never wider than the mode asked for.
        Os::SetFileMode(m_fd, *fileMode);
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

void AtomicFileWriter::Write(std::string_view bytes)
{
    if (m_fd < 0) {
        throw SystemError(EBADF);
    }
    try {
        WriteAll(m_fd, bytes);
    } catch (...) {
        Discard();
        throw;
    }
}

void AtomicFileWriter::Commit()
{
    if (m_fd < 0) {
        throw SystemError(EBADF);
    }
    // At a program's place: no code is left there, nor is code that lies there now replaced.
    if (m_leavesNoCode && (WrittenAsCode(m_folder->Fd(), m_tempName) ||
                           RuntimeOwnPlaceRule(m_folder->Fd(), m_name) == PlaceRule::Kept)) {
        Discard();
        ThrowErrno(EXDEV);
    }
    if (::fsync(m_fd) != 0) {
        int code = errno;
        Discard();
        ThrowErrno(code);
    }
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || ::renameat(m_folder->Fd(), m_tempName.c_str(), m_folder->Fd(), m_name.c_str()) != 0) {
        int code = errno;
        Discard();
        ThrowErrno(code);
    }
    m_tempName.clear();
    m_tempPath.clear();
    if (const int code = FlushFolder(m_folder->Fd()); code != 0) {
        ThrowErrno(code);
    }
}

void AtomicFileWriter::Discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.empty() && m_folder) {
        ::unlinkat(m_folder->Fd(), m_tempName.c_str(), 0);
    }
    m_tempName.clear();
    m_tempPath.clear();
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, AtomicFileMode mode)
{
    AtomicFileWriter writer(path, mode);
    writer.Write(bytes);
    writer.Commit();
}

std::filesystem::path DeviceFileLocation(const std::string& runtimePath)
{
    std::optional<std::u16string> wide = TryUtf8ToWide(runtimePath);
    std::optional<std::string> mapped = wide && !runtimePath.empty() ? Os::ResolveDevicePath(*wide) : std::nullopt;
    if (!mapped) {
        throw SystemError(EINVAL);
    }
    return *mapped;
}

FileDestination OnDevice(const FileDestination& destination)
{
    return destination.Placed() ? destination : FileDestination(DeviceFileLocation(destination.RuntimePath()).string());
}

void WriteDeviceFileAtomically(const FileDestination& destination, std::string_view bytes, AtomicFileMode mode)
{
    AtomicFileWriter writer(OnDevice(destination), mode);
    writer.Write(bytes);
    writer.Commit();
}

} // namespace KTN::Utility
