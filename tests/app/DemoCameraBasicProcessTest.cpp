// The demo's camera configured for Basic, through the running runtime: a camera that offers only
// Basic (the test camera with "--demo-basic") is answered with the project's user and password,
// and its picture shows on the "Camera" screen.

#include "tests/app/DemoInWindow.h"
#include "tests/media/TestCamera.h"

#include <gtest/gtest.h>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace DemoCameraBasicProcess {

// The demo's camera address names this port.
constexpr int DemoCameraPort = 18554;
constexpr int CameraButtonX = 640, CameraButtonY = 445;
constexpr int PictureX = 200, PictureY = 185;

class DemoCameraBasicTest : public TestSupport::DemoInWindow {};

TEST_F(DemoCameraBasicTest, ACameraOfferingOnlyBasicShowsItsPicture)
{
    const std::filesystem::path frame = dir / "red.jpg";
    ASSERT_TRUE(TestSupport::RunAndRead({"convert", "-size", "64x48", "xc:red", frame.string()}));
    TestSupport::TestCamera camera(dir / "requests.log", {}, {},
                                   {"--port", std::to_string(DemoCameraPort), "--demo-basic", "--demo-frames",
                                    frame.string()});
    if (camera.Port() != DemoCameraPort) {
        GTEST_SKIP() << "the demo's camera port " << DemoCameraPort << " is taken";
    }
    ASSERT_TRUE(StartRuntime());
    const auto pictureShown = [&] {
        shot = display.Shoot();
        const Rgb c = shot.At(PictureX, PictureY);
        return c.r > 200 && c.g < 60 && c.b < 60;
    };
    for (int attempt = 0; attempt < 3 && !pictureShown(); ++attempt) {
        display.Click(CameraButtonX, CameraButtonY);
        TestSupport::WaitFor(pictureShown, std::chrono::seconds(15));
    }
    EXPECT_TRUE(pictureShown()) << vrn->Stderr();
    const std::vector<std::string> requests = camera.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos) << requests[0];
    // "u:p", the user and password the demo gives its camera.
    EXPECT_NE(requests[1].find("\"Authorization\": \"Basic dTpw\""), std::string::npos) << requests[1];
    StopRuntime();
}

} // namespace DemoCameraBasicProcess
