#pragma once
// Shared set-up of the kit tests: a fake clock, a graphics wrapper with a back buffer, the font
// wrapper, clean kit singletons, and a root object that records nothing by itself.
// Header-only so that the display tests can use it too.

#include "platform/kit/CGUI.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUIInputWindows.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/CGUIResourceFileHandler.h"
#include "platform/kit/KitClock.h"
#include "platform/kit/KitWindow.h"
#include "platform/kit/gfx/CFntWrapFreeTypeeGML.h"
#include "platform/kit/gfx/CGfxWrapeGMLwin.h"
#include "platform/kit/image/CGUIImageCache.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace KitTest {

inline const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A window that keeps what is presented and never blocks (tests move the fake clock).
class MemoryWindow : public KitWindow {
public:
    MemoryWindow(int32_t width, int32_t height)
        : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, 0) {}

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    void Present(const KitFrame& frame, const KitPixelRect* rects, size_t count) override {
        presented.emplace_back(rects, rects + count);
        for (size_t i = 0; i < count; ++i) {
            for (int32_t y = rects[i].y; y < rects[i].y + rects[i].height; ++y) {
                std::memcpy(&m_pixels[static_cast<size_t>(y) * m_width + rects[i].x],
                            frame.pixels + static_cast<size_t>(y) * frame.stride + static_cast<size_t>(rects[i].x) * 4,
                            static_cast<size_t>(rects[i].width) * 4);
            }
        }
    }
    uint32_t PresentedPixel(int32_t x, int32_t y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    void Input(uint32_t message, uintptr_t wParam, intptr_t lParam) { QueueInput(message, wParam, lParam); }
    void Down(int32_t x, int32_t y) { Input(KitMsgId::LButtonDown, KitMsgId::LeftButtonFlag, KitMsgId::MakePointParam(x, y)); }
    void Move(int32_t x, int32_t y) { Input(KitMsgId::MouseMove, KitMsgId::LeftButtonFlag, KitMsgId::MakePointParam(x, y)); }
    void Up(int32_t x, int32_t y) { Input(KitMsgId::LButtonUp, 0, KitMsgId::MakePointParam(x, y)); }

    std::vector<std::vector<KitPixelRect>> presented;

protected:
    void PumpNativeInput() override {}
    bool WaitNativeInput(uint32_t) override { return false; }
    void WakeNativeWait() override {}

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<uint32_t> m_pixels;
};

// A root that answers 0 to its two abstract operations.
class TestRoot : public CGUI {
public:
    TestRoot(int32_t widthPx, int32_t heightPx) : CGUI(0, 0, widthPx << 16, heightPx << 16) {}
    int32_t HandleUnknownMessage(const KitMsg&) override { return 0; }
    int32_t HandleUnusedEvent(const CGUIEvent&) override { return 0; }
};

// Clean kit state, a fake clock, a graphics wrapper on the window (or none) and the font wrapper.
class World {
public:
    World(KitWindow* window, int32_t widthPx, int32_t heightPx) : clock(1000) {
        ResetSingletons();
        gfx = std::make_unique<CGfxWrapeGMLwin>(window);
        gfx->CreateScreen(widthPx, heightPx);
        fonts = CFntWrapFreeTypeeGML::CreateInstance(gfx->GetScreen(), 0x20000, 10, 10);
        fonts->SetSyntheticSlant(true);
        fonts->SetMonochrome(true);
    }
    ~World() {
        CGUIInputWindows::SetCurrent(nullptr);
        CFntWrapFreeTypeeGML::DeleteInstance();
        gfx.reset();
        ResetSingletons();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static void ResetSingletons() {
        CGUIEventHandler::GetInstance().Reset();
        CGUICommandHandler::GetInstance().Clear();
        CGUIImageCache::Delete();
        CGUIResourceManager::GetInstance().Reset();
        CGUIResourceFileHandler::GetInstance().Clear();
        CGUIInputWindows::SetCurrent(nullptr);
    }
    static FontResource_t Sans(int32_t pixels, uint32_t style = 0) {
        return CGUIResourceManager::GetInstance().RegisterFont(kSansPath, pixels, style);
    }
    uint32_t BackBufferPixel(int32_t x, int32_t y) const { return gfx->GetScreen()->GetPixel(x, y); }

    FakeKitClock clock;
    std::unique_ptr<CGfxWrapeGMLwin> gfx;
    CFntWrapFreeTypeeGML* fonts = nullptr;
};

// Colour channels close enough (anti-aliasing and rounding aside).
inline bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > tolerance || cb - ca > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace KitTest
