#pragma once
// The renderer's drawing front as the screen objects use it: fills and image blits in absolute
// 16.16 coordinates, and image sizes in whole pixels. CurrentDrawRenderer answers the process-wide
// renderer the GUI runtime installs; until one is installed, drawing goes straight to the kit's
// graphics wrapper (DrawRendererKit).

#include "platform/kit/gfx/CGfxWrap.h"

#include <cstdint>

class DrawRendererAbs {
public:
    virtual ~DrawRendererAbs() = default;
    virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb) = 0;
    // 0 for an image the kit does not know or has not loaded.
    virtual int32_t GetImageWidth(ImageResource_t image) = 0;
    virtual int32_t GetImageHeight(ImageResource_t image) = 0;
    // The rectangle's left and top go to the nearest whole pixel and become the image's top-left
    // corner; with `stretch` the image takes the rectangle's width and height.
    virtual void BlitImageInRect(ImageResource_t image, const CGUIRect& rect, bool stretch, uint8_t alpha) = 0;
};

class DrawRendererKit final : public DrawRendererAbs {
public:
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb) override
    {
        if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
            const uint32_t previous = gfx->GetForegroundColor();
            gfx->SetForegroundColor(argb);
            gfx->FilledRect(left, top, right, bottom);
            gfx->SetForegroundColor(previous);
        }
    }
    int32_t GetImageWidth(ImageResource_t image) override
    {
        const CGfxWrap* gfx = CGfxWrap::GetInstance();
        return gfx != nullptr ? gfx->GetImgWidth(image) : 0;
    }
    int32_t GetImageHeight(ImageResource_t image) override
    {
        const CGfxWrap* gfx = CGfxWrap::GetInstance();
        return gfx != nullptr ? gfx->GetImgHeight(image) : 0;
    }
    void BlitImageInRect(ImageResource_t image, const CGUIRect& rect, bool stretch, uint8_t alpha) override
    {
        if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
            const int32_t x = (rect.GetX1() + 0x8000) & ~0xFFFF;
            const int32_t y = (rect.GetY1() + 0x8000) & ~0xFFFF;
            gfx->BlitImgExt(image, x, y, rect.GetWidth(), rect.GetHeight(), stretch, alpha);
        }
    }
};

namespace DrawRendererSlot {
inline DrawRendererAbs*& Installed()
{
    static DrawRendererAbs* renderer = nullptr;
    return renderer;
}
} // namespace DrawRendererSlot

// The GUI runtime installs its renderer (null: the kit-backed default again). GUI thread.
inline void SetDrawRenderer(DrawRendererAbs* renderer) { DrawRendererSlot::Installed() = renderer; }

// Not named like the renderer model's GetDrawRenderer: two global functions of one name and
// argument list are one symbol to the linker, whatever they return.
inline DrawRendererAbs* CurrentDrawRenderer()
{
    static DrawRendererKit kitRenderer;
    DrawRendererAbs* installed = DrawRendererSlot::Installed();
    return installed != nullptr ? installed : &kitRenderer;
}
