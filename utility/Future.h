#pragma once
// Completion record shared by a waiting thread and the one that completes the work: a thread
// start hand-shake, or a command run on the GUI thread that a worker waits for.

#include "platform/os/CriticalSection.h"
#include "platform/os/KernelObject.h"

#include <memory>

namespace KTN::Utility::detail {

template <typename T> class FutureImpl;

template <> class FutureImpl<bool> {
public:
    // Throws KTN::Utility::SystemError(0) when the semaphore cannot be created.
    FutureImpl();
    ~FutureImpl();
    FutureImpl(const FutureImpl&) = delete;
    FutureImpl& operator=(const FutureImpl&) = delete;

    // Stores the value and wakes the waiter (one release, under the section).
    void Set(bool value);
    // Waits without a time-out for Set and returns the stored value.
    bool Wait();
    // As Wait, bounded; false when the time ran out (the value is then not read).
    bool WaitFor(uint32_t timeoutMs, bool& value);

    bool Value();

private:
    Os::CriticalSection m_section;
    Os::ObjectHandle m_semaphore;
    bool m_value = false;
};

} // namespace KTN::Utility::detail

namespace KTN::Utility {
using FutureBool = std::shared_ptr<detail::FutureImpl<bool>>;
FutureBool MakeFutureBool();
} // namespace KTN::Utility
