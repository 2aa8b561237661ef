/*
 * Refresh and window copies pass through one Rnd::ScreenRefresh, which receives the kit's own
 * implementation as a callback and so decides whether it runs. Tests invalidate rectangles on gfx,
 * move time with Advance and read the outcome as pixels or as what the memory window was
 * presented. The kit clock and the Os tick start at the same 1000 and advance together.
 */
#pragma once
// A kit world for the rendering suites: fake clock and tick, a wrapper whose refresh follows the
// renderer's rules (ScreenRefresh) on a memory window, and a root object.

#include "platform/os/Tick.h"
#include "rendering/ScreenRefresh.h"
#include "tests/platform/kit/KitTestSupport.h"

#include <memory>

namespace RenderTest {

class RefreshWrapper : public CGfxWrapeGMLwin {
public:
    using CGfxWrapeGMLwin::CGfxWrapeGMLwin;
    void Refresh() override {
        refresh.Refresh(*this, [this] { CGfxWrapeGMLwin::Refresh(); });
    }
    bool CopyToWindow(int32_t phase) override {
        return refresh.CopyToWindow(*this, phase, [&] { return CGfxWrapeGMLwin::CopyToWindow(phase); });
    }
    Rnd::ScreenRefresh refresh;
};

class World {
public:
    World(int32_t width, int32_t height) : window(width, height), clock(1000), root(width, height) {
        KitTest::World::ResetSingletons();
        Os::SetFakeTick(1000);
        gfx = std::make_unique<RefreshWrapper>(&window);
        gfx->CreateScreen(width, height);
        gfx->ClearInvalidatedRects();
    }
    ~World() {
        // The wrapper was built on a pointer to window, so it goes first, before the singletons
        // and the members are torn down.
        gfx.reset();
        KitTest::World::ResetSingletons();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Advance(uint32_t ms) {
        clock.Advance(ms);
        Os::AdvanceFakeTick(ms);
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return gfx->GetScreen()->GetPixel(x, y); }

    Os::TickOverrideScope tick;
    KitTest::MemoryWindow window;
    FakeKitClock clock;
    KitTest::TestRoot root;
    std::unique_ptr<RefreshWrapper> gfx;
};

inline uint8_t Red(uint32_t argb) { return static_cast<uint8_t>(argb >> 16); }
inline uint8_t Green(uint32_t argb) { return static_cast<uint8_t>(argb >> 8); }

} // namespace RenderTest
