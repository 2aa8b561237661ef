/*
 * Draws a text object's text onto the current target, upright or turned by quarter turns. Fonts up
 * to kLargestKitFontSize are drawn by the kit, larger ones by the platform's text output in
 * DrawNative. A turned text, or a large one while a GUI bitmap is selected, takes a detour: the
 * visible background is copied into an intermediate bitmap, turned back, the text is drawn upright
 * on it, and the result is copied to the target with the turn. Helper objects change the text
 * object and the wrapper only for the time of the drawing.
 */
#include "rendering/TextBitmapDrawing.h"

#include "platform/kit/CGUIObject.h"
#include "platform/kit/eGML/eGML_Bitmap.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "utility/CharsetConversion.h"

#include <algorithm>
#include <memory>

namespace Rnd {

namespace {

// right and bottom are the first pixels outside, so that Width and Height need no correction.
struct PixelBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// The area object's rectangle in whole pixels: integer parts of its position and size.
PixelBox AreaPixels(const CGUIObject& area)
{
    const CGUIRect abs = area.GetAbsRect();
    PixelBox box;
    box.left = abs.x1 >> 16;
    box.top = abs.y1 >> 16;
    // The right edge comes from the whole part of the width, not from x2: a start of 1.5 and a
    // width of 2.5 give 1 to 3, although x2 is 4.0. The size thus does not vary with the fraction
    // of the position.
    box.right = box.left + (abs.GetWidth() >> 16);
    box.bottom = box.top + (abs.GetHeight() >> 16);
    return box;
}

void DrawNative(TextBitmapSource& text, const KitPixelRect& rect, KitDeviceContext& context)
{
    const KitLogFont* font = text.GetSystemFont();
    if (font == nullptr) {
        return;
    }
    uint32_t colour = 0;
    uint32_t unused = 0;
    // Only the first colour is needed; the other three results share one variable that is never
    // read.
    text.GetTextColours(colour, unused, unused, unused);
    const std::u16string wide = KTN::Utility::Utf8ToWide(FromEcString(text.GetKitText()));
    const uint32_t format = text.GetAlignmentFlags() |
                            (text.IsSingleLine() ? KitTextFormat::SingleLine : KitTextFormat::WordBreak) |
                            KitTextFormat::EndEllipsis;
    context.DrawText(wide, rect, format, colour & 0xFFFFFFu, *font);
}

int32_t TurnOf(int32_t angle)
{
    switch (angle) {
    case 90: return kQuarterTurn;
    case 180: return kHalfTurn;
    case 270: return kThreeQuarterTurn;
    default: return 0;
    }
}

// The way back of a turn.
int32_t ReverseTurnOf(int32_t angle)
{
    switch (angle) {
    case 90: return kThreeQuarterTurn;
    case 180: return kHalfTurn;
    case 270: return kQuarterTurn;
    default: return 0;
    }
}

// Copies w x h pixels from (sx, sy) of source to (dx, dy) of target, turned by the 16.16 turn.
void CopyTurned(const eGML_Bitmap& source, eGML_Bitmap& target, int32_t sx, int32_t sy, int32_t w, int32_t h,
                int32_t dx, int32_t dy, int32_t turn)
{
    if (turn == 0) {
        source.CopyRect(target, sx, sy, w, h, dx, dy, 0, 255);
    } else {
        source.RotatedCopy(target, sx, sy, w, h, dx, dy, turn, 0x10000, 0x10000, 255);
    }
}

// The place of the whole text inside an intermediate that holds the visible part upright.
PixelBox TextPlaceInIntermediate(const PixelBox& o, const PixelBox& v, int32_t angle)
{
    // Works from the whole area, so that line breaks and alignment stay the same when part of it
    // lies off the target. An area from -10 to 90 in x, visible from 0, starts at -10 when
    // upright. At 90 degrees it runs from 0 to 100 down an intermediate only 90 high, so the same
    // 10 pixels fall off at the bottom.
    const int32_t w = o.Width();
    const int32_t h = o.Height();
    PixelBox place;
    switch (angle) {
    case 90:
        place.left = o.top - v.top;
        place.top = v.right - o.right;
        place.right = place.left + h;
        place.bottom = place.top + w;
        break;
    case 180:
        place.left = v.right - o.right;
        place.top = v.bottom - o.bottom;
        place.right = place.left + w;
        place.bottom = place.top + h;
        break;
    case 270:
        place.left = v.bottom - o.bottom;
        place.top = o.left - v.left;
        place.right = place.left + h;
        place.bottom = place.top + w;
        break;
    default:
        place.left = o.left - v.left;
        place.top = o.top - v.top;
        place.right = place.left + w;
        place.bottom = place.top + h;
        break;
    }
    return place;
}

// Lays the text box out across its area object for the time of a drawing turned by a quarter:
// position and size exchange their axes, so that the text runs along the turned area.
class SidewaysTextBox {
public:
    SidewaysTextBox(TextBitmapSource& text, bool sideways)
        : m_text(text), m_sideways(sideways), m_x(text.GetTextXPos()), m_y(text.GetTextYPos()),
          m_width(text.GetTextWidth()), m_height(text.GetTextHeight())
    {
        if (m_sideways) {
            // A box at x 2, y 5 of 80 by 20 becomes x 5, y 2 of 20 by 80. The destructor writes
            // the saved values back.
            Apply(m_y, m_x, m_height, m_width);
        }
    }
    ~SidewaysTextBox()
    {
        if (m_sideways) {
            Apply(m_x, m_y, m_width, m_height);
        }
    }
    SidewaysTextBox(const SidewaysTextBox&) = delete;
    SidewaysTextBox& operator=(const SidewaysTextBox&) = delete;

private:
    void Apply(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        m_text.SetTextXPos(x);
        m_text.SetTextYPos(y);
        m_text.SetTextWidth(width);
        m_text.SetTextHeight(height);
    }

