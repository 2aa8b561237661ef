#include "tests/app/DemoInWindow.h"

#include <chrono>
#include <csignal>

namespace TestSupport {

void DemoInWindow::SetUp()
{
    if (!XDisplay::ToolsPresent()) {
        GTEST_SKIP() << "Xvfb, import or xdotool is not installed";
    }
    ASSERT_TRUE(display.Started());
    const std::filesystem::path demo = std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
    project = dir / "demo";
    std::filesystem::copy(demo, project, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(project / "data");
}

void DemoInWindow::TearDown()
{
    if (vrn && vrn->IsRunning()) {
        StopRuntime();
    }
}

bool DemoInWindow::StartRuntime(const std::string& backEnd,
                                const std::vector<std::pair<std::string, std::string>>& environment)
{
    vrn = std::make_unique<VrnProcess>(std::vector<std::string>{"-project", project.string()});
    vrn->SetDisplay(backEnd);
    vrn->SetEnvironment("DISPLAY", display.Name());
    vrn->SetEnvironment("VRN_DEVICE_ROOT", (dir / "device").string());
    for (const auto& [name, value] : environment) {
        vrn->SetEnvironment(name, value);
    }
    vrn->Start();
    if (!WaitForPixel(display, 600, 30, TitleBar, shot)) {
        ADD_FAILURE() << "the start screen did not show\n" << vrn->Stderr();
        return false;
    }
    return true;
}

void DemoInWindow::StopRuntime()
{
    vrn->Signal(SIGTERM);
    EXPECT_EQ(vrn->Wait(std::chrono::seconds(30)), 0) << vrn->Stderr();
}

bool DemoInWindow::ClickUntil(int clickX, int clickY, int x, int y, Rgb colour, ScreenShot& into)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        display.Click(clickX, clickY);
        if (WaitForPixel(display, x, y, colour, into, std::chrono::seconds(20))) {
            return true;
        }
    }
    return false;
}

} // namespace TestSupport
