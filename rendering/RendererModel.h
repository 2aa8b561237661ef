#pragma once
// The renderer model: the one object through which the runtime draws, measures texts and sets
// the drawing state. It owns the graphics wrapper (the kit draws through the same wrapper) and
// forwards every operation to it or to the kit's font wrapper. Positions, sizes and widths are
// 16.16 values, colours ARGB; a colour's alpha is multiplied by the wrapper's global alpha.
// GUI thread only. Screen objects reach it through the fronts (DrawRenderer.h).

#include "platform/kit/CGUIRect.h"
#include "platform/kit/EcString.h"
#include "rendering/GraphicsWrapper.h"

#include <cstdint>
#include <memory>

class eGML_Primitive;
class KitDeviceContext;

namespace Rnd {

// An object that routes one of its own drawing steps through the renderer (text objects).
class RendererCallback {
public:
    virtual ~RendererCallback() = default;
    virtual void OnRendererCall(int32_t value) = 0;
};

class RendererModel {
public:
    virtual ~RendererModel() = default;

    virtual void DrawLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) = 0;
    virtual void DrawRectFrame(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) = 0;
    virtual void FillRect(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) = 0;
    virtual void DrawEllipse(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
                             bool filled) = 0;
    // Outline (or with `filled` the sector) of the ellipse's arc, degrees counter-clockwise from 3 o'clock.
    virtual void DrawArc(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, bool filled,
                         int32_t startDegrees, int32_t endDegrees) = 0;
    // Filled polygon in the current colour (points: x, y pairs).
    virtual void FillPolygon(const int32_t* points, uint32_t count, bool smooth) = 0;
    // Separate segments from consecutive point pairs.
    virtual void DrawSegments(const int32_t* points, uint32_t count) = 0;
    virtual void DrawBorder(const CGUIRect& rect, int32_t type) = 0;
    virtual void CallObjectDraw(RendererCallback& object, int32_t value) = 0;

    virtual void CopyToWindow(int32_t phase) = 0;
    virtual void InvalidateWholeScreen() = 0;
    virtual void Refresh() = 0;
    virtual void RedrawArea(const CGUIRect& rect) = 0;

    // The four blit forms of the kit (see CGfxWrap::BlitImgExt).
    virtual void BlitImgExt(int32_t image, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                            int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight, uint8_t alpha,
                            int32_t angle, int32_t pivotX, int32_t pivotY) = 0;
    virtual void BlitImgExt(int32_t image, const CGUIRect& source, const CGUIRect& destination, uint8_t alpha) = 0;
    virtual void BlitImgExt(int32_t image, const CGUIRect& destination, uint8_t alpha) = 0;
    virtual void BlitImgExt(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, bool stretch,
                            uint8_t alpha) = 0;
    virtual int32_t GetImgWidth(int32_t image) const = 0;
    virtual int32_t GetImgHeight(int32_t image) const = 0;

    // Text through the kit's font wrapper; nothing (metric 0) without one.
    virtual void MeasureText(const EcString& text, int32_t& width, int32_t& height) = 0;
    virtual void DrawText(const EcString& text, const int32_t& x, const int32_t& y) = 0;
    virtual void SetFont(uint32_t fontId, uint32_t style) = 0;
    virtual int32_t GetFontMetric() = 0;

    virtual void SuspendRefresh() = 0;
    virtual void ResumeRefresh() = 0;
    virtual void SetKitDrawingMode(bool on) = 0;
    virtual bool GetKitDrawingMode() const = 0;
    virtual void SetColorComponents(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) = 0;
    // The alpha byte is multiplied by the global alpha before the colour is set.
    virtual void SetColor(uint32_t argb) = 0;
    virtual uint32_t GetColor() const = 0;
    virtual uint32_t ToNativeColor(uint32_t argb) const = 0;
    // Returns the previous width.
    virtual int32_t SetLineWidth(const int32_t& width) = 0;
    virtual int32_t GetLineWidth() const = 0;
    virtual void SetClipRect(const CGUIRect& rect) = 0;
    virtual void ResetClipRect() = 0;
    virtual void GetClipRect(CGUIRect& rect) const = 0;
    virtual int32_t GetScreenWidth() const = 0;
    virtual int32_t GetScreenHeight() const = 0;
    virtual eGML_Screen* GetScreenBitmap() const = 0;
    virtual KitDeviceContext* GetWrapperContext() const = 0;
    virtual int32_t GetPaddingValue(int32_t type) const = 0;

    virtual GraphicsWrapper& Wrapper() = 0;
};

// The platform the renderer model is built for: the kit's eGML wrapper on the runtime window.
struct RendererModelPlatformImpl {
    using Wrapper = GraphicsWrapper;
};

