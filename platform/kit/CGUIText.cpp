/*
 * Lays out a text as lines, draws them aligned inside a box, and adds a cursor for editable text.
 * Setters that affect line breaks or widths only mark LayoutDirty; PrepareText rebuilds the lines,
 * their widths and the extent when drawing or a query next needs them. Position, alignment and
 * colours are read at draw time and need no new layout. The font wrapper is shared state, so the
 * font is selected before each measurement or draw. m_fontRequested records whether this text
 * holds a font reference to give back, and BeginClip must be paired with EndClip.
 */
#include "platform/kit/CGUIText.h"

#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUIObject.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/KitTextLayout.h"
#include "platform/kit/gfx/CFntWrap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

CGUIText::CGUIText(CGUIObject* parent, const EcString& text, int32_t x, int32_t y, bool singleLine)
    : TextXPos(x), TextYPos(y), SingleLine(singleLine), m_parent(parent), m_text(text) {}

CGUIText::CGUIText(const CGUIText& other)
    : TextXPos(other.TextXPos), TextYPos(other.TextYPos), TextWidth(other.TextWidth), TextHeight(other.TextHeight),
      SingleLine(other.SingleLine), HorizontalAlignment(other.HorizontalAlignment),
      VerticalAlignment(other.VerticalAlignment), TextFontID(other.TextFontID), LayoutDirty(true),
      ReferenceObject(other.ReferenceObject), UseReferenceObject(other.UseReferenceObject), m_parent(other.m_parent),
      m_text(other.m_text), m_colors(other.m_colors) {
    // Each text frees its own font reference, so a copy needs one of its own. The lines are not
    // copied; the dirty flag makes the copy build them.
    if (other.m_fontRequested && TextFontID != 0) {
        m_fontRequested = CGUIResourceManager::GetInstance().RequestFontResource(TextFontID);
    }
}

CGUIText& CGUIText::operator=(const CGUIText& other) {
    if (this != &other) {
        // The copy requests its font before the old one is freed, so a font that both texts use
        // stays requested throughout.
        CGUIText copy(other);
        if (m_fontRequested) {
            CGUIResourceManager::GetInstance().FreeFontResource(TextFontID);
        }
        TextXPos = copy.TextXPos;
        TextYPos = copy.TextYPos;
        TextWidth = copy.TextWidth;
        TextHeight = copy.TextHeight;
        SingleLine = copy.SingleLine;
        HorizontalAlignment = copy.HorizontalAlignment;
        VerticalAlignment = copy.VerticalAlignment;
        TextFontID = copy.TextFontID;
        LayoutDirty = true;
        ReferenceObject = copy.ReferenceObject;
        UseReferenceObject = copy.UseReferenceObject;
        m_parent = copy.m_parent;
        m_text = copy.m_text;
        m_colors = copy.m_colors;
        m_fontRequested = copy.m_fontRequested;
        copy.m_fontRequested = false; // the reference moved to this text
    }
    return *this;
}

CGUIText::~CGUIText() {
    // A text destroyed between BeginClip and EndClip would leave its clip rectangle on the shared
    // graphics object.
    if (m_clipping) {
        EndClip();
    }
    if (m_fontRequested) {
        CGUIResourceManager::GetInstance().FreeFontResource(TextFontID);
    }
}

void CGUIText::SetTextString(const EcString& text) {
    // Lists set the text of every shown row on every frame; an unchanged text keeps its lines.
    if (text == m_text) {
        return;
    }
    m_text = text;
    LayoutDirty = true;
}

void CGUIText::SetFont(FontResource_t font) {
    CGUIResourceManager& resources = CGUIResourceManager::GetInstance();
    // The old font must be freed while TextFontID still names it.
    if (m_fontRequested) {
        resources.FreeFontResource(TextFontID);
        m_fontRequested = false;
    }
    TextFontID = font;
    if (font != 0) {
        m_fontRequested = resources.RequestFontResource(font);
    }
    LayoutDirty = true;
}

// A negative width becomes 0, and 0 switches wrapping off in PrepareText and BreakText.
void CGUIText::SetTextWidth(int32_t width) {
    const int32_t wanted = std::max(0, width);
    if (wanted != TextWidth) {
        TextWidth = wanted;
        LayoutDirty = true;
    }
}

void CGUIText::SetTextHeight(int32_t height) {
    const int32_t wanted = std::max(0, height);
    if (wanted != TextHeight && !SingleLine) {
        LayoutDirty = true;
    }
    TextHeight = wanted;
}

void CGUIText::SetSingleLine(bool singleLine) {
    if (singleLine != SingleLine) {
        SingleLine = singleLine;
        LayoutDirty = true;
    }
}

