#pragma once
// Setting a thread's priority through the handle that holds it.

#include "utility/Handle.h"

namespace KTN::Utility {

// False when the holder holds no thread; otherwise the system's answer (priority 0-7).
bool SetThreadPriorityChecked(const KernelHandle& thread, int priority);

} // namespace KTN::Utility
