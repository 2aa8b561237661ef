#pragma once
// The one way the platform layer makes a POSIX call that reports failure as -1 with errno: an
// interrupted call (EINTR) is made again, and a failure sets the thread's last error from errno
// and keeps errno in the result, so that a caller can map it more precisely (a file call knows
// the path) or raise it with its cause.
//
// Right:  const auto read = Os::SystemCall([&] { return ::read(fd, buffer, size); });
//         if (!read) { return FailErrno(read.error, path); }
// Wrong:  do { got = ::read(fd, buffer, size); } while (got < 0 && errno == EINTR);
//
// Not for close(): Linux releases the descriptor even when close is interrupted, so repeating it
// could close a descriptor that another thread has opened meanwhile.

#include "platform/os/LastError.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace Os {

template <class Value>
struct SystemCallResult {
    Value value{};
    int error = 0; // errno of the failed call; 0 on success

    explicit operator bool() const noexcept { return error == 0; }
};

// Errors listed in `outcomes` are answers rather than failures (EWOULDBLOCK of a lock that is
// held, ECHILD of a child reaped elsewhere): they come back in the result and leave the last
// error alone.
template <class Call>
auto SystemCall(Call&& call, std::initializer_list<int> outcomes = {}) -> SystemCallResult<std::invoke_result_t<Call&>>
{
    using Value = std::invoke_result_t<Call&>;
    static_assert(std::is_integral_v<Value>, "a call that reports failure as -1");
    for (;;) {
        const Value value = call();
        if (value != static_cast<Value>(-1)) {
            return {value, 0};
        }
        if (errno != EINTR) {
            const int error = errno != 0 ? errno : EIO; // a failure always carries a cause
            if (std::find(outcomes.begin(), outcomes.end(), error) == outcomes.end()) {
                SetLastErrorFromErrno(error);
            }
            return {value, error};
        }
    }
}

} // namespace Os
