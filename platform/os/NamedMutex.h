#pragma once
// A mutex shared between processes: an exclusive flock on a lock file in the user's runtime
// folder. The lock belongs to the open file, so it ends with the process whatever way the
// process ends, and a lock file left behind by a dead process does not count as held.

#include "platform/os/Mutex.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Os {

class NamedMutex final : public MutexObject {
public:
    // Opens (creates) the lock file; throws nothing. Check IsValid.
    explicit NamedMutex(const std::string& name);
    // The same kind of lock on a file of a folder that is not the runtime folder and may be
    // shared with other users (a project's data folder): the folder is left as it is, the file
    // is made owner-only and must be a plain file, never a link. Check IsValid.
    static std::unique_ptr<NamedMutex> OnFile(const std::filesystem::path& file);
    ~NamedMutex() override;

    bool IsValid() const { return m_fd >= 0; }
    int OpenErrno() const { return m_openErrno; }

    // Takes the lock only when it is free now; false when another holder has it.
    bool TryAcquire();
    // While the lock is held: writes this process's id into the lock file, so that another
    // process can find the holder (NamedMutexHolder). False when not held or not written.
    bool RecordHolder();

    uint32_t Wait(uint32_t timeoutMs) override;
    bool ReleaseOwnership() override;

private:
    struct OnFileTag {};
    NamedMutex(OnFileTag, const std::filesystem::path& file);
    void OpenLockFile(const std::filesystem::path& file);
    bool TryFileLock();

    int m_fd = -1;
    int m_openErrno = 0;
    std::mutex m_mutex; // orders this process's threads before the file lock
    std::condition_variable m_cv;
    uint32_t m_owner = 0;
    uint32_t m_depth = 0;
};

// The folder of the lock files: $XDG_RUNTIME_DIR/vrn-locks, else /tmp/vrn-<uid>-locks.
std::filesystem::path NamedObjectFolder();
// Tests point it into a temporary folder; an empty path restores the default.
void SetNamedObjectFolder(const std::filesystem::path& folder);
// The lock file of a mutex name; characters that cannot stand in a file name become '_'.
std::filesystem::path NamedMutexLockFile(const std::string& name);
// The process holding the named mutex of this lock folder: the id its lock file carries, only
// when the kernel's lock table shows that very process holding the file's lock. None when the
// mutex is free, its file names no holder, or the holder cannot be confirmed.
std::optional<uint32_t> NamedMutexHolder(const std::string& name);

} // namespace Os
