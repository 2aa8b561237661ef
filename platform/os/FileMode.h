#pragma once
// Setting the mode of an open file. A medium that keeps no modes cannot set one: a FAT driver in
// user space answers ENOSYS, the kernel's answers EPERM, a share may answer EOPNOTSUPP. A writer
// that copies a mode onto its new file writes the file all the same; it gets the mode the medium
// gives every file there. Tests stand in for such a driver through the setter.

#include <functional>
#include <sys/types.h>

namespace Os {

// 0, or the errno of the failed call.
int SetFileMode(int fd, mode_t mode);

using FileModeSetter = std::function<int(int fd, mode_t mode)>;
// Replaces how modes are set (an empty function: the system's fchmod) and returns the setter
// replaced.
FileModeSetter ReplaceFileModeSetter(FileModeSetter setter);

} // namespace Os
