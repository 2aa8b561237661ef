/*
 * Checks that the last error is kept per thread and that errno values translate to the numeric
 * codes callers compare against.
 */
#include "platform/os/LastError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(LastError, BelongsToTheCallingThread) {
    Os::SetLastError(183);
    // Starts as 1, so the 0 expected below must really have been read in the new thread.
    uint32_t seenByOther = 1;
    std::thread other([&seenByOther] {
        seenByOther = Os::GetLastError();
        Os::SetLastError(5);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u);
    // The 5 set by the other thread did not replace the 183 stored here.
    EXPECT_EQ(Os::GetLastError(), 183u);
}

TEST(LastError, ErrnoValuesBecomeTheCodesCallersTest) {
    struct Case {
        int errnoValue;
        uint32_t code;
    };
    const Case cases[] = {
        {0, 0},       {ENOENT, 2},  {ENOTDIR, 3},     {EACCES, 5},  {EPERM, 5},   {EBADF, 6},
        {EEXIST, 80}, {EINVAL, 87}, {ENOSPC, 112},    {EAGAIN, 10035}, {EISCONN, 10056},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Os::LastErrorFromErrno(c.errnoValue), c.code) << c.errnoValue;
    }
    // Without a counterpart the value stays recognisable and cannot be taken for a code above.
    EXPECT_EQ(Os::LastErrorFromErrno(EXDEV), 0x20000000u | EXDEV);
    EXPECT_EQ(Os::SetLastErrorFromErrno(ENOENT), 2u);
    EXPECT_EQ(Os::GetLastError(), 2u);
}

} // namespace
