/*
 * Changes an open file's mode through a process-wide replaceable setter, or fchmod while none is
 * set.
 */
#include "platform/os/FileMode.h"

#include "platform/os/SystemCall.h"

#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace Os {

namespace {

struct SetterHolder {
    std::mutex lock;
    FileModeSetter setter;
};

SetterHolder& TheSetter()
{
    static SetterHolder holder;
    return holder;
}

} // namespace

int SetFileMode(int fd, mode_t mode)
{
    // The setter is copied under the lock and called after the lock is dropped, so a setter that
    // calls ReplaceFileModeSetter itself does not deadlock.
    FileModeSetter setter;
    {
        SetterHolder& holder = TheSetter();
        std::lock_guard<std::mutex> guard(holder.lock);
        setter = holder.setter;
    }
    if (setter) {
        return setter(fd, mode);
    }
    return SystemCall([&] { return ::fchmod(fd, mode); }).error;
}

FileModeSetter ReplaceFileModeSetter(FileModeSetter setter)
{
    SetterHolder& holder = TheSetter();
    std::lock_guard<std::mutex> guard(holder.lock);
    return std::exchange(holder.setter, std::move(setter));
}

} // namespace Os
