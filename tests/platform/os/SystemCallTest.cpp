/*
 * Checks the wrapper that repeats a system call interrupted by a signal and returns its value
 * together with the errno cause. Scripted failures drive it through repeats, real failures and
 * answers the caller expects, and a read on a closed pipe confirms the result with the real
 * system.
 */
#include "platform/os/LastError.h"
#include "platform/os/SystemCall.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>
#include <unistd.h>

namespace {

// A call that fails with the given errno values in turn, then answers 5.
struct ScriptedCall {
    std::vector<int> failures;
    // Both the index of the next failure and the number of calls made, from which the test sees
    // how often the wrapper repeated.
    int calls = 0;

    long operator()()
    {
        if (static_cast<size_t>(calls) < failures.size()) {
            errno = failures[static_cast<size_t>(calls++)];
            return -1;
        }
        ++calls;
        return 5;
    }
};

TEST(SystemCallTest, InterruptionsAreRepeatedAndFailuresKeepTheirCause)
{
    struct Case {
        std::vector<int> failures;
        bool wouldBlockIsAnAnswer;
        long value;
        int error;
        int calls;
        uint32_t lastError;
    };
    // Stored before each case; finding it afterwards shows that the wrapper did not write the last
    // error.
    constexpr uint32_t Untouched = 4242;
    const Case cases[] = {
        {{}, false, 5, 0, 1, Untouched},
        {{EINTR, EINTR}, false, 5, 0, 3, Untouched},
        {{EINTR, ENOENT}, false, -1, ENOENT, 2, Os::Error::FileNotFound},
        {{ENOSPC}, false, -1, ENOSPC, 1, Os::Error::DiskFull},
        // A failure that left no errno still carries a cause.
        {{0}, false, -1, EIO, 1, Os::LastErrorFromErrno(EIO)},
        // An expected answer comes back without touching the last error.
        {{EWOULDBLOCK}, true, -1, EWOULDBLOCK, 1, Untouched},
    };
    // With EINTR then ENOENT, the first call is repeated and the second ends the loop, so 2 calls
    // are counted and the last error is FileNotFound.
    for (const Case& c : cases) {
        Os::SetLastError(Untouched);
        ScriptedCall call{c.failures};
        const auto result = c.wouldBlockIsAnAnswer ? Os::SystemCall(call, {EWOULDBLOCK}) : Os::SystemCall(call);
        EXPECT_EQ(result.value, c.value);
        EXPECT_EQ(result.error, c.error);
        // An expected EWOULDBLOCK still converts to false, because its error is set; it just
        // leaves the last error alone.
        EXPECT_EQ(static_cast<bool>(result), c.error == 0);
        EXPECT_EQ(call.calls, c.calls);
        EXPECT_EQ(Os::GetLastError(), c.lastError);
    }
}

TEST(SystemCallTest, ARealCallOnAClosedDescriptor)
{
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    char byte = 0;
    // The closed number is still in the array, so the kernel itself refuses the read with EBADF.
    const auto read = Os::SystemCall([&] { return ::read(pipeEnds[0], &byte, 1); });
    EXPECT_FALSE(read);
    EXPECT_EQ(read.error, EBADF);
    EXPECT_EQ(Os::GetLastError(), Os::Error::InvalidHandle);
}

} // namespace
