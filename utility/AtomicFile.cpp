#include "utility/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <tuple>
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
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kTemporaryMark = ".tmp-";

// The temporaries of the writes under way in this process, by their folder's device and inode and
// their name. A clean-up removes a stale temporary under the same lock as a write names its own
// before it makes it, so a temporary made a moment ago is never taken for a killed write's.
class WritesUnderWay {
public:
    using Key = std::tuple<dev_t, ino_t, std::string>;

    static WritesUnderWay& Instance()
    {
        static WritesUnderWay* const writes = new WritesUnderWay();
        return *writes;
    }
    // False when a write of this process already has that name.
    bool Add(Key key)
    {
        const std::lock_guard lock(m_mutex);
        return m_names.insert(std::move(key)).second;
    }
    void Remove(const Key& key) noexcept
    {
        const std::lock_guard lock(m_mutex);
        m_names.erase(key);
    }
    // Runs `removal` unless the name is a write's under way.
    template <class Removal>
    void UnlessUnderWay(const Key& key, Removal removal)
    {
        const std::lock_guard lock(m_mutex);
        if (m_names.count(key) == 0) {
            removal();
        }
    }

private:
    std::mutex m_mutex;
    std::set<Key> m_names;
};

std::optional<std::pair<dev_t, ino_t>> FolderIdentity(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    return std::pair{info.st_dev, info.st_ino};
}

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

std::string AtomicWriteTemporaryName(std::string_view target)
{
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    std::string name = "." + std::string(target) + std::string(kTemporaryMark);
    for (std::size_t i = 0; i < kUniquePart; ++i) {
        name += kLetters[letter(random)];
    }
    return name;
}

std::optional<std::string> AtomicWriteTarget(std::string_view name)
{
    const std::size_t fixed = 1 + kTemporaryMark.size() + kUniquePart;
    if (name.size() <= fixed || name.front() != '.') {
        return std::nullopt;
    }
    const std::string_view unique = name.substr(name.size() - kUniquePart);
    const std::string_view mark = name.substr(name.size() - kUniquePart - kTemporaryMark.size(), kTemporaryMark.size());
    if (mark != kTemporaryMark || unique.find_first_not_of(kLetters) != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name.substr(1, name.size() - fixed));
}

void RemoveAtomicWriteLeftovers(const FolderBeneath& folder,
                                const std::function<bool(const std::string& target)>& isOwnFile) noexcept
{
    try {
        const std::optional<std::pair<dev_t, ino_t>> identity = FolderIdentity(folder.Fd());
        const std::optional<std::vector<std::string>> names = folder.List("");
        if (!identity || !names) {
            return;
        }
        for (const std::string& name : *names) {
            const std::optional<std::string> target = AtomicWriteTarget(name);
            if (!target || !isOwnFile(*target)) {
                continue;
            }
            // unlinkat without AT_REMOVEDIR takes a file or a link by its name and refuses a folder;
            // nothing a link leads to is touched.
            WritesUnderWay::Instance().UnlessUnderWay({identity->first, identity->second, name},
                                                      [&] { ::unlinkat(folder.Fd(), name.c_str(), 0); });
        }
    } catch (const std::exception&) {
        // What cannot be listed or compared stays; the next start tries again.
    }
}

void RemoveAtomicWriteLeftovers(const std::filesystem::path& path) noexcept
{
    const std::string name = path.filename().string();
    std::optional<FolderBeneath> folder = name.empty() ? std::nullopt : FolderBeneath::Open(FolderOf(path).string());
    if (folder) {
        RemoveAtomicWriteLeftovers(*folder, [&](const std::string& target) { return target == name; });
    }
}

TemporaryNameClaim::TemporaryNameClaim(dev_t folderDevice, ino_t folderInode, std::string_view target)
    : m_folderDevice(folderDevice), m_folderInode(folderInode)
{
    // Six letters or digits seldom repeat; a name another write of this process holds is drawn again.
    do {
        m_name = AtomicWriteTemporaryName(target);
    } while (!WritesUnderWay::Instance().Add({m_folderDevice, m_folderInode, m_name}));
}

std::optional<TemporaryNameClaim> TemporaryNameClaim::Beside(const std::filesystem::path& target)
{
    struct stat folder {};
    if (target.filename().empty() || ::stat(FolderOf(target).c_str(), &folder) != 0) {
        return std::nullopt;
    }
    return TemporaryNameClaim(folder.st_dev, folder.st_ino, target.filename().string());
}

TemporaryNameClaim::~TemporaryNameClaim()
{
    Release();
}

TemporaryNameClaim::TemporaryNameClaim(TemporaryNameClaim&& other) noexcept
    : m_folderDevice(other.m_folderDevice), m_folderInode(other.m_folderInode), m_name(std::move(other.m_name))
{
    other.m_name.clear();
}

TemporaryNameClaim& TemporaryNameClaim::operator=(TemporaryNameClaim&& other) noexcept
{
    if (this != &other) {
        Release();
        m_folderDevice = other.m_folderDevice;
        m_folderInode = other.m_folderInode;
        m_name = std::move(other.m_name);
        other.m_name.clear();
    }
    return *this;
}

void TemporaryNameClaim::Release() noexcept
{
    if (!m_name.empty()) {
        WritesUnderWay::Instance().Remove({m_folderDevice, m_folderInode, m_name});
        m_name.clear();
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
    const std::optional<std::pair<dev_t, ino_t>> identity = FolderIdentity(m_folder->Fd());
    if (!identity) {
        ThrowErrno(errno);
    }
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        // Claimed before the file exists, so no clean-up takes it meanwhile.
        TemporaryNameClaim claim(identity->first, identity->second, m_name);
        m_fd = ::openat(m_folder->Fd(), claim.Name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        createMode);
        const int code = errno;
        if (m_fd >= 0) {
            m_tempName = claim.Name();
            m_claim = std::move(claim);
        } else if (code != EEXIST) {
            ThrowErrno(code);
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
    ForgetTemporary();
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
    ForgetTemporary();
}

void AtomicFileWriter::RemoveLeftovers() const noexcept
{
    if (m_folder) {
        RemoveAtomicWriteLeftovers(*m_folder, [this](const std::string& target) { return target == m_name; });
    }
}

void AtomicFileWriter::ForgetTemporary() noexcept
{
    m_claim.reset();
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
