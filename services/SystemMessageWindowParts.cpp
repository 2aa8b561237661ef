/*
 * Supplies the drawing and input pieces from which system-message windows are built. Solid areas
 * go through FillSystemMessageRect in absolute 16.16 coordinates, once for a button's background
 * and four times for a frame. The text object and the button each own a CGUIText confined to their
 * rectangle. A button acts only on a press followed by a click, with m_pressed carrying the state
 * between the kit's calls. FocusKeeper reads the focus holder when constructed and tries to return
 * the focus when destroyed.
 */
#include "services/SystemMessageWindowParts.h"

#include "platform/kit/CGUI.h"
#include "platform/kit/CGUIEventHandler.h"

#include <stdexcept>
#include <utility>

namespace {

constexpr uint32_t ButtonBackground = 0xFFC0C0C0;

// Depth-first search that compares addresses and never follows `object`, so it can be asked about
// a pointer whose object is already deleted. A null `node` matches only a null `object`.
bool IsInTree(const CGUIObject* node, const CGUIObject* object) {
    if (node == object) {
        return true;
    }
    if (node == nullptr || !node->IsCompositeObject()) {
        return false;
    }
    for (const CGUIObject* child : static_cast<const CGUICompositeObject*>(node)->GetChildren()) {
        if (IsInTree(child, object)) {
            return true;
        }
    }
    return false;
}

} // namespace

int32_t SystemMessageLineHeight(FontResource_t font) {
    // A throwaway text without a parent is enough to measure; the font must be set before the
    // height is read.
    CGUIText probe(nullptr, EcString::FromUtf8("X"), 0, 0, true);
    probe.SetFont(font);
    return probe.GetLineHeight();
}

uint32_t SystemMessageLevelColour(int32_t level) {
    switch (level) {
    case 0:
        return 0xFF00FF00;
    case 1:
        return 0xFFFF9933;
    case 2:
        return 0xFFFF0000;
    default:
        throw std::logic_error("System message level not supported");
    }
}

void FillSystemMessageRect(const CGUIRect& rect, uint32_t argb) {
    // Without a graphics instance the fill is skipped. The foreground colour is not restored
    // afterwards.
    if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        gfx->SetForegroundColor(argb);
        gfx->PlainFilledRect(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2());
    }
}

void DrawSystemMessageFrame(const CGUIRect& rect, int32_t widthPixels, uint32_t argb) {
    // Pixels become 16.16 units: a width of 2 gives 131072. The four strips lie inside the
    // rectangle and overlap at the corners, where the same colour is painted twice.
    const int32_t w = widthPixels << 16;
    const int32_t x1 = rect.GetX1();
    const int32_t y1 = rect.GetY1();
    const int32_t x2 = rect.GetX2();
    const int32_t y2 = rect.GetY2();
    FillSystemMessageRect(CGUIRect(x1, y1, x2, y1 + w), argb);
    FillSystemMessageRect(CGUIRect(x1, y2 - w, x2, y2), argb);
    FillSystemMessageRect(CGUIRect(x1, y1, x1 + w, y2), argb);
    FillSystemMessageRect(CGUIRect(x2 - w, y1, x2, y2), argb);
}

// --- text object ---

SystemMessageTextObject::SystemMessageTextObject(CGUICompositeObject* parent, const CGUIRect& rect,
                                                 const std::string& text, FontResource_t font, bool wrap)
    : CGUIObject(parent, rect), m_text(this, EcString::FromUtf8(text), 0, 0, !wrap) {
    m_text.SetFont(font);
    // The text box takes its size once, from the construction rectangle, and the centring works
    // within it.
    m_text.SetTextWidth(rect.GetWidth());
    m_text.SetTextHeight(rect.GetHeight());
    m_text.SetAlignment(CGUIText::ALIGN_CENTER, CGUIText::ALIGN_CENTER);
    m_text.SetTextColors(0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000);
}

void SystemMessageTextObject::SetText(const std::string& text) {
    m_text.SetTextString(EcString::FromUtf8(text));
    Invalidate();
}

bool SystemMessageTextObject::DoDraw() {
    m_text.DoDraw();
    return true;
}

// --- button ---

SystemMessageButton::SystemMessageButton(CGUICompositeObject* parent, const CGUIRect& rect, ImageResource_t image,
                                         const std::string& text, FontResource_t font,
                                         std::function<void()> onRelease)
    : CGUIObject(parent, rect), m_image(image), m_text(this, EcString::FromUtf8(text), 0, 0, true),
      m_onRelease(std::move(onRelease)) {
    m_text.SetFont(font);
    m_text.SetTextWidth(rect.GetWidth());
    m_text.SetTextHeight(rect.GetHeight());
    m_text.SetAlignment(CGUIText::ALIGN_CENTER, CGUIText::ALIGN_CENTER);
    m_text.SetTextColors(0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000);
}

bool SystemMessageButton::DoDraw() {
    const CGUIRect box = GetAbsRect();
    FillSystemMessageRect(box, ButtonBackground);
    // The picture covers the background and the text comes last, on top of both; image 0 means no
    // picture.
    if (m_image != 0) {
        if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
            gfx->BlitImgExt(m_image, box);
        }
    }
    if (!m_text.GetTextString().IsEmpty()) {
        m_text.DoDraw();
    }
    return true;
}

bool SystemMessageButton::OnButtonDown(int32_t, int32_t) {
    m_pressed = true;
    return true;
}

bool SystemMessageButton::OnButtonUp(int32_t, int32_t) {
    m_pressed = false; // released elsewhere: nothing happens
    return true;
}

bool SystemMessageButton::DoClick(int32_t, int32_t) {
    // Clears the press before acting, so a further click without a new press does nothing.
    const bool wasPressed = std::exchange(m_pressed, false);
    if (wasPressed && m_onRelease) {
        const std::function<void()> action = m_onRelease; // the action may delete this button
        action();
    }
    return true;
}

// --- focus keeper ---

FocusKeeper::FocusKeeper() : m_focus(CGUIEventHandler::GetInstance().GetFocussedObject()) {}

FocusKeeper::~FocusKeeper() {
    // Only an object that is still in the tree is asked: the recorded one may be gone by now.
    CGUIEventHandler& events = CGUIEventHandler::GetInstance();
    // Tested left to right: a null left by Forget ends here, and membership in the tree is settled
    // before CanTakeFocus receives the pointer.
    if (m_focus != nullptr && IsInTree(CGUI::GetInstance(), m_focus) && events.CanTakeFocus(m_focus)) {
        events.RequestFocus(m_focus);
    }
}
