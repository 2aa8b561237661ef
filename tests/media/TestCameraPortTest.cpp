// The test camera the demo starts on a fixed port: when another program holds that port, the
// camera says so in one line and ends, rather than spilling a traceback into the runtime's output.

#include "tests/fixtures/CommandOutput.h"
#include "tests/media/TestCamera.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(TestCameraPort, ATakenPortIsSaidInOneLine)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    // Standard error, then the exit status on a line of its own.
    const std::string out = TestSupport::CommandOutput("/usr/bin/python3 '" + TestSupport::CameraScript() +
                                                       "' --port " + port + " 2>&1 >/dev/null; echo \"status $?\"");
    ::close(holder);
    EXPECT_EQ(out, "Test camera: port " + port + " is busy; the Camera screen will show no picture.\nstatus 1\n");
}

} // namespace
