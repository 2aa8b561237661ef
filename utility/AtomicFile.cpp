#include "utility/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/PathMapping.h"
#include "platform/os/SystemCall.h"
#include "utility/CharsetConversion.h"
#include "utility/Exceptions.h"

namespace KTN::Utility {

namespace {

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

} // namespace

void SyncDirectory(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno(errno);
    }
    int result = ::fsync(fd);
    int code = errno;
    ::close(fd);
    // Some file systems cannot flush a folder; the rename is still atomic there.
    if (result != 0 && code != EINVAL && code != ENOTSUP) {
        ThrowErrno(code);
    }
}

void RemoveAtomicWriteLeftovers(const std::filesystem::path& path) noexcept
{
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    constexpr std::size_t kUniquePart = 6; // the XXXXXX of the template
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

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path) : m_path(std::move(path))
{
    if (m_path.filename().empty()) {
        throw SystemError(EISDIR);
    }
    std::string templ = (FolderOf(m_path) / ("." + m_path.filename().string() + ".tmp-XXXXXX")).string();
    m_fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (m_fd < 0) {
        ThrowErrno(errno);
    }
    m_tempPath = templ;

    // mkostemp creates 0600; give the new file the mode the old one had, or the usual one.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(m_path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0644 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0) {
        int code = errno;
        Discard();
        ThrowErrno(code);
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
    if (::fsync(m_fd) != 0) {
        int code = errno;
        Discard();
        ThrowErrno(code);
    }
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        ThrowErrno(code);
    }
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        int code = errno;
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        ThrowErrno(code);
    }
    m_tempPath.clear();
    SyncDirectory(FolderOf(m_path));
}

void AtomicFileWriter::Discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    AtomicFileWriter writer(path);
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

void WriteDeviceFileAtomically(const std::string& runtimePath, std::string_view bytes)
{
    WriteFileAtomically(DeviceFileLocation(runtimePath), bytes);
}

} // namespace KTN::Utility
