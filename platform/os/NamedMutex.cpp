#include "platform/os/NamedMutex.h"

#include "platform/os/LastError.h"
#include "platform/os/Process.h"
#include "platform/os/SystemCall.h"
#include "platform/os/Thread.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace Os {

namespace {

// Named mutexes may be static objects, built before this file's own statics would be.
struct FolderSetting {
    std::mutex lock;
    std::filesystem::path override;
};

FolderSetting& TheFolderSetting() {
    static FolderSetting setting;
    return setting;
}

std::filesystem::path DefaultFolder() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && runtimeDir[0] == '/') {
        return std::filesystem::path(runtimeDir) / "vrn-locks";
    }
    return std::filesystem::path("/tmp") / ("vrn-" + std::to_string(::getuid()) + "-locks");
}

bool IsPlainNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '{' || c == '}';
}

// A real folder of this user that nobody else may write to (made so when it is ours).
bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        errno = S_ISDIR(info.st_mode) ? EACCES : ENOTDIR;
        return false;
    }
    if ((info.st_mode & 022) != 0 && ::chmod(folder.c_str(), info.st_mode & 0700) != 0) {
        return false;
    }
    errno = 0;
    return true;
}

// The first line of the lock file as a process id; none when it is not one.
std::optional<uint32_t> RecordedHolder(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line) || line.empty() || line.size() > 10 ||
        line.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long pid = std::stoul(line);
    return pid == 0 || pid > UINT32_MAX ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(pid));
}

// Whether /proc/locks shows `pid` holding an exclusive flock on the file of this device and
// inode (written there as "MAJ:MIN:INODE", the device numbers in hex).
bool HoldsFlock(uint32_t pid, const struct stat& file) {
    std::ostringstream place;
    place << std::hex << std::setfill('0') << std::setw(2) << major(file.st_dev) << ':' << std::setw(2)
          << minor(file.st_dev) << ':' << std::dec << file.st_ino;
    std::ifstream table("/proc/locks");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, holder, where;
        // A waiter's line has "->" after the number: it holds nothing.
        if (fields >> number >> kind >> advisory >> mode >> holder >> where && kind == "FLOCK" && mode == "WRITE" &&
            holder == std::to_string(pid) && where == place.str()) {
            return true;
        }
    }
    return false;
}

// How often a bounded wait looks at a lock held by another process (flock has no time-out).
constexpr auto PollInterval = std::chrono::milliseconds(2);

} // namespace

std::filesystem::path NamedObjectFolder() {
    FolderSetting& setting = TheFolderSetting();
    std::lock_guard<std::mutex> lock(setting.lock);
    return setting.override.empty() ? DefaultFolder() : setting.override;
}

void SetNamedObjectFolder(const std::filesystem::path& folder) {
    FolderSetting& setting = TheFolderSetting();
    std::lock_guard<std::mutex> lock(setting.lock);
    setting.override = folder;
}

std::filesystem::path NamedMutexLockFile(const std::string& name) {
    std::string fileName = "mutex-";
    for (char c : name) {
        fileName += IsPlainNameChar(c) ? c : '_';
    }
    if (name.empty() || name == "." || name == "..") {
        fileName += "_";
    }
    return NamedObjectFolder() / (fileName + ".lock");
}

std::optional<uint32_t> NamedMutexHolder(const std::string& name) {
    const std::filesystem::path file = NamedMutexLockFile(name);
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        return std::nullopt;
    }
    const std::optional<uint32_t> pid = RecordedHolder(file);
    if (!pid || !HoldsFlock(*pid, info)) {
        return std::nullopt;
    }
    return pid;
}

NamedMutex::NamedMutex(const std::string& name) {
    const std::filesystem::path file = NamedMutexLockFile(name);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (!IsPrivateFolder(file.parent_path())) {
        // The default folder may lie in /tmp: one that another user made or can write to is
        // not used.
        m_openErrno = errno != 0 ? errno : EACCES;
        return;
    }
    OpenLockFile(file);
}

NamedMutex::NamedMutex(OnFileTag, const std::filesystem::path& file) {
    OpenLockFile(file);
}

std::unique_ptr<NamedMutex> NamedMutex::OnFile(const std::filesystem::path& file) {
    return std::unique_ptr<NamedMutex>(new NamedMutex(OnFileTag{}, file));
}

