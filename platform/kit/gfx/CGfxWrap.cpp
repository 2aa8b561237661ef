/*
 * Draws shapes, text and images on the current target and runs the redraw cycle of the GUI.
 * InvalidateRect collects areas, Refresh passes them to RedrawAreas, DrawTree walks the objects
 * that meet them, and PresentRects then gets the same areas. The target is the screen, id 0, or a
 * selected GUI bitmap; clip and selection are kept here and must be pushed to the target whenever
 * either changes. A state saver brackets redraws and off-screen drawing, so nested drawing finds
 * its former state again.
 */
#include "platform/kit/gfx/CGfxWrap.h"

#include "platform/kit/CGUI.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/kit/gfx/CFntWrap.h"
#include "platform/kit/gfx/CGfxStateSaver.h"
#include "platform/kit/image/CGUIImageData.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

double D(int32_t value) { return Fixed16::ToDouble(value); }

// The low 16 bits are the fraction: 0x20000 (2.0) passes and 0x28000 (2.5) does not.
bool IsWholePixel(int32_t fixed) { return (fixed & 0xFFFF) == 0; }

void SetSource(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

// The rectangle around the areas that rect meets (invalid when it meets none): an object is
// drawn only there, so its clip holds only the few areas it lies in.
CGUIRect Reach(const CGUIRect& rect, std::span<const CGUIRect> areas) {
    // With areas spanning x 0 to 10, 20 to 30 and 100 to 110, a rect from 5 to 25 in the same rows
    // reaches 0 to 30 and leaves the third out.
    CGUIRect reach;
    for (const CGUIRect& area : areas) {
        if (area.Overlaps(rect)) {
            reach = reach.Union(area);
        }
    }
    return reach;
}

// Whether an opaque, visible object paints all of area: the root, or one of its children.
bool CoveredByOpaque(const CGUI* root, const CGUIRect& area) {
    if (root == nullptr || root->Invisible) {
        return false;
    }
    const auto covers = [&area](const CGUIObject& object) {
        return !object.Invisible && object.IsOpaque() && object.GetAbsRect().Encloses(area);
    };
    if (covers(*root)) {
        return true;
    }
    const CGUIRect rootRect = root->GetAbsRect();
    // Children are cut to the root when drawn, so an opaque child covers nothing outside the
    // root's rectangle.
    return rootRect.Encloses(area) &&
           std::any_of(root->GetChildren().begin(), root->GetChildren().end(),
                       [&covers](const CGUIObject* child) { return covers(*child); });
}

} // namespace

// Lists what drawing invalidates apart while a refresh runs, and hands it over when the refresh
// ends: the drawn areas are dropped only when the refresh got through.
class CGfxWrap::RefreshPass {
public:
    // From here InvalidateRect adds to m_deferred, so the list that Refresh is iterating over
    // stays unchanged while objects draw.
    explicit RefreshPass(CGfxWrap& gfx) : m_gfx(gfx) { m_gfx.m_refreshing = true; }
    ~RefreshPass() {
        m_gfx.m_refreshing = false;
        // After a complete pass the swap makes the deferred areas the pending ones, and the drawn
        // ones are cleared below. After an exception the old areas stay pending and the deferred
        // ones join them.
        if (m_done) {
            std::swap(m_gfx.m_invalidated, m_gfx.m_deferred);
        } else {
            const CGUIRect screen = m_gfx.GetFullScreenRect();
            for (const CGUIRect& rect : m_gfx.m_deferred.Rects()) {
                m_gfx.m_invalidated.Add(rect, screen);
            }
        }
        m_gfx.m_deferred.Clear();
    }
    RefreshPass(const RefreshPass&) = delete;
    RefreshPass& operator=(const RefreshPass&) = delete;
    void Done() { m_done = true; }

private:
    CGfxWrap& m_gfx;
    bool m_done = false;
};

CGfxWrap::CGfxWrap() : m_previousInstance(Slot::Install(this)) {}

CGfxWrap::~CGfxWrap() { Slot::Remove(this, m_previousInstance); }

