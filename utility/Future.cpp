/*
 * Hands a bool from the completing thread to a waiting one through a semaphore that starts at 0.
 * As the semaphore keeps its count, a Set that comes before the wait is not lost.
 */
#include "utility/Future.h"

#include "platform/os/Semaphore.h"
#include "utility/EventSignal.h"
#include "utility/Exceptions.h"

namespace KTN::Utility::detail {

FutureImpl<bool>::FutureImpl() : m_semaphore(Os::CreateSemaphore(0, Os::MaxSemaphoreCount)) {
    if (m_semaphore == nullptr) {
        throw KTN::Utility::SystemError(0);
    }
}

FutureImpl<bool>::~FutureImpl() {
    // Wake anybody still waiting before the semaphore goes.
    Os::CloseSemaphore(m_semaphore);
}

void FutureImpl<bool>::Set(bool value) {
    ScopedLock lock(m_section);
    m_value = value;
    Os::ReleaseSemaphore(m_semaphore, 1);
}

bool FutureImpl<bool>::Wait() {
    ScopedLock lock(m_section);
    // Takes the lock along because Set needs the same section to store the value and release the
    // semaphore.
    EventSignal(m_semaphore).Wait(lock);
    return m_value;
}

bool FutureImpl<bool>::WaitFor(uint32_t timeoutMs, bool& value) {
    ScopedLock lock(m_section);
    // True means that the time ran out, hence the reversed answer.
    if (EventSignal(m_semaphore).WaitFor(lock, timeoutMs)) {
        return false;
    }
    value = m_value;
    return true;
}

// Does not wait: before the first Set it gives false.
bool FutureImpl<bool>::Value() {
    ScopedLock lock(m_section);
    return m_value;
}

} // namespace KTN::Utility::detail

namespace KTN::Utility {

FutureBool MakeFutureBool() {
    return std::make_shared<detail::FutureImpl<bool>>();
}

} // namespace KTN::Utility
