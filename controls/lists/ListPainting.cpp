/*
 * Draws the pieces of list rows by forwarding to the installed renderer, and resolves record
 * styles into fonts and images. Coordinates stay in 16.16 throughout; only the line height is
 * returned in whole pixels. A row's text object is created lazily, stored in its row entry and
 * reused by later paints. Clipping is scoped: the former clip rectangle comes back when the scope
 * object ends.
 */
#include "controls/lists/ListPainting.h"

#include "controls/lists/ListRecords.h"
#include "controls/lists/ListRowSource.h"
#include "objects/reading/CompositeRecord.h"
#include "objects/text/ScrollingText.h"
#include "objects/text/TextObject.h"
#include "platform/kit/CGUIObject.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "tags/RunnerTextsAbs.h"

namespace ListPainting {

ListRowStyle StyleOf(const ListBoxStylePair& pair)
{
    ListRowStyle style;
    CompositeRecord::Decode(style.text, pair.text, LookUpRunnerFont);
    // Only a pair with a control style can name an image, and number 0 means none; otherwise the
    // image stays 0 from the struct's default.
    if (pair.control && pair.control->image1 != 0) {
        style.image = RunnerTextsSlot::Get().GetImage(pair.control->image1, true);
    }
    return style;
}

int LineHeightPx(std::uint32_t fontId)
{
    // The shift drops the fraction: a line height of 18.75 pixels is reported as 18.
    return Rnd::GetRendererModel() == nullptr ? 0 : Rnd::FontRenderer().GetTextLineHeight(fontId, 0) >> 16;
}

int32_t TextWidth(std::uint32_t fontId, const std::string& text)
{
    return Rnd::GetRendererModel() == nullptr ? 0 : Rnd::FontRenderer().GetTextWidth(fontId, ToEcString(text));
}

void Fill(const CGUIRect& rect, std::uint32_t colour)
{
    Rnd::DrawRenderer().FillRect(rect.x1, rect.y1, rect.x2, rect.y2, colour);
}

void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::uint32_t colour)
{
    Rnd::DrawRenderer().DrawLine(x1, y1, x2, y2, colour, kOne);
}

void TopAndBottomLines(const CGUIRect& rect, std::uint32_t colour)
{
    // Through the middle of the first and the last pixel row, so that each line covers one row.
    const int32_t half = kOne / 2;
    // For a rectangle from y 10 to 30 the lines run at 10.5 and 29.5, covering pixel rows 10 and
    // 29.
    Line(rect.x1, rect.y1 + half, rect.x2, rect.y1 + half, colour);
    Line(rect.x1, rect.y2 - half, rect.x2, rect.y2 - half, colour);
}

void Triangle(const CGUIRect& rect, bool up, std::uint32_t colour)
{
    // The mask cuts the centre down to a whole pixel, so the shape looks the same in odd and even
    // sizes: edges at 10 and 31 give 20.5, cut to 20. With cx and cy both 20, an upward triangle
    // has its base from 16 to 24 at y 22 and its tip at y 18.
    const int32_t cx = ((rect.x1 + rect.x2) / 2) & ~0xFFFF;
    const int32_t cy = ((rect.y1 + rect.y2) / 2) & ~0xFFFF;
    const int32_t tip = up ? cy - 2 * kOne : cy + 2 * kOne;
    const int32_t base = up ? cy + 2 * kOne : cy - 2 * kOne;
    const int32_t points[] = {cx - 4 * kOne, base, cx + 4 * kOne, base, cx, tip};
    Rnd::DrawRenderer().FillPolygon(points, 3, colour, kOne, 0);
}

void Image(std::uint32_t image, const CGUIRect& rect, std::uint8_t alpha)
{
    Rnd::DrawRenderer().BlitImageInRect(static_cast<int32_t>(image), rect, true, alpha);
}

TextInterface& RowTextObject(ListRowEntry& entry)
{
    // The scrolling flag is read only while no object exists; changing it later has no effect
    // until entry.text is cleared.
    if (!entry.text) {
        if (entry.scrollingText) {
            auto made = std::make_unique<ScrollingText>(entry.row, std::string(), nullptr, 0, 0, 0);
            made->Init(entry.row, std::string(), 0, 0, 0);
            entry.text = std::move(made);
        } else {
            auto made = std::make_unique<TextObject>(entry.row, std::string(), nullptr, 0, 0, 0);
            made->Init(entry.row, std::string(), 0, 0, 0);
            entry.text = std::move(made);
        }
    }
    return *entry.text;
}

void RowText(ListRowEntry& entry, const std::string& text, const TextStyle& style, std::uint32_t colour)
{
    // These settings are applied once, when this call makes the object. One that was made earlier
    // through RowTextObject keeps the settings it has.
    if (!entry.text) {
        TextInterface& made = RowTextObject(entry);
        made.SetSingleLine(true);
        made.SetMargins(0, 0, kTextMarginPx, kTextMarginPx);
    }
    TextInterface& object = *entry.text;
    // The font is loaded only when it changes; alignment, text and colours are set on each call,
    // since the object still carries those of its last paint.
    if (object.GetFontId() != style.fontId) {
        object.LoadFont(style.fontId);
    }
    object.SetAlignment(style.VerticalAlignment(), style.HorizontalAlignment());
    object.SetText(text);
    object.SetTextColours(colour, colour, colour, colour);
    object.Draw();
}

// The scope must be a named local: a temporary would restore the clip at the end of its own
// statement. Nested scopes unwind in reverse order, each putting back what it found.
ClipScope::ClipScope(const CGUIRect& rect) { Rnd::DrawRenderer().IntersectClipRect(rect, m_saved); }

ClipScope::~ClipScope() { Rnd::DrawRenderer().SetClipRect(m_saved); }

} // namespace ListPainting