// An id whose bitmap no longer exists falls back to the screen. The result is null when there is
// no screen either.
eGML_Bitmap* CGfxWrap::GetTarget() const {
    if (m_currentBitmap != 0) {
        if (eGML_Bitmap* bitmap = GetGUIBitmap(m_currentBitmap)) {
            return bitmap;
        }
    }
    return GetScreen();
}

int32_t CGfxWrap::SetLineWidth(int32_t width) {
    const int32_t previous = m_lineWidth;
    m_lineWidth = width;
    return previous;
}

void CGfxWrap::SetForegroundColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    SetForegroundColor((uint32_t{alpha} << 24) | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue);
}

void CGfxWrap::SetCliprect(const CGUIRect& clip) {
    const eGML_Bitmap* target = GetTarget();
    // The target's own clip is compared too: it can differ from the one kept here, and skipping on
    // m_clip alone would then leave the wrong clip in force.
    if (m_clipSet && m_clip == clip && target != nullptr && target->HasClip() && target->GetClip() == clip) {
        return;
    }
    m_clip = clip;
    m_clipSet = true;
    ApplyClipToTarget();
}

void CGfxWrap::GetCliprect(CGUIRect& clip) const {
    if (m_clipSet) {
        clip = m_clip;
        return;
    }
    const eGML_Bitmap* target = GetTarget();
    if (target == nullptr) {
        clip = CGUIRect();
        return;
    }
    // Without a clip the answer is the whole target in drawing coordinates. An origin of 10 pixels
    // on a bitmap 100 wide gives x from -10 to 90.
    clip = CGUIRect::FromSize(-target->GetOriginX(), -target->GetOriginY(), Fixed16::FromPixels(target->GetWidth()),
                              Fixed16::FromPixels(target->GetHeight()));
}

void CGfxWrap::ResetCliprect() {
    m_clipSet = false;
    m_clip = CGUIRect();
    ApplyClipToTarget();
}

// The redraw areas are saved as a pointer, not as a copy, so the state must not outlive the vector
// it refers to.
CGfxWrap::DrawingState CGfxWrap::SaveState() const {
    return DrawingState{m_lineWidth, m_color, m_globalAlpha, m_clip, m_clipSet, m_currentBitmap, m_redrawing,
                        m_currentRedraw, m_redrawAreas};
}

void CGfxWrap::RestoreState(const DrawingState& state) {
    m_lineWidth = state.lineWidth;
    m_color = state.color;
    m_globalAlpha = state.globalAlpha;
    m_redrawing = state.redrawing;
    m_currentRedraw = state.redrawBounds;
    if (m_redrawAreas != state.redrawAreas) {
        UseRedrawRegion(state.redrawAreas);
    }
    // The saved bitmap may have been deleted since; the screen takes its place.
    const uint32_t bitmap = GetGUIBitmap(state.bitmap) != nullptr ? state.bitmap : 0;
    if (bitmap != m_currentBitmap || state.clipSet != m_clipSet || state.clip != m_clip) {
        // The selection is set before the clip is applied, because ApplyClipToTarget looks the
        // target up through it.
        m_currentBitmap = bitmap;
        m_clip = state.clip;
        m_clipSet = state.clipSet;
        ApplyClipToTarget();
    }
}

// The region works beside the rectangular clip: two small areas in opposite corners have bounds of
// nearly the whole screen, and the region keeps drawing out of the space between them. It is set
// on the screen, whatever target is selected.
void CGfxWrap::UseRedrawRegion(const std::vector<CGUIRect>* areas) {
    m_redrawAreas = areas;
    if (eGML_Screen* screen = GetScreen()) {
        if (areas != nullptr) {
            screen->SetClipRegion(*areas);
        } else {
            screen->ResetClipRegion();
        }
    }
}

void CGfxWrap::ApplyClipToTarget() {
    if (eGML_Bitmap* target = GetTarget()) {
        if (m_clipSet) {
            target->SetClip(m_clip);
        } else {
            target->ResetClip();
        }
    }
}

