// The demo's camera while its start is under way, through the running runtime: a camera that
// takes the connection and never answers keeps the start busy, and the project's busy picture
// (the pale square with three dots) shows in the middle of the camera's area.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace DemoCameraBusyProcess {

// The demo's camera address names this port.
constexpr uint16_t DemoCameraPort = 18554;
constexpr int CameraButtonX = 640, CameraButtonY = 445;
// The camera's area is (50, 70)-(350, 295); the 32-pixel sign lies around its middle.
constexpr int SignX = 190, SignY = 175;
constexpr Rgb SignGround{235, 235, 235};

// Listens on the demo's camera port and never answers: the connection is taken by the system's
// backlog, the request waits for its headers.
class SilentCamera {
public:
    SilentCamera()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(DemoCameraPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listening = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      listen(m_fd, 8) == 0;
    }
    ~SilentCamera()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    SilentCamera(const SilentCamera&) = delete;
    SilentCamera& operator=(const SilentCamera&) = delete;
    bool Listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

class DemoCameraBusyTest : public TestSupport::DemoInWindow {};

TEST_F(DemoCameraBusyTest, TheBusyPictureShowsWhileTheStartWaitsForTheCamera)
{
    SilentCamera camera;
    if (!camera.Listening()) {
        GTEST_SKIP() << "the demo's camera port " << DemoCameraPort << " is taken";
    }
    // The start gives up on a camera that sends nothing for the project's time-out (the demo's 10
    // s): the copy's time-out is far longer than the steps to the sign take on a loaded machine.
    const std::filesystem::path ini = project / "appl" / "vrn.ini";
    std::string settings = TestSupport::ReadFile(ini);
    const std::string timeout = "WebcamTimeout=10";
    const std::size_t at = settings.find(timeout);
    ASSERT_NE(at, std::string::npos) << settings;
    settings.replace(at, timeout.size(), "WebcamTimeout=120");
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << settings;
    ASSERT_TRUE(StartRuntime());
    EXPECT_TRUE(ClickUntil(CameraButtonX, CameraButtonY, SignX, SignY, SignGround, shot)) << vrn->Stderr();
    StopRuntime();
}

} // namespace DemoCameraBusyProcess
