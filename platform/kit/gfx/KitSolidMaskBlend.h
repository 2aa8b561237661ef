#pragma once
// One solid colour through an A8 coverage mask (or over a whole rectangle) onto the back buffer,
// composited by pixman as Cairo's own composite does (so the same pixels), but without Cairo's
// setup per call: a value that changes draws a line of text no cache holds, and for such a short
// line that setup cost more than the pixels. Only the plain case is taken here: an ARGB32 image surface drawn
// directly (no group, no device offset or scale), no transformation, the OVER operator and a
// clip of whole-pixel rectangles. Anything else is declined and left to Cairo.

#include <array>
#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <vector>

class KitSolidMaskBlend {
public:
    // Device pixels [x1, x2) x [y1, y2).
    struct Box {
        int x1, y1, x2, y2;
        bool Empty() const { return x1 >= x2 || y1 >= y2; }
    };

    // Draws argb (straight alpha) through mask, its top left corner at (x, y) in device pixels;
    // the mask's rows start on whole words (as Cairo's A8 stride gives). True when drawn (a clip that hides all of it counts), false when nothing was touched.
    bool Draw(cairo_t* cr, const uint8_t* mask, int width, int height, int stride, int x, int y, uint32_t argb);
    // The rectangle [x1, x2) x [y1, y2) of device pixels filled with argb, on the same terms: a
    // value cell's background and frame are such rectangles, drawn again with every change, and
    // so is the screen's background under its clip. Declined when the clip leaves many pixels.
    bool FillRectangle(cairo_t* cr, int x1, int y1, int x2, int y2, uint32_t argb);
    // The outline of that rectangle, its sides `width` pixels wide inside it, each pixel covered
    // once (a translucent colour stays even at the corners): all of it, or nothing.
    bool FillFrame(cairo_t* cr, int x1, int y1, int x2, int y2, int width, uint32_t argb);

private:
    // The premultiplied pixel Cairo makes of the colour, asked of Cairo itself once per colour;
    // the last few colours are kept, since a screen draws its fields, frames and texts in turn.
    uint32_t PixelOf(uint32_t argb);

    bool Composite(cairo_t* cr, const uint8_t* mask, int width, int height, int stride, int x, int y, uint32_t argb);
    // The target's pixels and its clip's rectangles (m_clip); false when the target or the clip is
    // not the plain case.
    bool Prepare(cairo_t* cr, cairo_surface_t*& target);
    // The parts of [x1, x2) x [y1, y2) that the clip and the surface leave, into m_boxes (perhaps
    // none).
    void Cut(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    // argb over the whole of m_boxes.
    bool Fill(cairo_surface_t* target, uint32_t argb);
    // argb through the mask (its top left corner at (x, y); null: whole coverage) over m_boxes.
    bool Blend(cairo_surface_t* target, const uint8_t* mask, int stride, int x, int y, uint32_t argb);

    std::vector<Box> m_clip;
    Box m_surface{};
    std::vector<Box> m_boxes;
    struct KnownColour {
        uint32_t argb = 0;
        uint32_t pixel = 0;
    };
    std::array<KnownColour, 8> m_known{};
    size_t m_knownCount = 0;
    size_t m_nextSlot = 0;
};