void CGfxWrap::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    eGML_Bitmap* target = GetTarget();
    cairo_t* cr = target ? target->GetContext() : nullptr;
    if (cr == nullptr || m_lineWidth <= 0 || (m_color >> 24) == 0 || (x1 == x2 && y1 == y2)) {
        return;
    }
    cairo_save(cr);
    SetSource(cr, m_color);
    cairo_set_line_width(cr, D(m_lineWidth));
    cairo_move_to(cr, D(x1), D(y1));
    cairo_line_to(cr, D(x2), D(y2));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void CGfxWrap::Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    eGML_Bitmap* target = GetTarget();
    cairo_t* cr = target ? target->GetContext() : nullptr;
    if (cr == nullptr || m_lineWidth <= 0 || (m_color >> 24) == 0) {
        return;
    }
    // On whole pixels the shifts lose nothing and the solid filler gets the first try; when it
    // returns false, Cairo draws the frame below.
    if (IsWholePixel(x1) && IsWholePixel(y1) && IsWholePixel(x2) && IsWholePixel(y2) && IsWholePixel(m_lineWidth) &&
        m_solid.FillFrame(cr, x1 >> 16, y1 >> 16, x2 >> 16, y2 >> 16, m_lineWidth >> 16, m_color)) {
        return;
    }
    const double w = D(m_lineWidth);
    cairo_save(cr);
    SetSource(cr, m_color);
    cairo_set_line_width(cr, w);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Insetting the path by half the width keeps the frame inside the rectangle: from 0 to 10 with
    // width 2 the path runs from 1 to 9 and the stroke covers 0 to 10.
    cairo_rectangle(cr, D(x1) + w / 2, D(y1) + w / 2, D(x2 - x1) - w, D(y2 - y1) - w);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void CGfxWrap::FilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    eGML_Bitmap* target = GetTarget();
    cairo_t* cr = target ? target->GetContext() : nullptr;
    if (cr == nullptr || (m_color >> 24) == 0 || x2 <= x1 || y2 <= y1) {
        return;
    }
    // As in Rect, the solid filler may decline, and fractional edges go straight to Cairo.
    if (IsWholePixel(x1) && IsWholePixel(y1) && IsWholePixel(x2) && IsWholePixel(y2) &&
        m_solid.FillRectangle(cr, x1 >> 16, y1 >> 16, x2 >> 16, y2 >> 16, m_color)) {
        return;
    }
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSource(cr, m_color);
    cairo_rectangle(cr, D(x1), D(y1), D(x2 - x1), D(y2 - y1));
    cairo_fill(cr);
    cairo_restore(cr);
}