template <class Platform>
class RendererModelBase final : public RendererModel {
public:
    explicit RendererModelBase(std::shared_ptr<Wnd::PureInterfaceWindow> display) : m_wrapper(std::move(display)) {}

    void DrawLine(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) override;
    void DrawRectFrame(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) override;
    void FillRect(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2) override;
    void DrawEllipse(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, bool filled) override;
    void DrawArc(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2, bool filled,
                 int32_t startDegrees, int32_t endDegrees) override;
    void FillPolygon(const int32_t* points, uint32_t count, bool smooth) override;
    void DrawSegments(const int32_t* points, uint32_t count) override;
    void DrawBorder(const CGUIRect& rect, int32_t type) override { m_wrapper.DrawBorder(rect, type); }
    void CallObjectDraw(RendererCallback& object, int32_t value) override { object.OnRendererCall(value); }

    void CopyToWindow(int32_t phase) override { m_wrapper.CopyToWindow(phase); }
    void InvalidateWholeScreen() override { m_wrapper.CopyWholeScreenToWindow(); }
    void Refresh() override { m_wrapper.Refresh(); }
    void RedrawArea(const CGUIRect& rect) override { m_wrapper.RedrawArea(rect); }

    void BlitImgExt(int32_t image, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t dstX,
                    int32_t dstY, int32_t dstWidth, int32_t dstHeight, uint8_t alpha, int32_t angle, int32_t pivotX,
                    int32_t pivotY) override
    {
        m_wrapper.BlitImgExt(image, srcX, srcY, srcWidth, srcHeight, dstX, dstY, dstWidth, dstHeight, alpha, angle,
                             pivotX, pivotY);
    }
    void BlitImgExt(int32_t image, const CGUIRect& source, const CGUIRect& destination, uint8_t alpha) override
    {
        m_wrapper.BlitImgExt(image, source, destination, alpha);
    }
    void BlitImgExt(int32_t image, const CGUIRect& destination, uint8_t alpha) override
    {
        m_wrapper.BlitImgExt(image, destination, alpha);
    }
    void BlitImgExt(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, bool stretch,
                    uint8_t alpha) override
    {
        m_wrapper.BlitImgExt(image, x, y, width, height, stretch, alpha);
    }
    int32_t GetImgWidth(int32_t image) const override { return m_wrapper.GetImgWidth(image); }
    int32_t GetImgHeight(int32_t image) const override { return m_wrapper.GetImgHeight(image); }

    void MeasureText(const EcString& text, int32_t& width, int32_t& height) override;
    void DrawText(const EcString& text, const int32_t& x, const int32_t& y) override;
    void SetFont(uint32_t fontId, uint32_t style) override;
    int32_t GetFontMetric() override;

    void SuspendRefresh() override { m_wrapper.SuspendRefresh(); }
    void ResumeRefresh() override { m_wrapper.ResumeRefresh(); }
    void SetKitDrawingMode(bool on) override { m_wrapper.SetKitDrawingMode(on); }
    bool GetKitDrawingMode() const override { return m_wrapper.GetKitDrawingMode(); }
    void SetColorComponents(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) override
    {
        m_wrapper.SetForegroundColor(red, green, blue, alpha);
    }
    void SetColor(uint32_t argb) override;
    uint32_t GetColor() const override { return m_wrapper.GetForegroundColor(); }
    uint32_t ToNativeColor(uint32_t argb) const override;
    int32_t SetLineWidth(const int32_t& width) override { return m_wrapper.SetLineWidth(width); }
    int32_t GetLineWidth() const override { return m_wrapper.GetLineWidth(); }
    void SetClipRect(const CGUIRect& rect) override { m_wrapper.SetCliprect(rect); }
    void ResetClipRect() override { m_wrapper.ResetCliprect(); }
    void GetClipRect(CGUIRect& rect) const override { m_wrapper.GetCliprect(rect); }
    int32_t GetScreenWidth() const override { return m_wrapper.GetScreenWidth(); }
    int32_t GetScreenHeight() const override { return m_wrapper.GetScreenHeight(); }
    eGML_Screen* GetScreenBitmap() const override { return m_wrapper.GetScreen(); }
    KitDeviceContext* GetWrapperContext() const override { return m_wrapper.GetWrapperContext(); }
    int32_t GetPaddingValue(int32_t type) const override { return m_wrapper.GetPaddingValue(type); }

    GraphicsWrapper& Wrapper() override { return m_wrapper; }

private:
    // Draws the points with the current colour and width; false when there is nothing to draw on.
    void DrawPoints(const int32_t* points, uint32_t count, uint32_t flags);

    typename Platform::Wrapper m_wrapper;
};

using RendererModelVRN = RendererModelBase<RendererModelPlatformImpl>;
extern template class RendererModelBase<RendererModelPlatformImpl>;

} // namespace Rnd
