#pragma once
// The small drawing steps the list controls share: filled rows, lines, the arrow triangles and
// the row texts, through the drawing front. Absolute 16.16 coordinates, ARGB colours.

#include "objects/text/TextStyle.h"
#include "platform/kit/CGUIRect.h"

#include <cstdint>
#include <string>

class TextInterface;
struct ListRowEntry;
struct ListBoxStylePair;

// A row style of a list: the text style and, when the style names one, the picture that fills
// the row (a kit image id, 0 for none).
struct ListRowStyle {
    TextStyle text;
    std::uint32_t image = 0;
};

namespace ListPainting {

// One pixel in 16.16.
constexpr int32_t kOne = 0x10000;
// Pixels between a row's edge and its text.
constexpr int32_t kTextMarginPx = 2;

// Has the colour an alpha byte at all (0x00RRGGBB counts as none).
inline bool HasAlpha(std::uint32_t colour) { return colour >= 0x1000000u; }
// The RGB complement, opaque.
inline std::uint32_t Complement(std::uint32_t colour) { return 0xFF000000u | (~colour & 0x00FFFFFFu); }

ListRowStyle StyleOf(const ListBoxStylePair& pair);
// The height of a text line of the font in whole pixels; 0 while no renderer is installed.
int LineHeightPx(std::uint32_t fontId);
// The width of the text in the font (16.16); 0 while no renderer is installed.
int32_t TextWidth(std::uint32_t fontId, const std::string& text);
void Fill(const CGUIRect& rect, std::uint32_t colour);
void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::uint32_t colour);
// Lines of one pixel along the top and the bottom (less one pixel) of the rectangle.
void TopAndBottomLines(const CGUIRect& rect, std::uint32_t colour);
// A triangle 8 pixels wide and 4 high, centred in the rectangle, pointing up or down.
void Triangle(const CGUIRect& rect, bool up, std::uint32_t colour);
void Image(std::uint32_t image, const CGUIRect& rect, std::uint8_t alpha);
// The row's text object, made on first use: a scrolling text where the list lets the selected
// row's text run through its row, a plain one otherwise.
TextInterface& RowTextObject(ListRowEntry& entry);
// The row's text object (made on first use) shows the text in the style's font and alignment,
// in the colour, and draws.
void RowText(ListRowEntry& entry, const std::string& text, const TextStyle& style, std::uint32_t colour);
// The clip narrowed to the rectangle for the life of the object.
class ClipScope {
public:
    explicit ClipScope(const CGUIRect& rect);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    CGUIRect m_saved;
};

} // namespace ListPainting
