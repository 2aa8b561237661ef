/*
 * Refuses an empty thread handle before the priority call reaches the operating system.
 */
#include "utility/ThreadPriority.h"

#include "platform/os/Thread.h"

namespace KTN::Utility {

bool SetThreadPriorityChecked(const KernelHandle& thread, int priority) {
    if (thread.IsNull()) {
        return false;
    }
    return Os::SetThreadPriority(thread.Get(), priority);
}

} // namespace KTN::Utility
