#pragma once
// The plain text object (on the kit's CGUIText) and the editable one (on CGUIEditableText, with a
// cursor for value entry); see TextInterface.h. Also the two small drawing helpers of texts.

#include "objects/text/TextObjectCore.h"
#include "platform/kit/CGUIText.h"

class ObjectCanvas;
struct TextStyle;

class TextObject final : public TextObjectCore<CGUIText> {
public:
    // area: the text's area, or null for the parent's rectangle.
    TextObject(CGUIObject* parent, const std::string& text, const CGUIRect* area, int32_t padX, int32_t padY,
               int32_t frame);

    // A line feed keeps the text multi-line whatever is asked; with the fit flag the text is laid
    // out again.
    void SetSingleLine(bool singleLine) override;

    // The padding and margins of a text style applied to a text (nothing for null): the frame as
    // padding, then the style's margins (percent of rect's height or width where the style says
    // so) plus the extras, when any of them is not 0.
    static void ApplyStyleMargins(TextInterface* text, const CGUIRect& rect, const TextStyle& style, int32_t frame,
                                  int32_t extraLeft, int32_t extraTop, int32_t extraRight, int32_t extraBottom);
};

class EditableTextObject final : public TextObjectCore<CGUIEditableText> {
public:
    EditableTextObject(CGUIObject* parent, const std::string& text, const CGUIRect* area, int32_t padX, int32_t padY,
                       int32_t frame);

    void SetSingleLine(bool) override {}
    bool PositionAtPoint(int32_t x, int32_t y, int32_t& index, int32_t& line) override;
    void SetCursor(int32_t index, int32_t line) override;
    void ShowCursor(bool visible) override { SetCursorVisible(visible); }
};

// Fills a kit rectangle with a colour.
void FillRectangle(ObjectCanvas& canvas, const CGUIRect& rect, uint32_t colour);
