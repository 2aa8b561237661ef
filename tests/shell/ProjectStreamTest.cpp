// The project file read whole at its opening, on a medium whose size says 4 bytes more than the
// file holds: a read that returns nothing is the end, and the file is what was read before it.

#include "platform/os/DeviceConfig.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/lyingsize/LyingSize.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

TEST(ProjectStreamTest, AFileWhoseSizeSaysMoreIsTheBytesItGives)
{
    TestSupport::TempDir dir;
    // Paths land where they name, not below a device root.
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
    const std::string path = (dir / "Line1.vpj").string();
    std::ofstream(path, std::ios::binary) << "0123456789";
    const TestSupport::LyingSize lie("Line1.vpj");
    for (const bool byHandle : {false, true}) {
        SCOPED_TRACE(byHandle ? "an opened file" : "a path");
        ProjectStream stream;
        const bool opened =
            byHandle ? stream.Open(KTN::Utility::FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC),
                                                            [](int fd) { ::close(fd); }),
                                   path)
                     : stream.Open(path);
        ASSERT_TRUE(opened);
        EXPECT_EQ(stream.Size(), 10u);
        char last[4] = {};
        EXPECT_TRUE(stream.ReadAt(last, 4, 6));
        EXPECT_EQ(std::string(last, 4), "6789");
        EXPECT_FALSE(stream.ReadAt(last, 1, 10)) << "nothing is read behind the end";
    }
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
}

} // namespace