void CGUIText::SetAlignment(int32_t horizontal, int32_t vertical) {
    HorizontalAlignment = horizontal;
    VerticalAlignment = vertical;
}

void CGUIText::SetTextColors(uint32_t normal, uint32_t pressed, uint32_t focused, uint32_t grayed) {
    m_colors = {normal, pressed, focused, grayed};
}

// The first matching state wins: a parent that is disabled and focused shows the grayed colour,
// and one that is pressed and focused the pressed colour. Without a parent the normal colour
// applies.
uint32_t CGUIText::GetCurrentColor() const {
    if (m_parent != nullptr) {
        if (m_parent->GrayedOut || m_parent->Disabled) {
            return m_colors[COLOR_GRAYED];
        }
        if (CGUIEventHandler::GetInstance().GetPressedObject() == m_parent) {
            return m_colors[COLOR_PRESSED];
        }
        if (m_parent->IsFocussed()) {
            return m_colors[COLOR_FOCUSED];
        }
    }
    return m_colors[COLOR_NORMAL];
}

int32_t CGUIText::MeasureLine(const EcString& line) const {
    CFntWrap* fonts = CFntWrap::GetInstance();
    if (fonts == nullptr) {
        return 0;
    }
    fonts->SetFont(TextFontID);
    int32_t width = 0;
    int32_t height = 0;
    fonts->MeasureText(line, width, height);
    return width;
}

int32_t CGUIText::GetLineHeight() const {
    CFntWrap* fonts = CFntWrap::GetInstance();
    if (fonts == nullptr) {
        return 0;
    }
    fonts->SetFont(TextFontID);
    // Ascent and descent are already 16.16, while GetFontMetric counts in pixels and must be
    // converted before adding: 12 px, 3 px and 2 give 17 px.
    return fonts->GetAscent() + fonts->GetDescent() + Fixed16::FromPixels(fonts->GetFontMetric());
}

// Works on its arguments and the current font and leaves the cached lines untouched, so callers
// can try other widths. Single-line mode drops line breaks without putting a space in their place,
// so "ab" and "cd" on two lines become "abcd", and it returns one line even for an empty text.
std::vector<EcString> CGUIText::BreakText(const EcString& text, int32_t width, bool singleLine) const {
    std::vector<EcString> lines;
    if (singleLine) {
        std::u32string line;
        for (char32_t c : text.GetCodePoints()) {
            if (c != U'\n' && c != U'\r') {
                line.push_back(c);
            }
        }
        lines.emplace_back(line);
        return lines;
    }
    const auto measure = [this](const std::u32string& part) { return static_cast<int64_t>(MeasureLine(EcString(part))); };
    for (std::u32string& line : KitTextLayout::BreakLines(text.GetCodePoints(), width, width > 0, measure)) {
        lines.emplace_back(std::move(line));
    }
    return lines;
}

void CGUIText::PrepareText() {
    if (!LayoutDirty) {
        return;
    }
    m_lines.clear();
    m_lineWidths.clear();
    const std::u32string& points = m_text.GetCodePoints();
    const bool measured = CFntWrap::GetInstance() != nullptr;
    // Most texts are one line that fits (a value, a label): measured once, never broken.
    const bool oneLine = points.find_first_of(U"\r\n") == std::u32string::npos;
    const int32_t width = oneLine ? MeasureLine(m_text) : 0;
    // In a box 100 px wide, a text without breaks takes this branch at 80 px and goes to BreakText
    // at 120 px, unless SingleLine is set; a width of 0 accepts any length.
    if (oneLine && (SingleLine || TextWidth <= 0 || width <= TextWidth)) {
        m_lines.push_back(m_text);
        m_lineWidths.push_back(width);
    } else {
        m_lines = BreakText(m_text, TextWidth, SingleLine);
        for (const EcString& line : m_lines) {
            m_lineWidths.push_back(MeasureLine(line));
        }
    }
    m_extentWidth = 0;
    for (const int32_t lineWidth : m_lineWidths) {
        m_extentWidth = std::max(m_extentWidth, lineWidth);
    }
    // Without a font wrapper the widths are all 0 and tell nothing. Clearing them makes the counts
    // differ, which tells DoDraw to measure the lines itself.
    if (!measured) {
        m_lineWidths.clear();
    }
    // The product is 64-bit because 16.16 in an int32 ends just below 32768 px, and 2000 lines of
    // 20 px already make 40000.
    m_extentHeight = Fixed16::Saturate(int64_t{GetLineHeight()} * static_cast<int64_t>(m_lines.size()));
    LayoutDirty = false;
}

