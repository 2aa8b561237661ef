/*
 * Builds a 320 x 240 screen whose parts draw themselves through the graphics wrapper. DemoScreen
 * first makes its font and picture available, then hangs a panel under the caller's root and the
 * other objects under that panel. Input comes back by two routes: the button appends the name of
 * each event to a log owned by the caller, and the slider writes its new value into a text, which
 * then asks to be redrawn. The root and the log must therefore outlive the use of the screen.
 */
#pragma once
// A small kit screen for the display tests: a panel with a title text, a picture with alpha, a
// button that records its events, a value text and a slider.

#include "tests/platform/kit/ImageEncoders.h"
#include "tests/platform/kit/KitTestSupport.h"

#include "platform/kit/CGUISlider.h"
#include "platform/kit/CGUIText.h"
#include "platform/kit/FixedPoint.h"

#include <string>
#include <vector>

namespace DisplayTest {

constexpr int32_t Px(int32_t pixels) { return Fixed16::FromPixels(pixels); }

class Panel : public CGUICompositeObject {
public:
    Panel(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t colour)
        : CGUICompositeObject(parent, rect), m_colour(colour) {}
    // Fills the absolute rectangle, because the wrapper draws in screen coordinates and not
    // relative to the parent.
    bool DoDraw() override {
        const CGUIRect r = GetAbsRect();
        CGfxWrap::GetInstance()->SetForegroundColor(m_colour);
        CGfxWrap::GetInstance()->FilledRect(r.x1, r.y1, r.x2, r.y2);
        return true;
    }

private:
    uint32_t m_colour;
};

// An object that shows one text.
class Label : public CGUIObject {
public:
    // The text is given the label's own width and height, since centring needs a box to centre in.
    // The first three text colours are the same; the fourth is a fixed grey.
    Label(CGUICompositeObject* parent, const CGUIRect& rect, const std::string& text, FontResource_t font,
          uint32_t colour, uint32_t background)
        : CGUIObject(parent, rect), m_text(this, ToEcString(text), 0, 0), m_background(background) {
        m_text.SetFont(font);
        m_text.SetTextWidth(Width);
        m_text.SetTextHeight(Height);
        m_text.SetAlignment(CGUIText::ALIGN_CENTER, CGUIText::ALIGN_CENTER);
        m_text.SetTextColors(colour, colour, colour, 0xFF808080u);
    }
    void SetText(const std::string& text) {
        m_text.SetTextString(ToEcString(text));
        // Without this the new string would be stored but the label's area not marked for
        // redrawing.
        Invalidate();
    }
    bool DoDraw() override {
        // An alpha byte of 0 means no background: the fill is left out and whatever lies beneath
        // stays visible. 0xFF102030 gives 0xFF and is filled.
        if ((m_background >> 24) != 0) {
            const CGUIRect r = GetAbsRect();
            CGfxWrap::GetInstance()->SetForegroundColor(m_background);
            CGfxWrap::GetInstance()->FilledRect(r.x1, r.y1, r.x2, r.y2);
        }
        // Drawn after the fill, which would otherwise cover the text.
        m_text.DoDraw();
        return true;
    }

private:
    CGUIText m_text;
    uint32_t m_background;
};

// Draws its image into its whole rectangle, so the size on screen comes from the rectangle: the 32
// x 32 badge fills 64 x 64 pixels in DemoScreen.
class Picture : public CGUIObject {
public:
    Picture(CGUICompositeObject* parent, const CGUIRect& rect, ImageResource_t image)
        : CGUIObject(parent, rect), m_image(image) {}
    bool DoDraw() override {
        CGfxWrap::GetInstance()->BlitImgExt(m_image, GetAbsRect());
        return true;
    }

private:
    ImageResource_t m_image;
};

// A label that logs its input. Every handler goes through Note, which returns true to report the
// event as handled, so the log shows the order in which the kit delivered the events.
class Button : public Label {
public:
    Button(CGUICompositeObject* parent, const CGUIRect& rect, FontResource_t font, std::vector<std::string>& log)
        : Label(parent, rect, "OK", font, 0xFF000000u, 0xFFC0C0C0u), m_log(log) {
        // Needed for RequestFocus to succeed, and with it for key events to arrive here.
        Focussable = true;
    }
    bool OnButtonDown(int32_t, int32_t) override { return Note("Down"); }
    bool DoClick(int32_t, int32_t) override { return Note("Click"); }
    bool OnButtonUp(int32_t, int32_t) override { return Note("Up"); }
    bool OnLongClick(int32_t, int32_t) override { return Note("LongClick"); }
    bool OnDoubleClick(int32_t, int32_t) override { return Note("DoubleClick"); }
    bool DoDrag(int32_t, int32_t, int32_t, int32_t) override { return Note("Drag"); }
    bool DoDragEnd(int32_t, int32_t) override { return Note("DragEnd"); }
    bool DoKeyDown(uint32_t key, uint32_t) override { return Note("Key" + std::to_string(key)); }

private:
    bool Note(const std::string& what) {
        m_log.push_back(what);
        return true;
    }
    // A reference to the caller's list, so tests can read and clear it between steps; it must
    // outlive the button.
    std::vector<std::string>& m_log;
};

// The screen: 320 x 240.
struct DemoScreen {
    DemoScreen(CGUICompositeObject& root, std::vector<std::string>& log) {
        font = KitTest::World::Sans(18);
        // A disc of radius 14 around (16, 16) in opaque yellow, with half-transparent blue
        // outside. The corner (0, 0) has 256 + 256 = 512, which is not below 196, and is blue.
        // This gives tests both an opaque and a blended spot.
        files.push_back({"badge.png", KitTest::EncodePng(KitTest::MakeImage(32, 32, [](int x, int y) {
                             const int dx = x - 16;
                             const int dy = y - 16;
                             return dx * dx + dy * dy < 14 * 14 ? 0xFFFFD000u : 0x800000FFu;
                         }))});
        // The file list goes in before the image is registered by name, so that "badge.png" can be
        // found when it is requested.
        CGUIResourceFileHandler::GetInstance().SetResourceData(files);
        image = CGUIResourceManager::GetInstance().RegisterImage("badge.png");
        CGUIResourceManager::GetInstance().RequestImageResource(image);

        panel = new Panel(&root, CGUIRect::FromPixels(0, 0, 320, 240), 0xFF204060u);
        title = new Label(panel, CGUIRect::FromPixels(0, 0, 320, 40), "Pump 1", font, 0xFFFFFFFFu, 0xFF102030u);
        picture = new Picture(panel, CGUIRect::FromPixels(20, 60, 84, 124), image);
        button = new Button(panel, CGUIRect::FromPixels(200, 60, 300, 100), font, log);
        value = new Label(panel, CGUIRect::FromPixels(200, 120, 300, 150), "0", font, 0xFFFFFF00u, 0xFF000000u);
        slider = new CGUISlider(panel, CGUIRect::FromPixels(20, 180, 300, 210), 0, 0, 100, 1, 0, CGUISlider::HORIZONTAL);
        slider->SetImages(0, 0x7FFFFFF0, 0, 0); // knob drawn plainly, no track picture
        slider->SetKnobWidth(Px(20));
        // The callback captures this, so the DemoScreen must stay at its address while the slider
        // can report changes. It is set after the slider is built, and the value text starts with
        // its own "0".
        slider->SetChangedCallback([this](CGUISlider& s) { value->SetText(std::to_string(s.GetValue())); });
    }

    std::vector<CGUIResourceFileHandler::ResourceFile> files;
    FontResource_t font = 0;
    ImageResource_t image = 0;
    // Plain pointers for the tests' convenience; this struct deletes none of the objects.
    Panel* panel = nullptr;
    Label* title = nullptr;
    Picture* picture = nullptr;
    Button* button = nullptr;
    Label* value = nullptr;
    CGUISlider* slider = nullptr;
};

} // namespace KitDisplayTest
