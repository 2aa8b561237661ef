#pragma once
// The font of the text report pages: DejaVu Sans loaded through FreeType for Cairo (as the kit
// loads its fonts), so that printing needs no font configuration of the machine. Loaded once, on
// first use, and kept unchanged for the rest of the run: Cairo caches faces by their FreeType
// face, so a face must not go while the process may still draw.

typedef struct _cairo_font_face cairo_font_face_t;

namespace KTN::Print::PrintFont {

// Null when the font file cannot be read; the text is then drawn in Cairo's own font.
cairo_font_face_t* Face();

} // namespace KTN::Print::PrintFont
