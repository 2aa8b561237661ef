#pragma once
// Pieces the three system-message windows share: the colour of a message level, a plain button,
// a text on an object, and the keeper that gives the input focus back when a window goes.

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIText.h"
#include "platform/kit/gfx/CGfxWrap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One pixel in the kit's 16.16 fixed-point coordinates.
inline constexpr int32_t Px = 1 << 16;

// Info 0xFF00FF00, warning 0xFFFF9933, error 0xFFFF0000; any other level throws
// std::logic_error("System message level not supported").
uint32_t SystemMessageLevelColour(int32_t level);

// One text line's height in a font (16.16).
int32_t SystemMessageLineHeight(FontResource_t font);

// Fills the rectangle (absolute 16.16) with an ARGB colour.
void FillSystemMessageRect(const CGUIRect& rect, uint32_t argb);
// A frame of `width` pixels along the inside of the rectangle.
void DrawSystemMessageFrame(const CGUIRect& rect, int32_t widthPixels, uint32_t argb);

// A text object: the text drawn in its rectangle, opaque black by default.
class SystemMessageTextObject final : public CGUIObject {
public:
    SystemMessageTextObject(CGUICompositeObject* parent, const CGUIRect& rect, const std::string& text,
                            FontResource_t font, bool wrap);
    void SetText(const std::string& text);
    std::string GetText() const { return m_text.GetTextString().ToUtf8(); }
    CGUIText& Text() { return m_text; }
    bool DoDraw() override;

private:
    CGUIText m_text;
};

// A button: background 0xFFC0C0C0 with a picture (a kit image) or a text, acting when it is
// released over itself (the kit's click).
class SystemMessageButton final : public CGUIObject {
public:
    SystemMessageButton(CGUICompositeObject* parent, const CGUIRect& rect, ImageResource_t image,
                        const std::string& text, FontResource_t font, std::function<void()> onRelease);
    bool DoDraw() override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override;

private:
    ImageResource_t m_image;
    CGUIText m_text;
    std::function<void()> m_onRelease;
    bool m_pressed = false;
};

// Records the object holding the input focus when a window is built and hands it back when
// the window goes, if it can still take it.
class FocusKeeper {
public:
    FocusKeeper();
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;
    // The focus is not given back (the window goes for good).
    void Forget() { m_focus = nullptr; }

private:
    CGUIObject* m_focus;
};
