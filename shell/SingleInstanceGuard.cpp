#include "shell/SingleInstanceGuard.h"

#include "platform/os/Process.h"
#include "utility/Exceptions.h"
#include "utility/Logging.h"

#include <cstring>

namespace KTN::Core {

SingleInstanceGuard::SingleInstanceGuard()
{
    auto mutex = std::make_unique<Os::NamedMutex>(kMutexName);
    if (!mutex->IsValid()) {
        return;
    }
    if (!mutex->TryAcquire()) {
        throw ShutDownError("VRN already running");
    }
    // Without the holder's id in the file "-quit" finds no runtime; this one runs on regardless.
    mutex->RecordHolder();
    m_mutex = std::move(mutex);
}

void SingleInstanceGuard::HoldDataFolder(const std::filesystem::path& folder)
{
    std::unique_ptr<Os::NamedMutex> mutex = Os::NamedMutex::OnFile(folder / kDataFolderLockName);
    if (!mutex->IsValid()) {
        if (IsLogLineEnabled(lq::Logger::Log::Warning, "Setup")) {
            LogLine(lq::Logger::Log::Warning, "Setup")
                << "No lock file in the data folder " << folder.string() << " (" << std::strerror(mutex->OpenErrno())
                << "): another runtime on this project would not be stopped\n";
        }
        return;
    }
    if (!mutex->TryAcquire()) {
        throw ShutDownError("VRN already running");
    }
    m_dataFolderMutex = std::move(mutex);
}

bool SingleInstanceGuard::AskHolderToClose()
{
    const std::optional<uint32_t> holder = Os::NamedMutexHolder(kMutexName);
    return holder && *holder != Os::GetCurrentProcessId() && Os::RequestProcessClose(*holder);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

} // namespace KTN::Core
