#pragma once
// The demo project in the runtime's X11 window on a private virtual display: what every process
// test of the demo's screens starts from. Each test runs on its own copy of the demo project
// (without the data folder a run may have left), with its own device root, and the runtime is
// asked to close with SIGTERM at the end, which must end it with code 0.

#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// The lines of the user action log's files in the folder (UTF-16LE with a byte-order mark), as
// UTF-8, file after file; and all of them as one text, a line each.
std::vector<std::string> UserLogLines(const std::filesystem::path& folder);
std::string UserLogText(const std::filesystem::path& folder);

class DemoInWindow : public testing::Test {
protected:
    // Overview's title bar, shown once the start screen is drawn, at a point clear of its caption
    // and its clock.
    static constexpr Rgb TitleBar{40, 60, 110};
    static constexpr int TitleX = 300, TitleY = 30;

    // The demo project the build generated.
    static std::filesystem::path BuiltDemo();

    void SetUp() override;
    void TearDown() override;

    // Starts the runtime on the copy ("x11" or "sdl" back-end, extra environment) and waits until
    // the start screen shows; false, with the runtime's error output in the test's log, if not.
    bool StartRuntime(const std::string& backEnd = "x11",
                      const std::vector<std::pair<std::string, std::string>>& environment = {});
    // Asks the runtime to close and expects the exit code 0.
    void StopRuntime();
    // How long the answer to a touch may take on a loaded machine before the touch is repeated: a
    // touch repeated too soon toggles a switch back.
    static constexpr std::chrono::seconds TouchAnswer{45};
    // Clicks until the pixel shows the colour: a click while a screen change holds input back is
    // dropped.
    bool ClickUntil(int clickX, int clickY, int x, int y, Rgb colour, ScreenShot& shot);
    // The first PDF the runtime printed into the copy's "data/print", within 30 s; empty if none.
    std::filesystem::path WaitForPrintedDocument() const;
    // Touches the print key until a document comes (a touch while a screen change holds input
    // back is dropped): the first PDF, as WaitForPrintedDocument gives it; empty if none came.
    std::filesystem::path ClickUntilPrinted(int clickX, int clickY) const;
    // Sets the message band's display time in the copy's project file, before the start: a test
    // that looks at a band while it stands gives it far longer than its steps take on a loaded
    // machine, instead of racing the demo's few seconds.
    void SetMessageBandSeconds(std::uint16_t seconds) const;

    XDisplay display{800, 480};
    TempDir dir;
    std::filesystem::path project;
    std::unique_ptr<VrnProcess> vrn;
    ScreenShot shot;
};

} // namespace TestSupport
