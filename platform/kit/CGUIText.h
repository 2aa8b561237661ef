#pragma once
// A text of the kit. It is no object of the tree: it belongs to a parent object, whose absolute
// origin (or that of a reference object) its box is placed against, and it is drawn when its
// owner draws it. Copyable, so that one blank text can be copied for every text object.
//
// Layout: with SingleLine the whole text is one line ("\n" ignored); otherwise "\n" breaks and
// lines wrap at spaces to TextWidth (a longer word breaks between characters). The line height
// is the font's ascent + descent + line gap. The block is aligned in the box by
// HorizontalAlignment / VerticalAlignment (0 left/top, 1 centre, 2 right/bottom).
// Colour by state of the parent: 3 when it is grayed out or disabled, else 1 when it is the
// pressed object, else 2 when it has the focus, else 0.

#include "platform/kit/EcString.h"
#include "platform/kit/gfx/CGfxWrap.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGUIObject;

class CGUIText {
public:
    enum Alignment : int32_t { ALIGN_START = 0, ALIGN_CENTER = 1, ALIGN_END = 2 };
    enum ColorState : int32_t { COLOR_NORMAL = 0, COLOR_PRESSED = 1, COLOR_FOCUSED = 2, COLOR_GRAYED = 3 };

    CGUIText(CGUIObject* parent, const EcString& text, int32_t x, int32_t y, bool singleLine = false);
    CGUIText(const CGUIText& other);
    CGUIText& operator=(const CGUIText& other);
    virtual ~CGUIText();

    CGUIObject* GetParentObject() const { return m_parent; }
    void SetParentObject(CGUIObject* parent) { m_parent = parent; }

    // --- the text ---
    virtual void SetTextString(const EcString& text);
    const EcString& GetTextString() const { return m_text; }

    // --- font: releases the previous font resource and requests the new one ---
    virtual void SetFont(FontResource_t font);
    FontResource_t GetFont() const { return TextFontID; }

    // --- box (16.16, relative to the parent); negative sizes become 0 ---
    virtual void SetTextXPos(int32_t x) { TextXPos = x; }
    virtual void SetTextYPos(int32_t y) { TextYPos = y; }
    virtual void SetTextWidth(int32_t width);
    virtual void SetTextHeight(int32_t height);
    virtual int32_t GetTextXPos() const { return TextXPos; }
    virtual int32_t GetTextYPos() const { return TextYPos; }
    virtual int32_t GetTextWidth() const { return TextWidth; }
    virtual int32_t GetTextHeight() const { return TextHeight; }
    virtual void SetSingleLine(bool singleLine);
    bool IsSingleLine() const { return SingleLine; }
    void SetAlignment(int32_t horizontal, int32_t vertical);

    // --- colours ---
    void SetTextColors(uint32_t normal, uint32_t pressed, uint32_t focused, uint32_t grayed);
    void DropColorPropertyLinks() {}
    uint32_t GetTextColor(int32_t state) const { return m_colors[static_cast<size_t>(state & 3)]; }
    uint32_t GetCurrentColor() const;

    void SetReferenceObject(CGUIObject* object) { ReferenceObject = object; }
    void SetUseReferenceObject(bool use) { UseReferenceObject = use; }

    // --- layout and measuring ---
    // Breaks the lines and measures them, only when the layout is dirty.
    virtual void PrepareText();
    void SetLayoutDirty(bool dirty = true) { LayoutDirty = dirty; }
    // Width of the widest line and height of all lines.
    void GetTextExtent(int32_t& width, int32_t& height);
    // The whole text as one line.
    void GetSingleLineExtent(int32_t& width, int32_t& height);
    // Height of the text wrapped to the width.
    int32_t GetHeightOfWrappedText(int32_t width);
    int32_t GetLineHeight() const;
    const std::vector<EcString>& GetLines();

    // --- drawing ---
    virtual void DoDraw();
    // Clips to the parent's absolute rectangle; EndClip restores what was in force.
    void BeginClip();
    void EndClip();
    // Absolute origin of the box (the reference object's or the parent's origin + TextX/YPos).
    int32_t GetAbsTextXPos() const;
    int32_t GetAbsTextYPos() const;

    // Properties, named as the kit's streams name them.
    int32_t TextXPos;
    int32_t TextYPos;
    int32_t TextWidth = 0;
    int32_t TextHeight = 0;
    bool SingleLine;
    int32_t HorizontalAlignment = ALIGN_START;
    int32_t VerticalAlignment = ALIGN_START;
    FontResource_t TextFontID = 0;
    bool LayoutDirty = true;
    CGUIObject* ReferenceObject = nullptr;
    bool UseReferenceObject = false;

protected:
    std::vector<EcString> BreakText(const EcString& text, int32_t width, bool singleLine) const;
    int32_t MeasureLine(const EcString& line) const;
    // Left edge of a line of the width inside the box (16.16, absolute).
    int32_t LineStartX(int32_t lineWidth) const;
    int32_t BlockStartY(int32_t blockHeight) const;

private:
    CGUIObject* m_parent;
    EcString m_text;
    std::array<uint32_t, 4> m_colors{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF808080u};
    std::vector<EcString> m_lines;
    // The lines' widths, measured once with the lines (empty while no font engine measured them).
    std::vector<int32_t> m_lineWidths;
    int32_t m_extentWidth = 0;
    int32_t m_extentHeight = 0;
    bool m_fontRequested = false;
    CGUIRect m_savedClip;
    bool m_savedClipSet = false;
    bool m_clipping = false;
};

// A text with a cursor for value entry.
class CGUIEditableText : public CGUIText {
public:
    CGUIEditableText(CGUIObject* parent, const EcString& text, int32_t x, int32_t y, int32_t width, bool flag = false);

    // index: character position (0..length); line: the line it is on.
    void SetCursor(int32_t index, int32_t line);
    int32_t GetCursorIndex() const { return m_cursorIndex; }
    int32_t GetCursorLine() const { return m_cursorLine; }
    // Redraws the parent when the flag changes.
    void SetCursorVisible(bool visible);
    bool IsCursorVisible() const { return m_cursorVisible; }
    // Point relative to the parent (16.16) -> the character index before which it lies (clamped to
    // the text length) and its line.
    void PositionAtPoint(int32_t x, int32_t y, int32_t& index, int32_t& line);

    void DoDraw() override;

private:
    int32_t m_cursorIndex = 0;
    int32_t m_cursorLine = 0;
    bool m_cursorVisible = false;
};
