#pragma once
// The kit's graphics wrapper: the one object the kit and the runtime draw through. It keeps the
// drawing state (line width, colour, global alpha, clip), the list of invalidated rectangles, the
// current target (the screen or a GUI bitmap) and the refresh that redraws invalidated areas.
// The process has one instance at a time (GetInstance). All coordinates are absolute 16.16
// values; colours are ARGB.
//
// Refresh: the invalidated rectangles (KitDirtyAreas: bounded, joined where that is cheaper) are
// redrawn in one pass: cleared to black, then the object tree walked once from the root, each
// object that meets one of them drawn with DoDraw (composites' children clipped to the composite,
// then DoPostDraw; invisible subtrees are skipped), everything clipped to the rectangles so that
// each pixel is painted once. Then CopyToWindow(0) runs once and the list is emptied; what drawing
// invalidated meanwhile waits for the next refresh. The kit uses no other copy phase.

#include "platform/kit/CGUIRect.h"
#include "platform/kit/EcString.h"
#include "platform/kit/gfx/KitDirtyAreas.h"
#include "platform/kit/gfx/KitSolidMaskBlend.h"
#include "platform/os/Replaceable.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CGUIObject;
class CFntWrap;
class eGML_Bitmap;
class eGML_Screen;
typedef struct _cairo_surface cairo_surface_t;

using ImageResource_t = int32_t;
using FontResource_t = int32_t;

class CGfxWrap {
public:
    // The newest wrapper alive (a wrapper's end brings back the one before it); null while none.
    static CGfxWrap* GetInstance() { return Slot::Installed(); }

    CGfxWrap();
    virtual ~CGfxWrap();
    CGfxWrap(const CGfxWrap&) = delete;
    CGfxWrap& operator=(const CGfxWrap&) = delete;

    // --- screen and targets ---
    virtual int32_t GetScreenWidth() const = 0;
    virtual int32_t GetScreenHeight() const = 0;
    virtual eGML_Screen* GetScreen() const = 0;
    // Where drawing goes now: the screen, or the GUI bitmap selected with SelectGUIBitmap.
    eGML_Bitmap* GetTarget() const;

    // --- drawing state ---
    // Returns the previous width.
    virtual int32_t SetLineWidth(int32_t width);
    int32_t GetLineWidth() const { return m_lineWidth; }
    virtual void SetForegroundColor(uint32_t argb) { m_color = argb; }
    // The colour from its four components.
    virtual void SetForegroundColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    uint32_t GetForegroundColor() const { return m_color; }
    // 16.16; 0x10000 is opaque. The runtime folds it into the colours it sets.
    void SetGlobalAlpha(int32_t alpha) { m_globalAlpha = alpha; }
    int32_t GetGlobalAlpha() const { return m_globalAlpha; }

    // --- clip (16.16, absolute) ---
    virtual void SetCliprect(const CGUIRect& clip);
    // The clip in force; the target's whole area when none is set.
    void GetCliprect(CGUIRect& clip) const;
    virtual void ResetCliprect();
    bool IsCliprectSet() const { return m_clipSet; }

    // --- the whole drawing state at once; CGfxStateSaver keeps it for a scope ---
    struct DrawingState {
        int32_t lineWidth;
        uint32_t color;
        int32_t globalAlpha;
        CGUIRect clip;
        bool clipSet;
        uint32_t bitmap;
        bool redrawing;
        CGUIRect redrawBounds;
        const std::vector<CGUIRect>* redrawAreas;
    };
    DrawingState SaveState() const;
    // Puts everything back; a GUI bitmap deleted meanwhile leaves the screen as the target.
    void RestoreState(const DrawingState& state);

