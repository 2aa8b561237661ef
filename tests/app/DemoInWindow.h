#pragma once
// The demo project in the runtime's X11 window on a private virtual display: what every process
// test of the demo's screens starts from. Each test runs on its own copy of the demo project
// (without the data folder a run may have left), with its own device root, and the runtime is
// asked to close with SIGTERM at the end, which must end it with code 0.

#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class DemoInWindow : public testing::Test {
protected:
    // Overview's title bar, shown once the start screen is drawn.
    static constexpr Rgb TitleBar{40, 60, 110};

    void SetUp() override;
    void TearDown() override;

    // Starts the runtime on the copy ("x11" or "sdl" back-end, extra environment) and waits until
    // the start screen shows; false, with the runtime's error output in the test's log, if not.
    bool StartRuntime(const std::string& backEnd = "x11",
                      const std::vector<std::pair<std::string, std::string>>& environment = {});
    // Asks the runtime to close and expects the exit code 0.
    void StopRuntime();
    // Clicks until the pixel shows the colour: a click while a screen change holds input back is
    // dropped.
    bool ClickUntil(int clickX, int clickY, int x, int y, Rgb colour, ScreenShot& shot);

    XDisplay display{800, 480};
    TempDir dir;
    std::filesystem::path project;
    std::unique_ptr<VrnProcess> vrn;
    ScreenShot shot;
};

} // namespace TestSupport
