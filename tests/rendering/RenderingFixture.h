#pragma once
// A rendering module on a headless display of 64 x 48 pixels, with clean kit singletons before
// and after, and a small project root on a temporary project folder.

#include "factory/FactoryVRN.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIResourceFileHandler.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/image/CGUIImageCache.h"
#include "platform/os/DeviceConfig.h"
#include "project/ControlDefaults.h"
#include "project/ProjectRoot.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "shell/WindowWin.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/HeadlessWindow.h"

#include <memory>

namespace RenderingTest {

using HeadlessDisplay = TestSupport::HeadlessWindow;

inline void ResetKit()
{
    CGUICommandHandler::GetInstance().Clear();
    CGUIImageCache::Delete();
    CGUIResourceManager::GetInstance().Reset();
    CGUIResourceFileHandler::GetInstance().Clear();
}

class RenderingWorld {
public:
    explicit RenderingWorld(const ControlDefaults& defaults = ControlDefaults(), bool smooth = false)
    {
        ResetKit();
        module = std::make_unique<Rnd::ModuleVRN>(std::make_shared<HeadlessDisplay>(64, 48), defaults, smooth);
    }
    ~RenderingWorld()
    {
        module.reset();
        ResetKit();
    }
    RenderingWorld(const RenderingWorld&) = delete;
    RenderingWorld& operator=(const RenderingWorld&) = delete;

    Rnd::RendererModel& Model() { return *Rnd::GetRendererModel(); }
    // Unpremultiplied ARGB of a back-buffer pixel.
    uint32_t Pixel(int x, int y) { return Model().GetScreenBitmap()->GetPixel(x, y); }

    std::unique_ptr<Rnd::ModuleVRN> module;
};

// A project root on its own temporary project folder.
class ProjectWorld {
public:
    ProjectWorld()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        root = std::make_unique<ProjectRoot>(false, false, false, false, Factory::VRN::Create(0), nullptr, nullptr,
                                             nullptr, &word);
        root->SetProjectDirectory(dir.Path().string() + "/");
    }
    ~ProjectWorld()
    {
        root.reset();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }
    ProjectWorld(const ProjectWorld&) = delete;
    ProjectWorld& operator=(const ProjectWorld&) = delete;

    TestSupport::TempDir dir;
    uint32_t word = 0;
    std::unique_ptr<ProjectRoot> root;
};

} // namespace RenderingTest
