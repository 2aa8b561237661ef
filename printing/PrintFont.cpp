/*
 * Loads one font file through FreeType and hands the same Cairo face to all callers.
 */
#include "printing/PrintFont.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace KTN::Print::PrintFont {

namespace {

constexpr const char* kPrintFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

cairo_font_face_t* Load()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, kPrintFontFile, 0, &face) != 0) {
        FT_Done_FreeType(library);
        return nullptr;
    }
    // The FreeType library and face stay open, since the Cairo face keeps using them.
    return cairo_ft_font_face_create_for_ft_face(face, 0);
}

} // namespace

cairo_font_face_t* Face()
{
    // Initialised once even with several threads; a failed load also stays null.
    static cairo_font_face_t* const face = Load();
    return face;
}

} // namespace KTN::Print::PrintFont
