#pragma once
// A benchmark's scene set up as the runtime sets up its screens: the rendering module (the
// renderer model, the frame styles, the kit's fonts) on a headless display, then the built-in font
// and pictures the GUI runner registers after it (the font every text asks for where the project
// defines none), and a kit root over them. The frame drawn stays in the renderer's back buffer.

#include "bench/BenchFrame.h"
#include "project/ControlDefaults.h"
#include "rendering/DefaultResources.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "tests/rendering/RenderingFixture.h"

#include <cstdint>
#include <memory>
#include <optional>

class RuntimeWorld {
public:
    RuntimeWorld(int width, int height) : m_width(width), m_height(height), root(width, height)
    {
        RenderingTest::ResetKit();
        module = std::make_unique<Rnd::ModuleVRN>(std::make_shared<RenderingTest::HeadlessDisplay>(width, height),
                                                  ControlDefaults(), false);
        defaults.emplace();
    }
    ~RuntimeWorld()
    {
        root.DeleteAllObjects();
        defaults.reset();
        module.reset();
        RenderingTest::ResetKit();
    }
    RuntimeWorld(const RuntimeWorld&) = delete;
    RuntimeWorld& operator=(const RuntimeWorld&) = delete;

    // Unpremultiplied ARGB of a back-buffer pixel.
    static std::uint32_t Pixel(int x, int y) { return Rnd::GetRendererModel()->GetScreenBitmap()->GetPixel(x, y); }
    // The renderer's back buffer as it is.
    static BenchFrame RendererFrame(int width, int height) { return BenchFrame(width, height, &RuntimeWorld::Pixel); }
    BenchFrame Frame() const { return RendererFrame(m_width, m_height); }

private:
    int m_width;
    int m_height;

public:
    std::unique_ptr<Rnd::ModuleVRN> module;
    std::optional<Rnd::DefaultResources> defaults;
    KitTest::TestRoot root;
};
