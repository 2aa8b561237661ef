#include "shell/SingleInstanceGuard.h"

#include "platform/os/Process.h"
#include "utility/Exceptions.h"
#include "utility/RuntimeOwnFiles.h"

#include <cerrno>
#include <cstring>
#include <string>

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

namespace {

// Why the lock file cannot be used, in the operator's words.
std::string LockFileFault(int code)
{
    switch (code) {
    case ELOOP: return "it is a link";
    case EISDIR: return "it is a folder";
    case EMLINK: return "it has more than one name";
    case EINVAL: return "it is not a plain file";
    default: return std::strerror(code);
    }
}

} // namespace

void SingleInstanceGuard::HoldDataFolder(const std::filesystem::path& folder)
{
    // A project's data folder is made on its first start; the lock is its first file.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path file = folder / kDataFolderLockName;
    std::unique_ptr<Os::NamedMutex> mutex = Os::NamedMutex::OnFile(file);
    if (!mutex->IsValid()) {
        // Without the lock a second runtime could run on the project beside this one: the start
        // stops instead.
        // The file as the operator finds it: an absolute name, its "." and ".." parts taken as text.
        std::error_code noPlace;
        const std::filesystem::path named = std::filesystem::absolute(file, noPlace).lexically_normal();
        throw ShutDownError("The project lock file '" + (noPlace ? file : named).string() + "' cannot be used: " +
                            LockFileFault(mutex->OpenErrno()));
    }
    if (!mutex->TryAcquire()) {
        throw ShutDownError("VRN already running");
    }
    KTN::Utility::KeepAsRuntimeFile(file);
    m_dataFolderMutex = std::move(mutex);
}

bool SingleInstanceGuard::AskHolderToClose()
{
    const std::optional<uint32_t> holder = Os::NamedMutexHolder(kMutexName);
    return holder && *holder != Os::GetCurrentProcessId() && Os::RequestProcessClose(*holder);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

} // namespace KTN::Core