void CGfxWrap::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool filled) {
    eGML_Bitmap* target = GetTarget();
    cairo_t* cr = target ? target->GetContext() : nullptr;
    if (cr == nullptr || (m_color >> 24) == 0 || x2 <= x1 || y2 <= y1 || (!filled && m_lineWidth <= 0)) {
        return;
    }
    // An outline is inset like a frame: a box 20 wide with line width 4 gives radius 8, and the
    // stroke covers 6 to 10 from the centre.
    const double w = filled ? 0.0 : D(m_lineWidth);
    const double rx = (D(x2 - x1) - w) / 2.0;
    const double ry = (D(y2 - y1) - w) / 2.0;
    // A line as wide as the box leaves no radius, and scaling by zero would put the Cairo context
    // into an error state.
    if (rx <= 0 || ry <= 0) {
        return;
    }
    // The scaling applies to the path alone. Stroking before the restore would scale the pen as
    // well and give a line of uneven, far too large width.
    cairo_save(cr);
    cairo_translate(cr, D(x1) + D(x2 - x1) / 2.0, D(y1) + D(y2 - y1) / 2.0);
    cairo_scale(cr, rx, ry);
    // cairo_arc draws a connecting line from a current point, so any leftover path has to go
    // first.
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1.0, 0, 2 * M_PI);
    cairo_restore(cr); // the path stays, in device space
    cairo_save(cr);
    SetSource(cr, m_color);
    if (filled) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void CGfxWrap::PlainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    eGML_Bitmap* target = GetTarget();
    cairo_t* cr = target ? target->GetContext() : nullptr;
    if (cr == nullptr || (m_color >> 24) == 0) {
        return;
    }
    // Unlike Line, this draws at least one pixel wide even when the line width is 0.
    const double w = std::max(1, Fixed16::RoundToInt(m_lineWidth));
    // The half pixel moves the line to pixel centres: y = 5 becomes 5.5, and a width of 1 fills
    // exactly row 5.
    const double px1 = Fixed16::ToPixels(x1) + 0.5;
    const double py1 = Fixed16::ToPixels(y1) + 0.5;
    const double px2 = Fixed16::ToPixels(x2) + 0.5;
    const double py2 = Fixed16::ToPixels(y2) + 0.5;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSource(cr, m_color);
    cairo_set_line_width(cr, w);
    // Square caps add half the width at both ends, so that the end pixels are included: from x = 2
    // to 6 at width 1 the line covers 2 to 7, which is 5 pixels.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, px1, py1);
    cairo_line_to(cr, px2, py2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The side strips leave out the corners, so from two by two pixels upwards no pixel is painted
// twice, which a translucent colour would show. A 10 by 10 frame takes 10 + 10 + 8 + 8 = 36
// pixels.
void CGfxWrap::PlainRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t one = Fixed16::kOne;
    PlainFilledRect(x1, y1, x2, y1 + one);
    PlainFilledRect(x1, y2 - one, x2, y2);
    PlainFilledRect(x1, y1 + one, x1 + one, y2 - one);
    PlainFilledRect(x2 - one, y1 + one, x2, y2 - one);
}

void CGfxWrap::PlainFilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    eGML_Bitmap* target = GetTarget();
    cairo_t* cr = target ? target->GetContext() : nullptr;
    if (cr == nullptr || (m_color >> 24) == 0) {
        return;
    }
    // Edges are rounded one by one, not the size, so neighbours that share an edge still meet
    // without gap or overlap. 1.6 to 4.4 becomes 2 to 4; a rectangle whose edges round together
    // vanishes.
    const int32_t l = Fixed16::RoundToInt(x1);
    const int32_t t = Fixed16::RoundToInt(y1);
    const int32_t r = Fixed16::RoundToInt(x2);
    const int32_t b = Fixed16::RoundToInt(y2);
    if (r <= l || b <= t) {
        return;
    }
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSource(cr, m_color);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_fill(cr);
    cairo_restore(cr);
}

void CGfxWrap::Text(const EcString& text, int32_t x, int32_t y) {
    if (CFntWrap* fonts = GetFontWrapper()) {
        fonts->DrawText(text, x, y);
    }
}

CFntWrap* CGfxWrap::GetFontWrapper() const { return CFntWrap::GetInstance(); }