    TextBitmapSource& m_text;
    bool m_sideways;
    int32_t m_x;
    int32_t m_y;
    int32_t m_width;
    int32_t m_height;
};

// A GUI bitmap of the kit for the time of one drawing.
class KitTextCopy {
public:
    KitTextCopy(CGfxWrap& gfx, int32_t width, int32_t height)
        : m_gfx(gfx), m_id(gfx.CreateGUIBitmap(width, height))
    {
    }
    ~KitTextCopy()
    {
        // An id of 0 stands for no bitmap, so there is nothing to delete.
        if (m_id != 0) {
            m_gfx.DeleteGUIBitmap(m_id);
        }
    }
    KitTextCopy(const KitTextCopy&) = delete;
    KitTextCopy& operator=(const KitTextCopy&) = delete;

    eGML_Bitmap* Bitmap() const { return m_id == 0 ? nullptr : m_gfx.GetGUIBitmap(m_id); }

    // Draws the text with the kit into the bitmap at the place given in pixels; the text's area
    // object is replaced meanwhile and the kit's target, clip and area object come back after.
    void DrawText(TextBitmapSource& text, const PixelBox& place)
    {
        // The clip is read before the target changes and is dropped afterwards, since it is given
        // in the old target's coordinates and would cut the text in the small bitmap.
        CGUIRect clip;
        m_gfx.GetCliprect(clip);
        const bool clipSet = m_gfx.IsCliprectSet();
        const uint32_t previous = m_gfx.SelectGUIBitmap(m_id);
        m_gfx.ResetCliprect();
        CGUIObject area(nullptr, CGUIRect::FromPixels(place.left, place.top, place.right, place.bottom));
        CGUIObject* own = text.GetParent();
        text.SetParent(&area);
        text.DrawKitText();
        // Has to happen before the function ends, because area is a local object and the text
        // would keep a pointer to it.
        text.SetParent(own);
        m_gfx.SelectGUIBitmap(previous);
        if (clipSet) {
            m_gfx.SetCliprect(clip);
        } else {
            m_gfx.ResetCliprect();
        }
    }

private:
    CGfxWrap& m_gfx;
    uint32_t m_id;
};

} // namespace

void DrawBitmap(TextBitmapSource& text)
{
    if (text.GetFontSize() <= kLargestKitFontSize) {
        text.DrawKitText();
        return;
    }
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (gfx == nullptr || text.GetParent() == nullptr) {
        return;
    }
    // With a GUI bitmap selected, large text takes the way through the intermediate with angle 0,
    // where both copies are plain ones.
    if (gfx->GetCurrentGUIBitmap() != 0) {
        DrawBitmapRotated(text, 0);
        return;
    }
    eGML_Bitmap* target = gfx->GetTarget();
    if (target == nullptr) {
        return;
    }
    const PixelBox o = AreaPixels(*text.GetParent());
    KitDeviceContext context(target);
    DrawNative(text, KitPixelRect{o.left, o.top, o.Width(), o.Height()}, context);
}

void DrawBitmapRotated(TextBitmapSource& text, int32_t angle)
{
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) {
        return;
    }
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    eGML_Bitmap* target = gfx == nullptr ? nullptr : gfx->GetTarget();
    if (target == nullptr || gfx->GetScreen() == nullptr || text.GetParent() == nullptr) {
        return;
    }
    const PixelBox o = AreaPixels(*text.GetParent());
    // Cuts the area down to the target, so that the intermediate is no larger than what can be
    // seen and the copies stay inside the target.
    const PixelBox v{std::max(o.left, 0), std::max(o.top, 0), std::min(o.right, target->GetWidth()),
                     std::min(o.bottom, target->GetHeight())};
    if (v.Width() < 1 || v.Height() < 1) {
        return;
    }
    const bool turnedSideways = angle == 90 || angle == 270;
    // A visible part of 90 by 20 needs an intermediate of 20 by 90 for the quarter turns.
    const int32_t width = turnedSideways ? v.Height() : v.Width();
    const int32_t height = turnedSideways ? v.Width() : v.Height();
    KitTextCopy copy(*gfx, width, height);
    eGML_Bitmap* intermediate = copy.Bitmap();
    if (intermediate == nullptr) {
        return;
    }
    // Brings the background along, turned the opposite way. The last copy writes the whole
    // rectangle back, so pixels without text must already hold what was there, and glyph edges
    // need it to blend with.
    CopyTurned(*target, *intermediate, v.left, v.top, v.Width(), v.Height(), 0, 0, ReverseTurnOf(angle));
    const PixelBox place = TextPlaceInIntermediate(o, v, angle);
    if (text.GetFontSize() <= kLargestKitFontSize) {
        // Only the kit's drawing needs the exchanged text box; DrawNative works from the rectangle
        // it is given.
        const SidewaysTextBox layout(text, turnedSideways);
        copy.DrawText(text, place);
    } else {
        KitDeviceContext context(intermediate);
        DrawNative(text, KitPixelRect{place.left, place.top, place.Width(), place.Height()}, context);
    }
    CopyTurned(*intermediate, *target, 0, 0, width, height, v.left, v.top, TurnOf(angle));
}

} // namespace Rnd