// The reference points into the cache, which the next layout clears; take a copy to keep lines
// across a change.
const std::vector<EcString>& CGUIText::GetLines() {
    PrepareText();
    return m_lines;
}

void CGUIText::GetTextExtent(int32_t& width, int32_t& height) {
    PrepareText();
    width = m_extentWidth;
    height = m_extentHeight;
}

void CGUIText::GetSingleLineExtent(int32_t& width, int32_t& height) {
    const std::vector<EcString> lines = BreakText(m_text, 0, true);
    width = lines.empty() ? 0 : MeasureLine(lines.front());
    height = GetLineHeight();
}

int32_t CGUIText::GetHeightOfWrappedText(int32_t width) {
    return Fixed16::Saturate(int64_t{GetLineHeight()} * static_cast<int64_t>(BreakText(m_text, width, false).size()));
}

// The reference object counts only if both flag and pointer are set; otherwise the parent is the
// base. With neither, the text position is itself absolute.
int32_t CGUIText::GetAbsTextXPos() const {
    const CGUIObject* base = UseReferenceObject && ReferenceObject ? ReferenceObject : m_parent;
    return Fixed16::Add(base ? base->GetAbsXPos() : 0, GetTextXPos());
}

int32_t CGUIText::GetAbsTextYPos() const {
    const CGUIObject* base = UseReferenceObject && ReferenceObject ? ReferenceObject : m_parent;
    return Fixed16::Add(base ? base->GetAbsYPos() : 0, GetTextYPos());
}

int32_t CGUIText::LineStartX(int32_t lineWidth) const {
    const int32_t left = GetAbsTextXPos();
    // The spare room is negative for a line wider than the box. At width 100 and line width 120 it
    // is -20: a centred line starts 10 to the left and overhangs both sides equally, an
    // end-aligned one starts 20 to the left and keeps its right edge flush.
    const int64_t spare = int64_t{GetTextWidth()} - lineWidth;
    switch (HorizontalAlignment) {
    case ALIGN_CENTER:
        return Fixed16::RoundToPixel(Fixed16::Saturate(left + spare / 2));
    case ALIGN_END:
        return Fixed16::RoundToPixel(Fixed16::Saturate(left + spare));
    default:
        return Fixed16::RoundToPixel(left);
    }
}

int32_t CGUIText::BlockStartY(int32_t blockHeight) const {
    const int32_t top = GetAbsTextYPos();
    // Three lines of 20 px in a box of 100 leave 40: the block starts 20 down when centred and 40
    // down when aligned to the end. Other alignment values start at the top.
    const int64_t spare = int64_t{GetTextHeight()} - blockHeight;
    switch (VerticalAlignment) {
    case ALIGN_CENTER:
        return Fixed16::RoundToPixel(Fixed16::Saturate(top + spare / 2));
    case ALIGN_END:
        return Fixed16::RoundToPixel(Fixed16::Saturate(top + spare));
    default:
        return Fixed16::RoundToPixel(top);
    }
}

void CGUIText::DoDraw() {
    CFntWrap* fonts = CFntWrap::GetInstance();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (fonts == nullptr || gfx == nullptr) {
        return;
    }
    PrepareText();
    const int32_t lineHeight = GetLineHeight();
    int32_t y = BlockStartY(Fixed16::Saturate(int64_t{lineHeight} * static_cast<int64_t>(m_lines.size())));
    const uint32_t savedColor = gfx->GetForegroundColor();
    gfx->SetForegroundColor(GetCurrentColor());
    const bool measured = m_lineWidths.size() == m_lines.size();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int32_t x = LineStartX(measured ? m_lineWidths[i] : MeasureLine(m_lines[i]));
        fonts->SetFont(TextFontID);
        fonts->DrawText(m_lines[i], x, y);
        y = Fixed16::Add(y, lineHeight);
    }
    gfx->SetForegroundColor(savedColor);
}

void CGUIText::BeginClip() {
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    // A second BeginClip is ignored; it would save the text's own rectangle, and EndClip could not
    // restore the outer one.
    if (gfx == nullptr || m_parent == nullptr || m_clipping) {
        return;
    }
    m_savedClipSet = gfx->IsCliprectSet();
    gfx->GetCliprect(m_savedClip);
    const CGUIRect parent = m_parent->GetAbsRect();
    gfx->SetCliprect(m_savedClipSet ? parent.Intersect(m_savedClip) : parent);
    m_clipping = true;
}

void CGUIText::EndClip() {
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (gfx == nullptr || !m_clipping) {
        return;
    }
    if (m_savedClipSet) {
        gfx->SetCliprect(m_savedClip);
    } else {
        gfx->ResetCliprect();
    }
    m_clipping = false;
}