// All the other overloads end here. Positions and sizes are 16.16, the angle is in 16.16 degrees
// and turns clockwise on screen when positive, and the pivot is a fraction of the destination
// size.
void CGfxWrap::BlitImgExt(ImageResource_t image, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                          int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight, uint8_t alpha, int32_t angle,
                          int32_t pivotX, int32_t pivotY) {
    const CGUIImageData* data = CGUIResourceManager::GetInstance().GetImage(image);
    eGML_Bitmap* target = GetTarget();
    cairo_t* cr = target ? target->GetContext() : nullptr;
    if (data == nullptr || cr == nullptr || alpha == 0 || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0) {
        return;
    }
    const double sx = D(srcX);
    const double sy = D(srcY);
    const double sw = D(srcWidth);
    const double sh = D(srcHeight);
    const double dx = D(dstX);
    const double dy = D(dstY);
    const double dw = D(dstWidth);
    const double dh = D(dstHeight);
    cairo_save(cr);
    if (angle != 0) {
        // With dstX = 100, a width of 64 and pivotX = 0x8000 the pivot lies at 132, the middle.
        // Moving it to the origin, rotating and moving back leaves that point in place.
        const double px = dx + dw * D(pivotX);
        const double py = dy + dh * D(pivotY);
        cairo_translate(cr, px, py);
        cairo_rotate(cr, D(angle) * M_PI / 180.0);
        cairo_translate(cr, -px, -py);
    }
    // The clip is set after the rotation, so it turns with the image and hides the parts of the
    // surface outside the source rectangle.
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    // From here one unit is one source pixel: 32 source pixels on 64 target pixels scale by 2. The
    // offset of -sx, -sy then puts the source corner on the destination corner.
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_set_source_surface(cr, data->GetSurface(), -sx, -sy);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // An unrotated copy at the same size on whole pixels needs no interpolation. A fraction in any
    // position selects the smoother filter.
    const bool exact = angle == 0 && dw == sw && dh == sh && dx == std::floor(dx) && dy == std::floor(dy) &&
                       sx == std::floor(sx) && sy == std::floor(sy);
    cairo_pattern_set_filter(pattern, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // Filtering at the surface's border repeats the edge pixels instead of mixing in transparency,
    // which would fade the rim of a scaled image.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha / 255.0);
    cairo_restore(cr);
}

void CGfxWrap::BlitImgExt(ImageResource_t image, const CGUIRect& source, const CGUIRect& destination, uint8_t alpha) {
    BlitImgExt(image, source.x1, source.y1, source.GetWidth(), source.GetHeight(), destination.x1, destination.y1,
               destination.GetWidth(), destination.GetHeight(), alpha);
}

void CGfxWrap::BlitImgExt(ImageResource_t image, const CGUIRect& destination, uint8_t alpha) {
    // An unknown image measures 0 by 0, and the full overload returns on an empty source.
    BlitImgExt(image, 0, 0, Fixed16::FromPixels(GetImgWidth(image)), Fixed16::FromPixels(GetImgHeight(image)),
               destination.x1, destination.y1, destination.GetWidth(), destination.GetHeight(), alpha);
}

void CGfxWrap::BlitImgExt(ImageResource_t image, int32_t x, int32_t y, int32_t width, int32_t height, bool stretch,
                          uint8_t alpha) {
    const int32_t imgW = Fixed16::FromPixels(GetImgWidth(image));
    const int32_t imgH = Fixed16::FromPixels(GetImgHeight(image));
    if (stretch) {
        BlitImgExt(image, 0, 0, imgW, imgH, x, y, width, height, alpha);
        return;
    }
    // Without stretching the image is cropped from its top left corner, not shrunk: 32 pixels in a
    // box of 20 show the left 20, and in a box of 50 they are drawn as 32.
    const int32_t w = std::min(imgW, width);
    const int32_t h = std::min(imgH, height);
    BlitImgExt(image, 0, 0, w, h, x, y, w, h, alpha);
}

int32_t CGfxWrap::GetImgWidth(ImageResource_t image) const {
    const CGUIImageData* data = CGUIResourceManager::GetInstance().GetImage(image);
    return data ? data->GetWidth() : 0;
}

int32_t CGfxWrap::GetImgHeight(ImageResource_t image) const {
    const CGUIImageData* data = CGUIResourceManager::GetInstance().GetImage(image);
    return data ? data->GetHeight() : 0;
}

CGUIRect CGfxWrap::GetFullScreenRect() const {
    return CGUIRect(0, 0, Fixed16::FromPixels(GetScreenWidth()), Fixed16::FromPixels(GetScreenHeight()));
}

void CGfxWrap::InvalidateRect(const CGUIRect& rect) {
    (m_refreshing ? m_deferred : m_invalidated).Add(rect, GetFullScreenRect());
}

void CGfxWrap::Refresh() {
    // A Refresh called from within an object's drawing returns at once; what was invalidated
    // meanwhile waits for the next one.
    if (m_invalidated.IsEmpty() || m_refreshing) {
        return;
    }
    if (GetScreen() == nullptr) {
        m_invalidated.Clear();
        return;
    }
    RefreshPass pass(*this);
    RedrawAreas(m_invalidated.Rects());
    // Must run while the pass is alive, since its destructor replaces the list that is presented
    // here. Done comes last, so an exception from drawing or presenting keeps the areas pending.
    CopyToWindow(0);
    pass.Done();
}

bool CGfxWrap::CopyToWindow(int32_t /*phase*/) {
    if (m_invalidated.IsEmpty()) {
        return false;
    }
    PresentRects(m_invalidated.Rects());
    return true;
}

// Draws and presents at once and leaves the pending areas alone. Rounding outward takes in partly
// touched pixels: 10.25 to 20.5 becomes 10 to 21.
void CGfxWrap::RedrawArea(const CGUIRect& area) {
    if (GetScreen() == nullptr) {
        return;
    }
    const CGUIRect cut = area.RoundedOutward().Intersect(GetFullScreenRect());
    if (!cut.IsComprehensive()) {
        return;
    }
    const std::vector<CGUIRect> areas{cut};
    RedrawAreas(areas);
    PresentRects(areas);
}

// Presents what the back buffer already holds, without drawing any object.
void CGfxWrap::CopyWholeScreenToWindow() {
    CGUIRect whole = GetFullScreenRect();
    if (const CGUI* root = CGUI::GetInstance()) {
        whole = root->GetAbsRect().Intersect(whole);
    }
    if (whole.IsComprehensive()) {
        PresentRects({whole});
    }
}

void CGfxWrap::RedrawAreas(const std::vector<CGUIRect>& areas) {
    eGML_Screen* screen = GetScreen();
    if (screen == nullptr || areas.empty()) {
        return;
    }
    // Has to come before the first change of state below. Its destructor also takes back the
    // pointer to areas, which must not remain after the caller's vector is gone.
    CGfxStateSaver saver(*this);
    CGUIRect bounds;
    for (const CGUIRect& area : areas) {
        bounds = bounds.Union(area);
    }
    // The screen must be the target before SetCliprect, or the clip would go to a selected bitmap.
    SelectGUIBitmap(0);
    screen->SetOrigin(0, 0);
    m_redrawing = true;
    m_currentRedraw = bounds;
    UseRedrawRegion(&areas);
    SetCliprect(bounds);
    CGUI* root = CGUI::GetInstance();
    cairo_t* cr = screen->GetContext();
    // What no opaque object covers starts black; the rest is painted over anyway.
    for (const CGUIRect& area : areas) {
        if (cr != nullptr && !CoveredByOpaque(root, area)) {
            cairo_save(cr);
            // The source operator replaces the pixels, alpha included, instead of blending over
            // the old ones.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_rectangle(cr, D(area.x1), D(area.y1), D(area.GetWidth()), D(area.GetHeight()));
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
    if (root != nullptr) {
        // DrawTree adds the object's own position again, so the parent's is passed: absolute 50
        // with XPos 20 gives 30.
        DrawTree(*root, root->GetAbsXPos() - root->XPos, root->GetAbsYPos() - root->YPos, bounds, areas);
    }
}

void CGfxWrap::DrawObjectTree(CGUIObject& obj, const CGUIRect& area) {
    DrawTree(obj, obj.GetAbsXPos() - obj.XPos, obj.GetAbsYPos() - obj.YPos, area, std::span(&area, 1));
}

// Draws an object, then its children in list order, then the composite's post-draw step. The
// bounds shrink on the way down to the visible part of each parent, while the areas stay the same.
void CGfxWrap::DrawTree(CGUIObject& obj, int32_t parentX, int32_t parentY, const CGUIRect& bounds,
                        std::span<const CGUIRect> areas) {
    if (obj.Invisible) {
        return;
    }
    const int32_t x = Fixed16::Add(parentX, obj.XPos);
    const int32_t y = Fixed16::Add(parentY, obj.YPos);
    const CGUIRect own = CGUIRect::FromSize(x, y, obj.Width, obj.Height);
    // Most objects of a crowded screen lie outside a small dirty area.
    if (!own.Overlaps(bounds)) {
        return;
    }
    const CGUIRect shown = own.Intersect(bounds);
    // An object from 0 to 50 with areas 0 to 30 and 100 to 130 is clipped to 0 to 30. The clip
    // follows the areas and bounds, so it can reach past the object's own edge; children are held
    // to shown instead.
    const CGUIRect clip = shown.IsComprehensive() ? Reach(shown, areas).Intersect(bounds) : CGUIRect();
    if (!clip.IsComprehensive()) {
        return;
    }
    SetCliprect(clip);
    obj.DoDraw();
    if (!obj.IsCompositeObject()) {
        return;
    }
    auto& composite = static_cast<CGUICompositeObject&>(obj);
    // Where the composite lies now: its drawing may have moved it.
    const int32_t childrenX = Fixed16::Add(parentX, obj.XPos);
    const int32_t childrenY = Fixed16::Add(parentY, obj.YPos);
    // A reference to the live list, so the size and the elements are read afresh on each pass;
    // drawing a child may change both.
    const std::vector<CGUIObject*>& children = composite.GetChildren();
    uint64_t version = composite.GetChildrenVersion();
    // A crowded composite's packed places rule most children out without visiting them; the list
    // is left as soon as a child's drawing changes a place or the child list.
    std::span<const KitChildBoxes::Box> boxes = composite.CurrentChildBoxes();
    // This count and the version above guard different things: a changed note means the packed
    // places are stale, a changed version means the index next can no longer be trusted.
    const uint64_t notes = boxes.empty() ? 0 : composite.ChildBoxNotes();
    // The area in the composite's coordinates, wide enough that no sum overflows: the packed test
    // lets through every child that the test on its own fields below would let through.
    const int64_t left = int64_t{shown.x1} - childrenX;
    const int64_t top = int64_t{shown.y1} - childrenY;
    const int64_t right = int64_t{shown.x2} - childrenX;
    const int64_t bottom = int64_t{shown.y2} - childrenY;
    for (size_t next = 0; next < children.size();) {
        if (!boxes.empty()) {
            // Children far from the area, in one pass over the packed places.
            while (next < boxes.size() && !KitChildBoxes::Overlaps(boxes[next], left, top, right, bottom)) {
                ++next;
            }
            // The packed places ruled out all remaining children.
            if (next >= children.size()) {
                break;
            }
        }
        CGUIObject* child = children[next];
        // The test DrawTree starts with, here without the call: on a crowded screen most
        // children lie outside a small dirty area.
        if (child->Invisible ||
            !CGUIRect::FromSize(Fixed16::Add(childrenX, child->XPos), Fixed16::Add(childrenY, child->YPos),
                                child->Width, child->Height)
                 .Overlaps(shown)) {
            ++next;
            continue;
        }
        DrawTree(*child, childrenX, childrenY, shown, areas);
        // From here on the loop tests the children's own fields, which hold their current places.
        if (!boxes.empty() && composite.ChildBoxNotes() != notes) {
            boxes = {};
        }
        if (composite.GetChildrenVersion() == version) {
            ++next;
            continue;
        }
        // A child's drawing added, removed or moved children (rare): go on after the child just
        // drawn, or at its place when it left the list.
        version = composite.GetChildrenVersion();
        boxes = {};
        // The search compares pointers without following them, so it holds even if the child has
        // been deleted. When it is gone, next stays, because the following child has moved into
        // its place.
        const auto at = std::find(children.begin(), children.end(), child);
        if (at != children.end()) {
            next = static_cast<size_t>(at - children.begin()) + 1;
        }
    }
    // The children have set clips of their own, so the composite's is put back for its post-draw
    // step.
    SetCliprect(clip);
    composite.DoPostDraw();
}

// Ids are the slot index plus one, which leaves 0 for the screen and for failure. Freed slots are
// used again, so an id kept after deletion may later name another bitmap.
uint32_t CGfxWrap::CreateGUIBitmap(int32_t width, int32_t height) {
    auto bitmap = std::make_unique<eGML_Bitmap>(width, height, eGML_FORMAT_ARGB32);
    if (!bitmap->IsValid()) {
        return 0;
    }
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        if (!m_bitmaps[i]) {
            m_bitmaps[i] = std::move(bitmap);
            return static_cast<uint32_t>(i + 1);
        }
    }
    m_bitmaps.push_back(std::move(bitmap));
    return static_cast<uint32_t>(m_bitmaps.size());
}

void CGfxWrap::DeleteGUIBitmap(uint32_t id) {
    if (id == 0 || id > m_bitmaps.size()) {
        return;
    }
    // Deselecting first moves target and clip to the screen before the bitmap goes. The slot stays
    // in the vector, because removing it would shift the ids of the others.
    if (m_currentBitmap == id) {
        SelectGUIBitmap(0);
    }
    m_bitmaps[id - 1].reset();
}

eGML_Bitmap* CGfxWrap::GetGUIBitmap(uint32_t id) const {
    if (id == 0 || id > m_bitmaps.size()) {
        return nullptr;
    }
    return m_bitmaps[id - 1].get();
}

// An unknown id selects the screen. The current clip is carried over to the new target, and the
// previous id is returned so that a caller can switch back.
uint32_t CGfxWrap::SelectGUIBitmap(uint32_t id) {
    const uint32_t previous = m_currentBitmap;
    m_currentBitmap = GetGUIBitmap(id) != nullptr ? id : 0;
    if (m_currentBitmap != previous) {
        ApplyClipToTarget();
    }
    return previous;
}

bool CGfxWrap::DrawObjectToSurface(cairo_surface_t* surface, int32_t width, int32_t height, CGUIObject& object,
                                   int32_t dx, int32_t dy) {
    auto bitmap = std::make_unique<eGML_Bitmap>(width, height, surface);
    if (bitmap->GetSurface() == nullptr) {
        return false;
    }
    // A GUI bitmap for as long as the drawing takes, so that the drawing calls find it as their
    // target; a free slot is taken as CreateGUIBitmap would.
    size_t slot = 0;
    while (slot < m_bitmaps.size() && m_bitmaps[slot]) {
        ++slot;
    }
    if (slot == m_bitmaps.size()) {
        m_bitmaps.push_back(nullptr);
    }
    m_bitmaps[slot] = std::move(bitmap);
    const auto id = static_cast<uint32_t>(slot + 1);
    // Frees the slot on return and on an exception alike. By then DrawObjectToGUIBitmap has ended
    // and its saver has restored the earlier target.
    struct Release {
        CGfxWrap& gfx;
        uint32_t id;
        ~Release() { gfx.DeleteGUIBitmap(id); }
    } release{*this, id};
    return DrawObjectToGUIBitmap(id, object, dx, dy);
}

bool CGfxWrap::DrawObjectToGUIBitmap(uint32_t id, CGUIObject& object, int32_t dx, int32_t dy) {
    eGML_Bitmap* bitmap = GetGUIBitmap(id);
    if (bitmap == nullptr) {
        return false;
    }
    // Declared before the origin guard and therefore destroyed after it: the origin returns to 0
    // first, then the former target and clip come back.
    CGfxStateSaver saver(*this);
    // The offset is the bitmap's until the drawing ends, however it ends (a drawing object may
    // even delete the bitmap).
    struct OriginShift {
        CGfxWrap& gfx;
        uint32_t id;
        ~OriginShift() {
            if (eGML_Bitmap* shifted = gfx.GetGUIBitmap(id)) {
                shifted->SetOrigin(0, 0);
            }
        }
    } shift{*this, id};
    SelectGUIBitmap(id);
    bitmap->SetOrigin(dx, dy);
    // The origin is added to drawing coordinates, so the visible part starts at its negative. With
    // dx = -30 pixels and a bitmap 100 wide the area spans x 30 to 130, and an object at 30 lands
    // in column 0.
    const CGUIRect area = CGUIRect::FromSize(-dx, -dy, Fixed16::FromPixels(bitmap->GetWidth()),
                                             Fixed16::FromPixels(bitmap->GetHeight()));
    m_currentRedraw = area;
    DrawObjectTree(object, area);
    return true;
}
