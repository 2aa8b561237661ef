/*
 * Writes image files into a private folder made on first need, and records the path of each file
 * it creates. That record decides whether Write may replace a file and what the destructor
 * deletes. Create and Write both open exclusively and share one routine for writing and closing.
 */
#include "project/TempImageFolder.h"

#include "platform/os/SystemCall.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

TempImageFolder::~TempImageFolder()
{
    // The files go first, since rmdir removes only an empty folder.
    for (const std::string& path : m_created) {
        ::unlink(path.c_str()); // a file removed by someone else is no error
    }
    if (!m_folder.empty()) {
        ::rmdir(m_folder.c_str());
    }
}

std::string TempImageFolder::FileName(uint32_t number, uint32_t buildNumber)
{
    return "~$VrnImage" + std::to_string(number) + "_Build(" + std::to_string(buildNumber) + ").TMP";
}

const std::string& TempImageFolder::Folder() const
{
    if (m_folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. The pattern is a writable string because mkdtemp puts
        // the final name in place of the X characters.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vrn-images-XXXXXX";
        // mkdtemp makes a new folder of mode 0700 with a name nobody could have taken before.
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_folder = pattern;
        }
    }
    // Still empty after a failure, so the next call tries again.
    return m_folder;
}

std::string TempImageFolder::Path(uint32_t number, uint32_t buildNumber) const
{
    const std::string& folder = Folder();
    return folder.empty() ? std::string() : folder + "/" + FileName(number, buildNumber);
}

bool TempImageFolder::Create(uint32_t number, uint32_t buildNumber, const std::vector<uint8_t>& bytes)
{
    const std::string path = Path(number, buildNumber);
    if (path.empty()) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // Recorded before the bytes are written, so a file left incomplete by a failed write is still
    // deleted at the end and can be replaced by Write.
    m_created.insert(path);
    return WriteAndClose(fd, bytes);
}

bool TempImageFolder::WriteAndClose(int fd, const std::vector<uint8_t>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from the count reached so
        // far.
        const auto n = Os::SystemCall([&] { return ::write(fd, bytes.data() + written, bytes.size() - written); });
        if (!n || n.value == 0) {
            break;
        }
        written += static_cast<std::size_t>(n.value);
    }
    const bool closed = ::close(fd) == 0;
    return closed && written == bytes.size();
}

bool TempImageFolder::Write(uint32_t number, uint32_t buildNumber, const std::vector<uint8_t>& bytes)
{
    const std::string path = Path(number, buildNumber);
    if (path.empty()) {
        return false;
    }
    if (m_created.count(path) == 0) {
        return Create(number, buildNumber, bytes);
    }
    // The new picture goes beside the old one and replaces it whole, in the private folder.
    const std::string fresh = path + ".new";
    ::unlink(fresh.c_str());
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // rename within one folder swaps the file in one step; when writing or renaming fails, the old
    // picture stays in place.
    if (!WriteAndClose(fd, bytes) || ::rename(fresh.c_str(), path.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}
