/*
 * Keeps pixels in one of three layouts and reaches them two ways: Cairo draws through a context
 * created on first use, while copies, single-pixel access and clearing work on the bytes directly.
 * Premultiplied ARGB is the common form in between: ReadPixel converts to it, Blend works in it
 * and WritePixel converts from it. Because Cairo and the direct code share the same memory, direct
 * access first flushes the surface, and writers mark it dirty afterwards. Clip, region and origin
 * live in the bitmap and are replayed into the context whenever one changes, so they affect Cairo
 * drawing through that context but not the direct pixel functions.
 */
#include "platform/kit/eGML/eGML_Bitmap.h"

#include "platform/kit/FixedPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eGML_Pixel {

// Scales the colour channels by alpha, rounding down. 0x80FF8040 has alpha 128, so red 255 becomes
// 128, green 128 becomes 64 and blue 64 becomes 32: 0x80804020.
uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255) {
        return argb;
    }
    const uint32_t r = ((argb >> 16) & 0xFF) * a / 255;
    const uint32_t g = ((argb >> 8) & 0xFF) * a / 255;
    const uint32_t b = (argb & 0xFF) * a / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Divides alpha out again, rounding to nearest: 0x80804020 gives back 0x80FF8040. Alpha 0 returns
// early because it would divide by zero and holds no colour to recover. The cap at 255 catches
// channels larger than their alpha, which would otherwise spill into the next channel.
uint32_t Unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0) {
        return a == 0 ? 0 : p;
    }
    const uint32_t r = std::min<uint32_t>(255, (((p >> 16) & 0xFF) * 255 + a / 2) / a);
    const uint32_t g = std::min<uint32_t>(255, (((p >> 8) & 0xFF) * 255 + a / 2) / a);
    const uint32_t b = std::min<uint32_t>(255, ((p & 0xFF) * 255 + a / 2) / a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Drops alpha and the low bits of each channel. Given a premultiplied pixel, the result is that
// pixel as seen over black.
uint16_t ToRGB565(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF;
    const uint32_t g = (argb >> 8) & 0xFF;
    const uint32_t b = argb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Repeats the top bits of each channel in the low ones, so the range ends stay exact: 5-bit 31
// becomes 248 | 7 = 255 and 0 stays 0, while 16 becomes 128 | 4 = 132.
uint32_t FromRGB565(uint16_t pixel) {
    const uint32_t r = (pixel >> 11) & 0x1F;
    const uint32_t g = (pixel >> 5) & 0x3F;
    const uint32_t b = pixel & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

} // namespace eGML_Pixel

namespace {

// Bounds the sides of own and surface-backed bitmaps, so a row's byte count stays far inside
// int32_t: 32768 * 4 is 131072. Wrapped external buffers are not held to it.
constexpr int32_t kMaxSide = 32768;

bool IsValidSize(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, so 16, in 24-bit and 10 bytes,
// so 12, in 16-bit. An unknown format gives 0, which makes BytesFor 0 and leaves the bitmap
// without a buffer.
int32_t PitchFor(int32_t width, uint16_t format) {
    switch (format) {
    case eGML_FORMAT_ARGB32:
        return cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    case eGML_FORMAT_RGB24:
        return (width * 3 + 3) & ~3;
    case eGML_FORMAT_RGB565:
        return (width * 2 + 3) & ~3;
    default:
        return 0;
    }
}

// Reads one pixel as premultiplied ARGB (opaque for formats without alpha).
uint32_t ReadPixel(const uint8_t* row, int32_t x, uint16_t format) {
    switch (format) {
    case eGML_FORMAT_ARGB32: {
        // Copied bytewise because a wrapped buffer need not be aligned for a 32-bit load.
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    case eGML_FORMAT_RGB24: {
        const uint8_t* p = row + x * 3;
        return 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    case eGML_FORMAT_RGB565: {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        return eGML_Pixel::FromRGB565(v);
    }
    default:
        return 0;
    }
}

// The counterpart of ReadPixel. The formats without alpha store the premultiplied colour as it is,
// and an unknown format writes nothing.
void WritePixel(uint8_t* row, int32_t x, uint16_t format, uint32_t premultiplied) {
    switch (format) {
    case eGML_FORMAT_ARGB32:
        std::memcpy(row + x * 4, &premultiplied, 4);
        break;
    case eGML_FORMAT_RGB24: {
        uint8_t* p = row + x * 3;
        p[0] = static_cast<uint8_t>(premultiplied);
        p[1] = static_cast<uint8_t>(premultiplied >> 8);
        p[2] = static_cast<uint8_t>(premultiplied >> 16);
        break;
    }
    case eGML_FORMAT_RGB565: {
        const uint16_t v = eGML_Pixel::ToRGB565(premultiplied);
        std::memcpy(row + x * 2, &v, 2);
        break;
    }
    default:
        break;
    }
}

// Opacity runs from 0 to 255, and adding 127 before dividing rounds to nearest. Opaque blue
// 0xFF0000FF over white at opacity 128: sa is 128, the white keeps 255 * 127 / 255 = 127, so the
// result is 0xFF7F7FFF. The cap stops a rounded-up sum from carrying into the next channel.
uint32_t Blend(uint32_t src, uint32_t dst, uint32_t opacity) {
    // src and dst premultiplied; src scaled by opacity, then "over".
    uint32_t out = 0;
    const uint32_t sa = ((src >> 24) * opacity + 127) / 255;
    for (int shift = 0; shift <= 24; shift += 8) {
        const uint32_t s = (((src >> shift) & 0xFF) * opacity + 127) / 255;
        const uint32_t d = (dst >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, s + (d * (255 - sa) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

size_t eGML_Bitmap::BytesFor(int32_t width, int32_t height, uint16_t format) {
    return IsValidSize(width, height) ? static_cast<size_t>(PitchFor(width, format)) * static_cast<size_t>(height) : 0;
}

// The empty PixelMemory is too small for any real bitmap, so the constructor below allocates a
// zeroed one.
eGML_Bitmap::eGML_Bitmap(int32_t width, int32_t height, uint16_t format)
    : eGML_Bitmap(width, height, format, PixelMemory()) {}

eGML_Bitmap::eGML_Bitmap(int32_t width, int32_t height, uint16_t format, PixelMemory prepared)
    : m_width(width), m_height(height), m_format(format) {
    if (!IsValidSize(width, height)) {
        m_width = m_height = 0;
        return;
    }
    m_pitch = PitchFor(width, format);
    const size_t bytes = BytesFor(width, height, format);
    if (bytes == 0) {
        return;
    }
    // A larger prepared block is accepted too. The buffer address is read from m_own after the
    // move, since prepared no longer holds it.
    m_own = prepared.Size() >= bytes ? std::move(prepared) : PixelMemory(bytes);
    m_buffer = m_own.Data();
    if (format == eGML_FORMAT_ARGB32) {
        m_surface = cairo_image_surface_create_for_data(m_buffer, CAIRO_FORMAT_ARGB32, width, height, m_pitch);
    }
}

eGML_Bitmap::eGML_Bitmap(int32_t width, int32_t height, uint16_t format, void* buffer, int32_t pitch)
    : m_width(width), m_height(height), m_format(format), m_pitch(pitch), m_buffer(static_cast<uint8_t*>(buffer)) {
    // The row check also rejects negative pitches. A rejected bitmap ends up 0 x 0 without a
    // buffer, so IsValid is false.
    if (buffer == nullptr || width <= 0 || height <= 0 || pitch < width * GetBytesPerPixel() ||
        GetBytesPerPixel() == 0) {
        m_buffer = nullptr;
        m_width = m_height = 0;
        return;
    }
    // Cairo needs a stride that is a multiple of 4. With another pitch the bitmap has no surface
    // or context, but direct pixel access still works.
    if (format == eGML_FORMAT_ARGB32 && pitch % 4 == 0) {
        m_surface = cairo_image_surface_create_for_data(m_buffer, CAIRO_FORMAT_ARGB32, width, height, pitch);
    }
}

// m_buffer stays null, so IsValid is false although GetContext works. The reference taken here is
// the bitmap's own; the caller still has to drop theirs.
eGML_Bitmap::eGML_Bitmap(int32_t width, int32_t height, cairo_surface_t* surface)
    : m_width(width), m_height(height), m_format(eGML_FORMAT_ARGB32) {
    if (surface == nullptr || !IsValidSize(width, height)) {
        m_width = m_height = 0;
        return;
    }
    m_surface = cairo_surface_reference(surface);
}

// The context goes before the surface it draws on, and both before m_own, which is destroyed after
// this body and frees the pixels beneath them.
eGML_Bitmap::~eGML_Bitmap() {
    if (m_context != nullptr) {
        cairo_destroy(m_context);
    }
    if (m_surface != nullptr) {
        cairo_surface_destroy(m_surface);
    }
}

int32_t eGML_Bitmap::GetBytesPerPixel() const {
    switch (m_format) {
    case eGML_FORMAT_ARGB32:
        return 4;
    case eGML_FORMAT_RGB24:
        return 3;
    case eGML_FORMAT_RGB565:
        return 2;
    default:
        return 0;
    }
}

// The flush completes pending Cairo drawing, so the bytes are current. Pair with Unlock after
// writing, or Cairo may go on using stale cached content.
uint8_t* eGML_Bitmap::Lock() {
    if (m_surface != nullptr) {
        cairo_surface_flush(m_surface);
    }
    return m_buffer;
}

void eGML_Bitmap::Unlock() {
    if (m_surface != nullptr) {
        cairo_surface_mark_dirty(m_surface);
    }
}

cairo_t* eGML_Bitmap::GetContext() {
    if (m_surface == nullptr) {
        return nullptr;
    }
    // Clip and origin may have been set before a context existed; applying them here makes those
    // earlier calls count.
    if (m_context == nullptr) {
        m_context = cairo_create(m_surface);
        ApplyContextState();
    }
    return m_context;
}

// Rebuilds the state from scratch, because cairo_clip can only narrow the clip already in force.
// The translation comes before the clip path, so the clip moves with the origin: a clip starting
// at x 5 with origin 10 begins at pixel 15.
void eGML_Bitmap::ApplyContextState() {
    if (m_context == nullptr) {
        return;
    }
    cairo_identity_matrix(m_context);
    cairo_reset_clip(m_context);
    cairo_translate(m_context, Fixed16::ToDouble(m_originX), Fixed16::ToDouble(m_originY));
    if (m_hasClip || m_hasRegion) {
        cairo_new_path(m_context);
        if (!AddClipPath()) {
            // A rectangle without area makes the clip empty, so nothing is drawn.
            cairo_rectangle(m_context, 0, 0, 0, 0);
        }
        cairo_clip(m_context);
    }
}

// Called with a clip, a region or both set; without a region, the clip rectangle alone forms the
// path. Areas that overlap add up to their union under Cairo's default winding rule.
bool eGML_Bitmap::AddClipPath() const {
    const CGUIRect clip = m_hasClip ? m_clip.RoundedOutward() : CGUIRect();
    const auto add = [this](const CGUIRect& r) {
        if (!r.IsComprehensive()) {
            return false;
        }
        cairo_rectangle(m_context, Fixed16::ToDouble(r.x1), Fixed16::ToDouble(r.y1), Fixed16::ToDouble(r.GetWidth()),
                        Fixed16::ToDouble(r.GetHeight()));
        return true;
    };
    if (!m_hasRegion) {
        return add(clip);
    }
    // Only the parts inside the clip rectangle: one small clip for an object over one area.
    bool any = false;
    for (const CGUIRect& area : m_region) {
        const CGUIRect part = area.RoundedOutward();
        // add must stay on the left of ||: the other way round, the first area that succeeds would
        // short-circuit the rest out of the path.
        any = add(m_hasClip ? part.Intersect(clip) : part) || any;
    }
    return any;
}

void eGML_Bitmap::SetClip(const CGUIRect& clip) {
    m_clip = clip;
    m_hasClip = true;
    ApplyContextState();
}

void eGML_Bitmap::ResetClip() {
    m_clip = CGUIRect();
    m_hasClip = false;
    ApplyContextState();
}

// An empty region still counts as set and clips everything away; only ResetClipRegion lifts the
// restriction.
void eGML_Bitmap::SetClipRegion(const std::vector<CGUIRect>& region) {
    m_region = region;
    m_hasRegion = true;
    ApplyContextState();
}

void eGML_Bitmap::ResetClipRegion() {
    m_region.clear();
    m_hasRegion = false;
    ApplyContextState();
}

void eGML_Bitmap::SetOrigin(int32_t dx, int32_t dy) {
    // Skips rebuilding the context's clip when nothing moved.
    if (dx == m_originX && dy == m_originY) {
        return;
    }
    m_originX = dx;
    m_originY = dy;
    ApplyContextState();
}

bool eGML_Bitmap::CopyRect(eGML_Bitmap& dst, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                           uint32_t /*flags*/, uint8_t opacity) const {
    if (!IsValid() || !dst.IsValid() || w <= 0 || h <= 0) {
        return false;
    }
    // Clip the source rectangle to both bitmaps.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    // Cutting the left or top edge shifts both rectangles equally, so the pixels keep their
    // pairing: dx -3 with w 10 and sx 0 becomes dx 0, w 7, sx 3.
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    w = std::min({w, m_width - sx, dst.m_width - dx});
    h = std::min({h, m_height - sy, dst.m_height - dy});
    if (w <= 0 || h <= 0) {
        return false;
    }
    if (m_surface != nullptr) {
        cairo_surface_flush(m_surface);
    }
    if (dst.m_surface != nullptr) {
        cairo_surface_flush(dst.m_surface);
    }
    // At opacity 255 pixels are replaced, not composited: a transparent source pixel overwrites an
    // opaque one. With equal formats the raw bytes can therefore be moved a row at a time.
    const bool sameFormatCopy = m_format == dst.m_format && opacity == 255;
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* srcRow = m_buffer + static_cast<size_t>(sy + row) * m_pitch;
        uint8_t* dstRow = dst.m_buffer + static_cast<size_t>(dy + row) * dst.m_pitch;
        if (sameFormatCopy) {
            std::memmove(dstRow + dx * GetBytesPerPixel(), srcRow + sx * GetBytesPerPixel(),
                         static_cast<size_t>(w) * GetBytesPerPixel());
            continue;
        }
        for (int32_t col = 0; col < w; ++col) {
            uint32_t pixel = ReadPixel(srcRow, sx + col, m_format);
            if (opacity != 255) {
                pixel = Blend(pixel, ReadPixel(dstRow, dx + col, dst.m_format), opacity);
            }
            WritePixel(dstRow, dx + col, dst.m_format, pixel);
        }
    }
    if (dst.m_surface != nullptr) {
        cairo_surface_mark_dirty(dst.m_surface);
    }
    return true;
}

// Unlike CopyRect, refuses a source rectangle that reaches outside this bitmap instead of trimming
// it. Near-exact quarter turns at scale 1 move pixels one by one in any format; everything else is
// resampled by Cairo.
bool eGML_Bitmap::RotatedCopy(eGML_Bitmap& dst, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy,
                              int32_t angle, int32_t scaleX, int32_t scaleY, uint8_t opacity) const {
    if (!IsValid() || !dst.IsValid() || w <= 0 || h <= 0 || sx < 0 || sy < 0 || sx + w > m_width ||
        sy + h > m_height) {
        return false;
    }
    const double radians = Fixed16::ToDouble(angle);
    const double quarter = M_PI / 2.0;
    const double turns = radians / quarter;
    const long k = std::lround(turns);
    const bool exactScale = scaleX == Fixed16::kOne && scaleY == Fixed16::kOne;
    // 16.16 radians of a quarter turn differ from pi/2 by up to a few thousandths; snap them.
    if (exactScale && std::fabs(turns - static_cast<double>(k)) * quarter < 0.005) {
        // Brings the turn count into 0 to 3, since % keeps the sign in C++: -1 becomes (-1 + 4) %
        // 4 = 3, a quarter turn back.
        const int quarterTurns = static_cast<int>(((k % 4) + 4) % 4);
        if (quarterTurns == 0) {
            return CopyRect(dst, sx, sy, w, h, dx, dy, 0, opacity);
        }
        if (m_surface != nullptr) {
            cairo_surface_flush(m_surface);
        }
        if (dst.m_surface != nullptr) {
            cairo_surface_flush(dst.m_surface);
        }
        for (int32_t v = 0; v < h; ++v) {
            const uint8_t* srcRow = m_buffer + static_cast<size_t>(sy + v) * m_pitch;
            for (int32_t u = 0; u < w; ++u) {
                int32_t tx = 0;
                int32_t ty = 0;
                // For one or three quarter turns the target box is h wide and w tall. With w 3 and
                // h 2, source pixel (0, 0) lands on (1, 0), the top right, for one turn, on (2, 1)
                // for two and on (0, 2), the bottom left, for three.
                switch (quarterTurns) {
                case 1: tx = h - 1 - v; ty = u; break;
                case 2: tx = w - 1 - u; ty = h - 1 - v; break;
                default: tx = v; ty = w - 1 - u; break;
                }
                tx += dx;
                ty += dy;
                // The target is clipped per pixel, so a box partly outside dst is still drawn
                // where it fits.
                if (tx < 0 || ty < 0 || tx >= dst.m_width || ty >= dst.m_height) {
                    continue;
                }
                uint8_t* dstRow = dst.m_buffer + static_cast<size_t>(ty) * dst.m_pitch;
                uint32_t pixel = ReadPixel(srcRow, sx + u, m_format);
                if (opacity != 255) {
                    pixel = Blend(pixel, ReadPixel(dstRow, tx, dst.m_format), opacity);
                }
                WritePixel(dstRow, tx, dst.m_format, pixel);
            }
        }
        if (dst.m_surface != nullptr) {
            cairo_surface_mark_dirty(dst.m_surface);
        }
        return true;
    }
    // Resampling needs a surface on both sides, which the 24-bit and 16-bit formats do not have.
    if (m_surface == nullptr || dst.m_surface == nullptr) {
        return false;
    }
    const double fx = Fixed16::ToDouble(scaleX);
    const double fy = Fixed16::ToDouble(scaleY);
    const double c = std::fabs(std::cos(radians));
    const double s = std::fabs(std::sin(radians));
    // Size of the upright box around the scaled, turned rectangle. 100 x 50 at 45 degrees and
    // scale 1 gives (100 + 50) * 0.7071, about 106, both ways.
    const double boxW = w * fx * c + h * fy * s;
    const double boxH = w * fx * s + h * fy * c;
    // A temporary context, so dst's own clip and origin do not apply, just as in the pixel loops.
    cairo_t* cr = cairo_create(dst.m_surface);
    // Cairo applies the last transform to points first: the rectangle is centred on zero, scaled,
    // turned about its middle, then moved to the middle of the box at (dx, dy).
    cairo_translate(cr, dx + boxW / 2.0, dy + boxH / 2.0);
    cairo_rotate(cr, radians);
    cairo_scale(cr, fx, fy);
    cairo_translate(cr, -w / 2.0, -h / 2.0);
    // Limits painting to the requested rectangle; otherwise neighbouring pixels of the source
    // bitmap would appear too.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, m_surface, -sx, -sy);
    // Composites with Cairo's default "over", so transparent source pixels let dst show through
    // even at opacity 255, unlike the quarter-turn path.
    cairo_paint_with_alpha(cr, opacity / 255.0);
    cairo_destroy(cr);
    return true;
}

// Coordinates are plain buffer positions; the origin is not added. Colours of translucent pixels
// come back approximately, as premultiplying lost precision.
uint32_t eGML_Bitmap::GetPixel(int32_t x, int32_t y) const {
    if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    if (m_surface != nullptr) {
        cairo_surface_flush(m_surface);
    }
    return eGML_Pixel::Unpremultiply(ReadPixel(m_buffer + static_cast<size_t>(y) * m_pitch, x, m_format));
}

// Replaces the pixel without blending, whatever its alpha, and ignores clip and origin.
void eGML_Bitmap::SetPixel(int32_t x, int32_t y, uint32_t argb) {
    if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    if (m_surface != nullptr) {
        cairo_surface_flush(m_surface);
    }
    WritePixel(m_buffer + static_cast<size_t>(y) * m_pitch, x, m_format, eGML_Pixel::Premultiply(argb));
    if (m_surface != nullptr) {
        cairo_surface_mark_dirty(m_surface);
    }
}

void eGML_Bitmap::Clear(uint32_t argb) {
    if (!IsValid()) {
        return;
    }
    if (m_surface != nullptr) {
        cairo_surface_flush(m_surface);
    }
    const uint32_t value = eGML_Pixel::Premultiply(argb);
    // Word writes need every row start to be aligned, which takes both an aligned buffer and a
    // pitch that is a multiple of 4. A wrapped buffer may fail either and then goes pixel by
    // pixel.
    const bool wordRows = m_format == eGML_FORMAT_ARGB32 && m_pitch % 4 == 0 &&
                          reinterpret_cast<uintptr_t>(m_buffer) % alignof(uint32_t) == 0;
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* row = m_buffer + static_cast<size_t>(y) * m_pitch;
        if (wordRows) {
            // A whole frame is cleared before the first one is shown: one vectorised fill per row,
            // not a format switch per pixel.
            uint32_t* pixels = reinterpret_cast<uint32_t*>(row);
            // Fills m_width pixels, not the whole pitch, so padding in a caller's buffer stays
            // untouched.
            std::fill_n(pixels, m_width, value);
            continue;
        }
        for (int32_t x = 0; x < m_width; ++x) {
            WritePixel(row, x, m_format, value);
        }
    }
    if (m_surface != nullptr) {
        cairo_surface_mark_dirty(m_surface);
    }
}
