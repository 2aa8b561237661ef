#include "shell/SingleInstanceGuard.h"

#include "platform/os/Process.h"
#include "utility/Exceptions.h"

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

bool SingleInstanceGuard::AskHolderToClose()
{
    const std::optional<uint32_t> holder = Os::NamedMutexHolder(kMutexName);
    return holder && *holder != Os::GetCurrentProcessId() && Os::RequestProcessClose(*holder);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

} // namespace KTN::Core
