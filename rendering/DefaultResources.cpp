/*
 * Draws twelve small control pictures with cairo, encodes them as BMP and gives them to the kit
 * together with a font. BuildFiles pairs the names in kPictures with the drawing data in kLooks by
 * index, and EncodeBmp turns one look into file bytes. The constructor hands over the file data,
 * then registers ids against the file names, then requests the pictures. The destructor frees the
 * same ids, so the object has to live as long as they are in use.
 */
#include "rendering/DefaultResources.h"

#include "platform/kit/CGUIResourceManager.h"

#include "platform/kit/gfx/KitDeviceContext.h"
#include "platform/kit/image/BmpCodec.h"

#include <cairo.h>

#include <cstring>

namespace Rnd {

// The position in this table selects the look in kLooks, so both tables must be reordered or
// extended together. The names end in .png, but the data stored under them is BMP.
const std::array<DefaultResources::Picture, 12> DefaultResources::kPictures{{
    {"ButtonStandard.png", -61},
    {"ButtonPressed.png", -64},
    {"ButtonFocussed.png", -65},
    {"ButtonHighlighted.png", -63},
    {"ButtonGrayedout.png", -62},
    {"SliderHighlightedKnob.png", -22},
    {"SliderNormalBG.png", -24},
    {"SliderNormalKnob.png", -23},
    {"SliderPressedKnob.png", -21},
    {"ImageLoadErrorMemory.png", 1},
    {"ImageLoadErrorColorDepth.png", 2},
    {"ArrowDown.png", 3},
}};

namespace {

// How one picture looks: a filled box with a border, or a cross, or an arrow.
enum class Shape { Box, Cross, Arrow };

// Sizes are in pixels and colours are 0xAARRGGBB. For a cross or an arrow, border is the colour of
// the figure itself and fill is the ground behind it.
struct Look {
    int width;
    int height;
    Shape shape;
    uint32_t fill;
    uint32_t border;
};

constexpr std::array<Look, 12> kLooks{{
    {32, 32, Shape::Box, 0xFFD4D0C8, 0xFF404040},
    {32, 32, Shape::Box, 0xFFA0A0A0, 0xFF202020},
    {32, 32, Shape::Box, 0xFFD4D0C8, 0xFF0050C0},
    {32, 32, Shape::Box, 0xFFE8E8F0, 0xFF404040},
    {32, 32, Shape::Box, 0xFFE0E0E0, 0xFFA0A0A0},
    {16, 24, Shape::Box, 0xFFE8E8F0, 0xFF0050C0},
    {8, 32, Shape::Box, 0xFF808080, 0xFF404040},
    {16, 24, Shape::Box, 0xFFD4D0C8, 0xFF404040},
    {16, 24, Shape::Box, 0xFFA0A0A0, 0xFF202020},
    {16, 16, Shape::Cross, 0xFFFFFFFF, 0xFFE00000},
    {16, 16, Shape::Cross, 0xFFFFFFFF, 0xFFFF8000},
    {16, 16, Shape::Arrow, 0x00000000, 0xFF000000},
}};

void SetColour(cairo_t* cr, uint32_t argb)
{
    // Cairo takes each channel from 0 to 1: 0xFFD4D0C8 splits into alpha 255, red 212, green 208
    // and blue 200, each divided by 255.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

void Draw(cairo_t* cr, const Look& look)
{
    const double w = look.width;
    const double h = look.height;
    SetColour(cr, look.fill);
    cairo_paint(cr);
    SetColour(cr, look.border);
    switch (look.shape) {
    case Shape::Box:
        cairo_set_line_width(cr, 1.0);
        // A line of width 1 is centred on its path, so the half-pixel inset puts it exactly on the
        // outer pixels: for 32 pixels it runs from 0.5 to 31.5. On whole coordinates it would
        // smear over two pixels.
        cairo_rectangle(cr, 0.5, 0.5, w - 1.0, h - 1.0);
        cairo_stroke(cr);
        break;
    case Shape::Cross:
        cairo_set_line_width(cr, 2.0);
        cairo_move_to(cr, 2, 2);
        cairo_line_to(cr, w - 2, h - 2);
        cairo_move_to(cr, w - 2, 2);
        cairo_line_to(cr, 2, h - 2);
        cairo_stroke(cr);
        break;
    case Shape::Arrow:
        // Cairo's y grows downwards, so the tip points down: at 16 x 16 the corners are (2, 4),
        // (14, 4) and (8, 12).
        cairo_move_to(cr, 2, h / 4);
        cairo_line_to(cr, w - 2, h / 4);
        cairo_line_to(cr, w / 2, h * 3 / 4);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
}

// Uncompressed: a compressed picture's encoder and decoder set up their tables for each of these
// few tiny pictures, which cost more at start-up than all the rest of the built-in resources.
std::vector<uint8_t> EncodeBmp(const Look& look)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, look.width, look.height);
    cairo_t* cr = cairo_create(surface);
    Draw(cr, look);
    cairo_destroy(cr);
    // Cairo requires pending drawing to be flushed before the pixel memory is read directly.
    cairo_surface_flush(surface);
    KitDecodedImage image;
    image.width = look.width;
    image.height = look.height;
    image.pixels.resize(static_cast<size_t>(look.width) * static_cast<size_t>(look.height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < look.height; ++y) {
        // Copied row by row because cairo's stride may be larger than width * 4, while the image's
        // rows are tightly packed. The pixels carry premultiplied alpha, which makes no difference
        // for opaque colours or for black; a translucent colour would be stored already scaled by
        // its alpha.
        std::memcpy(&image.pixels[static_cast<size_t>(y) * look.width], data + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(look.width) * sizeof(uint32_t));
    }
    // The pixel memory belongs to the surface, so this has to wait until the rows are copied.
    cairo_surface_destroy(surface);
    return BmpCodec::Encode(image, 32);
}

} // namespace

std::string DefaultResources::FontSourcePath() { return KitDeviceContext::DefaultFontPath(false, false); }

std::vector<CGUIResourceFileHandler::ResourceFile> DefaultResources::BuildFiles()
{
    std::vector<CGUIResourceFileHandler::ResourceFile> files;
    files.emplace_back(kFontName, KitDeviceContext::DefaultFontData());
    for (size_t i = 0; i < kPictures.size(); ++i) {
        files.emplace_back(kPictures[i].name, EncodeBmp(kLooks[i]));
    }
    return files;
}

DefaultResources::DefaultResources()
{
    // Registration below passes only names, so the data behind them is supplied first.
    CGUIResourceFileHandler::GetInstance().SetResourceData(BuildFiles());
    auto& resources = CGUIResourceManager::GetInstance();
    resources.RegisterFontWithId(kFontId, kFontName, kFontSize, 0);
    for (const Picture& picture : kPictures) {
        resources.RegisterImageWithId(picture.kitId, picture.name);
    }
    // A separate pass, so that loading begins only when all the ids are registered.
    for (const Picture& picture : kPictures) {
        resources.RequestImageResource(picture.kitId);
    }
}

DefaultResources::~DefaultResources()
{
    auto& resources = CGUIResourceManager::GetInstance();
    resources.FreeFontResource(kFontId);
    for (const Picture& picture : kPictures) {
        resources.FreeImageResource(picture.kitId);
    }
}

} // namespace Rnd