CGUIEditableText::CGUIEditableText(CGUIObject* parent, const EcString& text, int32_t x, int32_t y, int32_t width,
                                   bool /*flag*/)
    : CGUIText(parent, text, x, y, false) {
    SetTextWidth(width);
}

// The index may equal the length, which is the place after the last character. The line has no
// upper limit here; DoDraw finds the line from the index.
void CGUIEditableText::SetCursor(int32_t index, int32_t line) {
    const auto length = static_cast<int32_t>(GetTextString().GetLength());
    m_cursorIndex = std::clamp(index, 0, length);
    m_cursorLine = std::max(0, line);
    if (m_cursorVisible && GetParentObject() != nullptr) {
        GetParentObject()->Invalidate();
    }
}

void CGUIEditableText::SetCursorVisible(bool visible) {
    if (visible == m_cursorVisible) {
        return;
    }
    m_cursorVisible = visible;
    if (GetParentObject() != nullptr) {
        GetParentObject()->Invalidate();
    }
}

void CGUIEditableText::PositionAtPoint(int32_t x, int32_t y, int32_t& index, int32_t& line) {
    const std::vector<EcString>& lines = GetLines();
    const int32_t lineHeight = GetLineHeight();
    const int32_t parentX = GetParentObject() ? GetParentObject()->GetAbsXPos() : 0;
    const int32_t parentY = GetParentObject() ? GetParentObject()->GetAbsYPos() : 0;
    const int32_t blockTop =
        Fixed16::Sub(BlockStartY(Fixed16::Saturate(int64_t{lineHeight} * static_cast<int64_t>(lines.size()))), parentY);
    int32_t lineIndex = lineHeight > 0 ? Fixed16::Sub(y, blockTop) / lineHeight : 0;
    lineIndex = std::clamp(lineIndex, 0, std::max(0, static_cast<int32_t>(lines.size()) - 1));
    int32_t before = 0;
    for (int32_t i = 0; i < lineIndex; ++i) {
        before += static_cast<int32_t>(lines[i].GetLength());
    }
    int32_t column = 0;
    if (!lines.empty()) {
        const EcString& text = lines[lineIndex];
        const int32_t start = Fixed16::Sub(LineStartX(MeasureLine(text)), parentX);
        // The character boundary nearest to x.
        int64_t bestDistance = INT64_MAX;
        // k includes the length so that the end of the line can be hit. With edges at 0, 8 and 16,
        // x = 11 is nearest to 8, so column 1; on a tie, as at x = 12, the earlier edge stays.
        for (size_t k = 0; k <= text.GetLength(); ++k) {
            const int32_t edge = Fixed16::Add(start, MeasureLine(text.SubString(0, k)));
            const int64_t distance = std::abs(int64_t{edge} - x);
            if (distance < bestDistance) {
                bestDistance = distance;
                column = static_cast<int32_t>(k);
            }
        }
    }
    index = std::clamp(before + column, 0, static_cast<int32_t>(GetTextString().GetLength()));
    line = lineIndex;
}

void CGUIEditableText::DoDraw() {
    CGUIText::DoDraw();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!m_cursorVisible || gfx == nullptr) {
        return;
    }
    const std::vector<EcString>& lines = GetLines();
    const int32_t lineHeight = GetLineHeight();
    int32_t remaining = m_cursorIndex;
    int32_t lineIndex = 0;
    for (; lineIndex + 1 < static_cast<int32_t>(lines.size()); ++lineIndex) {
        const auto length = static_cast<int32_t>(lines[lineIndex].GetLength());
        if (remaining <= length) {
            break;
        }
        remaining -= length;
    }
    const EcString current = lines.empty() ? EcString() : lines[lineIndex];
    const int32_t x =
        Fixed16::Add(LineStartX(MeasureLine(current)), MeasureLine(current.SubString(0, static_cast<size_t>(remaining))));
    // An empty list counts as one line, so the cursor is aligned as if a line were there.
    const int64_t blockHeight = int64_t{lineHeight} * static_cast<int64_t>(std::max<size_t>(1, lines.size()));
    const int32_t y = Fixed16::Saturate(int64_t{BlockStartY(Fixed16::Saturate(blockHeight))} + int64_t{lineHeight} * lineIndex);
    const uint32_t saved = gfx->GetForegroundColor();
    gfx->SetForegroundColor(GetCurrentColor());
    gfx->PlainFilledRect(x, y, Fixed16::Add(x, Fixed16::kOne), Fixed16::Add(y, lineHeight));
    gfx->SetForegroundColor(saved);
}