    // --- drawing (current width and colour); the runtime replaces the first four ---
    virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void FilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool filled);
    // The kit's plain routines: aliased, pixel-exact.
    void PlainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void PlainRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void PlainFilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Text through the font wrapper at (x, y) = top-left of the line box, in the current colour.
    void Text(const EcString& text, int32_t x, int32_t y);

    // --- images ---
    // Full form: a source part of the image into a destination box, with alpha (0-255), a
    // clockwise angle in 16.16 degrees around a pivot given as fractions of the destination box.
    void BlitImgExt(ImageResource_t image, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                    int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight, uint8_t alpha = 255,
                    int32_t angle = 0, int32_t pivotX = 0x8000, int32_t pivotY = 0x8000);
    // Source part to destination rectangle.
    void BlitImgExt(ImageResource_t image, const CGUIRect& source, const CGUIRect& destination, uint8_t alpha = 255);
    // The whole image stretched into the rectangle.
    void BlitImgExt(ImageResource_t image, const CGUIRect& destination, uint8_t alpha = 255);
    // Position and size: stretched into the box, or at its natural size at the box's top-left,
    // cut to the box.
    void BlitImgExt(ImageResource_t image, int32_t x, int32_t y, int32_t width, int32_t height, bool stretch,
                    uint8_t alpha = 255);
    // Whole pixels; 0 for image 0, an unknown id or an image that is not loaded.
    int32_t GetImgWidth(ImageResource_t image) const;
    int32_t GetImgHeight(ImageResource_t image) const;

    // --- invalidation and refresh ---
    // Adds the rectangle to the list (see KitDirtyAreas: cut to the screen, joined, bounded).
    // While a refresh draws, it goes to the next refresh's list instead.
    void InvalidateRect(const CGUIRect& rect);
    size_t GetInvalidatedRectCount() const { return m_invalidated.Count(); }
    const std::vector<CGUIRect>& GetInvalidatedRects() const { return m_invalidated.Rects(); }
    void ClearInvalidatedRects() { m_invalidated.Clear(); }
    CGUIRect GetFullScreenRect() const;
    // Redraws every invalidated area into the back buffer, copies them to the window, empties the
    // list. When a draw throws, the areas stay listed and the drawing state is put back.
    virtual void Refresh();
    // Copies the invalidated areas from the back buffer to the window; true when it copied.
    virtual bool CopyToWindow(int32_t phase);
    // Redraws one area and copies it to the window at once (window paint requests).
    virtual void RedrawArea(const CGUIRect& area);
    // The rectangle around the areas being redrawn while a refresh runs (invalid otherwise).
    const CGUIRect& GetCurrentRedrawRect() const { return m_currentRedraw; }
    bool IsRedrawing() const { return m_redrawing; }
    // Copies the whole root area from the back buffer to the window.
    virtual void CopyWholeScreenToWindow();
    // Draws the tree of obj (obj included) clipped to area on the current target.
    void DrawObjectTree(CGUIObject& obj, const CGUIRect& area);

    // --- GUI bitmaps: off-screen 32-bit targets numbered from 1 (0 = the screen) ---
    uint32_t CreateGUIBitmap(int32_t width, int32_t height);
    void DeleteGUIBitmap(uint32_t id);
    eGML_Bitmap* GetGUIBitmap(uint32_t id) const;
    // Makes the bitmap (or the screen for 0) the target; returns the previous one's number.
    uint32_t SelectGUIBitmap(uint32_t id);
    uint32_t GetCurrentGUIBitmap() const { return m_currentBitmap; }
    // Draws the object's tree into the bitmap moved by (dx, dy) (16.16).
    bool DrawObjectToGUIBitmap(uint32_t id, CGUIObject& object, int32_t dx, int32_t dy);
    // Draws the object's tree, moved by (dx, dy), through the same calls into a Cairo surface of
    // width x height pixels without a pixel buffer (a recording surface): shapes stay shapes and
    // texts stay glyphs of their fonts.
    bool DrawObjectToSurface(cairo_surface_t* surface, int32_t width, int32_t height, CGUIObject& object, int32_t dx,
                             int32_t dy);

    // --- fonts ---
    CFntWrap* GetFontWrapper() const;

protected:
    // Copies whole-pixel parts of the back buffer to the window (nothing without a window).
    virtual void PresentRects(const std::vector<CGUIRect>& rects) = 0;
    void ApplyClipToTarget();

private:
    class RefreshPass;
    // One walk of the root's tree over all the areas, on the screen.
    void RedrawAreas(const std::vector<CGUIRect>& areas);
    // Draws obj's tree inside bounds, skipping every object that meets none of the areas. The
    // absolute origin of obj's parent comes down the walk, so that no object looks up its parents.
    void DrawTree(CGUIObject& obj, int32_t parentX, int32_t parentY, const CGUIRect& bounds,
                  std::span<const CGUIRect> areas);
    // Keeps everything drawn on the screen inside the areas (none: no such limit).
    void UseRedrawRegion(const std::vector<CGUIRect>* areas);

    using Slot = Os::Replaceable<CGfxWrap>;

    CGfxWrap* m_previousInstance;
    int32_t m_lineWidth = 0x10000;
    uint32_t m_color = 0xFF000000u;
    int32_t m_globalAlpha = 0x10000;
    CGUIRect m_clip;
    bool m_clipSet = false;
    KitDirtyAreas m_invalidated;
    // Invalidated while a refresh draws: the next refresh's list.
    KitDirtyAreas m_deferred;
    bool m_refreshing = false;
    CGUIRect m_currentRedraw;
    bool m_redrawing = false;
    const std::vector<CGUIRect>* m_redrawAreas = nullptr;
    std::vector<std::unique_ptr<eGML_Bitmap>> m_bitmaps; // index = id - 1
    uint32_t m_currentBitmap = 0;
    KitSolidMaskBlend m_solid;
};
