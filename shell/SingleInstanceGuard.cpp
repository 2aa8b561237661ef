#include "shell/SingleInstanceGuard.h"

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
    m_mutex = std::move(mutex);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

} // namespace KTN::Core
