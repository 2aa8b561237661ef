#pragma once
// What the screen manager's suites share: the test project and a kit world on the fake clock
// with the screen manager under a root.

#include "objects/containers/SubscribedControl.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/DeviceConfig.h"
#include "screens/ScreenManager.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "tests/screens/ScreensTestProject.h"

#include <cstdint>
#include <vector>

namespace ScreensTest {

// Screen files are opened by their Linux paths.
class LinuxPaths {
public:
    LinuxPaths() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~LinuxPaths() { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }
    LinuxPaths(const LinuxPaths&) = delete;
    LinuxPaths& operator=(const LinuxPaths&) = delete;
};

// The kit on the fake clock and a screen manager over the display under a root.
class ScreensFixture {
public:
    explicit ScreensFixture(std::int32_t startScreen = ScreenManager::kNoStartScreen)
        : world(nullptr, kWidth, kHeight), project(dir.Path()), root(kWidth, kHeight), m_start(startScreen)
    {
    }

    // Made on first use, so that a case adds its screens first; the root deletes it.
    ScreenManager& Manager()
    {
        if (m_manager == nullptr) {
            m_manager = new ScreenManager(&root, project, m_start);
        }
        return *m_manager;
    }
    std::int32_t CurrentId() { return Manager().CurrentScreenId(); }
    // The screens the manager holds that are shown.
    std::vector<std::uint16_t> VisibleScreens()
    {
        std::vector<std::uint16_t> shown;
        for (CGUIObject* child : Manager().GetChildren()) {
            if (auto* screen = dynamic_cast<SubscribedControl*>(child); screen && screen->IsVisibleInTree()) {
                shown.push_back(screen->GetId());
            }
        }
        return shown;
    }
    // One frame step: posted commands, timers and animations, drawing.
    void Step(std::uint32_t advanceMs = 0)
    {
        world.clock.Advance(advanceMs);
        root.RunOnce();
    }

    LinuxPaths paths;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    KitTest::World world;
    TestProject project;
    KitTest::TestRoot root;

private:
    std::int32_t m_start;
    ScreenManager* m_manager = nullptr;
};

} // namespace ScreensTest