void NamedMutex::OpenLockFile(const std::filesystem::path& file) {
    // Not blocking: a FIFO put in the file's place must not hold the start up. A file made here is
    // owner-only from the start; one found here keeps its mode (a file another made is not ours to
    // change), but it must be a plain file with no other name, so that the lock cannot be moved
    // onto a file elsewhere.
    // The file is opened by its one name beneath its folder's descriptor, so nothing but the folder
    // itself is resolved as a path.
    const auto folder = SystemCall([&] { return ::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    if (!folder) {
        m_openErrno = folder.error;
        return;
    }
    const std::string name = file.filename().string();
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    auto opened = SystemCall([&] { return ::openat(folder.value, name.c_str(), kFlags | O_CREAT | O_EXCL, 0600); }, {EEXIST});
    if (!opened && opened.error == EEXIST) {
        opened = SystemCall([&] { return ::openat(folder.value, name.c_str(), kFlags); });
    }
    ::close(folder.value);
    if (!opened) {
        m_openErrno = opened.error;
        return;
    }
    struct stat info {};
    if (::fstat(opened.value, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        m_openErrno = S_ISREG(info.st_mode) ? EMLINK : EINVAL;
        ::close(opened.value);
        return;
    }
    m_fd = opened.value;
}

NamedMutex::~NamedMutex() {
    // Closing the file ends the lock, as the end of the process does.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool NamedMutex::TryFileLock() {
    // Held by another process is an answer, not a failure.
    return static_cast<bool>(SystemCall([this] { return ::flock(m_fd, LOCK_EX | LOCK_NB); }, {EWOULDBLOCK}));
}

bool NamedMutex::RecordHolder() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0 || m_depth == 0) {
        return false;
    }
    // One write of the whole line, then what a longer line of an earlier holder left cut off: a
    // reader finds the old line or the new one, and checks it against the lock table anyway.
    const std::string text = std::to_string(GetCurrentProcessId()) + "\n";
    const auto written = SystemCall([&] { return ::pwrite(m_fd, text.data(), text.size(), 0); });
    if (!written || static_cast<size_t>(written.value) != text.size()) {
        return false;
    }
    return static_cast<bool>(SystemCall([&] { return ::ftruncate(m_fd, static_cast<off_t>(text.size())); }));
}

bool NamedMutex::TryAcquire() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t self = GetCurrentThreadId();
    if (m_owner == self && m_depth > 0) {
        ++m_depth;
        return true;
    }
    if (m_owner != 0 || !TryFileLock()) {
        return false;
    }
    m_owner = self;
    m_depth = 1;
    return true;
}

uint32_t NamedMutex::Wait(uint32_t timeoutMs) {
    const uint32_t self = GetCurrentThreadId();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_owner == self && m_depth > 0) {
        ++m_depth;
        return WaitObject0;
    }
    // First among this process's threads (m_owner with depth 0 is a thread trying the file).
    const auto isFree = [this] { return m_owner == 0; };
    if (timeoutMs == Infinite) {
        m_cv.wait(lock, isFree);
    } else if (!m_cv.wait_until(lock, deadline, isFree)) {
        return WaitTimeout;
    }
    m_owner = self;
    m_depth = 0;
    lock.unlock();

    bool acquired = TryFileLock();
    if (!acquired && timeoutMs == Infinite) {
        acquired = static_cast<bool>(SystemCall([this] { return ::flock(m_fd, LOCK_EX); }));
    }
    while (!acquired && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(PollInterval);
        acquired = TryFileLock();
    }

    lock.lock();
    if (!acquired) {
        m_owner = 0;
        m_cv.notify_one();
        return timeoutMs == Infinite ? WaitFailed : WaitTimeout;
    }
    m_depth = 1;
    return WaitObject0;
}

bool NamedMutex::ReleaseOwnership() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_owner != GetCurrentThreadId() || m_depth == 0) {
        SetLastError(Error::NotOwner);
        return false;
    }
    if (--m_depth == 0) {
        ::flock(m_fd, LOCK_UN);
        m_owner = 0;
        m_cv.notify_one();
    }
    return true;
}

} // namespace Os
