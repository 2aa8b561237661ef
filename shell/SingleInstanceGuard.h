#pragma once
// Only one runtime may run at a time. The guard holds a named mutex from start-up to shut-down;
// a second runtime finds it taken and stops with "VRN already running". The mutex lives in the
// user's runtime folder, so "one runtime" means one per runtime folder; its lock file names the
// holding process, which is the one "-quit" asks to close. The rule holds per project as well:
// once the project's data folder is known, the guard also holds a lock file there, so that a
// runtime of another runtime folder (another user, another XDG_RUNTIME_DIR) stops in the same way
// before it writes into files another runtime keeps.

#include "platform/os/NamedMutex.h"

#include <filesystem>
#include <memory>

namespace KTN::Core {

class SingleInstanceGuard {
public:
    static constexpr const char* kMutexName = "F65E7D1A-5008-4546-8BB0-548D61519457";

    // Throws ShutDownError("VRN already running") when another runtime holds the mutex. When
    // the mutex cannot be made at all, the runtime goes on without the guard.
    SingleInstanceGuard();
    virtual ~SingleInstanceGuard();

    bool IsHeld() const { return m_mutex != nullptr; }

    static constexpr const char* kDataFolderLockName = ".vrn.lock";
    // Holds the lock of the project's data folder (a folder on this machine) until the guard
    // goes. Throws ShutDownError("VRN already running") when another runtime holds it, and a
    // ShutDownError naming the file when the lock cannot be taken there (a link, a FIFO, a
    // folder, a file with a second name or one it cannot open): the start never goes on unlocked.
    void HoldDataFolder(const std::filesystem::path& folder);
    bool HoldsDataFolder() const { return m_dataFolderMutex != nullptr; }

    // Asks the runtime that holds the mutex of this runtime folder to close (the close request of
    // its process). False when no runtime holds it, or its holder cannot be confirmed: then no
    // process is asked.
    static bool AskHolderToClose();

private:
    std::unique_ptr<Os::NamedMutex> m_mutex;
    std::unique_ptr<Os::NamedMutex> m_dataFolderMutex;
};

} // namespace KTN::Core
