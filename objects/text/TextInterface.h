#pragma once
// The text objects of the screens: a kit text with the runtime's own layout rules (padding,
// margins, a reserve at the right, the fitted layout), rotation, native drawing of very large
// fonts, and the text's sources (a string, a text list with live values, a tag's value). Three
// variants share this interface: TextObject (plain), EditableTextObject (with a cursor) and
// ScrollingText. A text belongs to a kit object, its parent, whose rectangle is the text's area,
// and is drawn when its owner draws. GUI thread only.

#include "platform/kit/CGUIRect.h"
#include "rendering/TextBitmapDrawing.h"

#include <cstdint>
#include <string>

class CGUIObject;
class ItemTextList;
class TagValue;

class TextInterface : public Rnd::TextBitmapSource {
public:
    // Sets parent, text (when not empty) and padding (frame added), then lays out.
    virtual void Init(CGUIObject* parent, const std::string& text, int32_t padX, int32_t padY, int32_t frame) = 0;
    virtual void SetPadding(int32_t padX, int32_t padY, int32_t frame) = 0;
    // Lets the text-measuring front prepare the text (line breaks, extents).
    virtual void PrepareViaRenderer() = 0;
    virtual void SetText(const std::string& text) = 0;
    // The text becomes the parts of the list joined; the list is borrowed.
    virtual void SetTextSource(const ItemTextList* list) = 0;
    virtual void RefreshFromSource() = 0;
    // The text becomes the tag's value text; the tag is borrowed.
    virtual void SetTagValue(TagValue* tag) = 0;
    virtual void RefreshFromTag() = 0;
    virtual TagValue* GetTagValue() const = 0;
    // Draws through the renderer: rotated, natively for large fonts, else by the kit.
    virtual void Draw() = 0;
    // Sets the font; fonts above size 120 also get their native description.
    virtual void LoadFont(uint32_t fontId) = 0;
    // Sets the kit's alignments and adds (never clears) the native alignment bits.
    virtual void SetAlignment(int32_t vertical, int32_t horizontal) = 0;
    virtual void SetRotation(uint16_t degrees) = 0;
    virtual uint16_t GetRotation() const = 0;
    virtual int32_t GetAreaWidth() const = 0;
    virtual int32_t GetAreaHeight() const = 0;
    // Margins in whole pixels inside the padding.
    virtual void SetMargins(int32_t top, int32_t bottom, int32_t left, int32_t right) = 0;
    virtual void SetTextColours(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) = 0;
    // The absolute X of the first character, by the horizontal alignment, rounded up to a pixel.
    virtual int32_t GetTextStartX() = 0;
    virtual void GetTextExtent(int32_t& width, int32_t& height) = 0;
    virtual uint32_t GetFontId() const = 0;
    virtual void Layout() = 0;
    // Plain texts: single-line only when asked and the text has no line feed.
    virtual void SetSingleLine(bool singleLine) = 0;
    // Editable texts: a point relative to the parent to a character index; false for the others.
    virtual bool PositionAtPoint(int32_t x, int32_t y, int32_t& index, int32_t& line) = 0;
    virtual int32_t GetCursorPosition() const = 0;
    virtual void SetCursor(int32_t index, int32_t line) = 0;
    virtual void ShowCursor(bool visible) = 0;
    // Scrolling texts only; the others do nothing or answer false.
    virtual void RestoreScrollGeometry() = 0;
    virtual void SetScrolling(bool on) = 0;
    virtual bool IsScrolling() const = 0;
    // Keeps `width` free at the right edge unless it takes all the room.
    virtual void ReserveRight(int32_t width) = 0;
};
