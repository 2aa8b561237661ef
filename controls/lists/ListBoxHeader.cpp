/*
 * Draws the closed face of a dropdown list box and takes the touches that open and close it. The
 * header keeps no selection or open state of its own: at each draw it asks the box whether it is
 * open and the list for the selected text. A click on the header toggles the box, while a click on
 * the catcher closes it.
 */
#include "controls/lists/ListBoxHeader.h"

#include "controls/lists/ListBox.h"
#include "controls/lists/ListBoxList.h"
#include "objects/core/ScreenServices.h"
#include "objects/style/FrameStyles.h"
#include "objects/text/TextObject.h"
#include "rendering/DrawRenderer.h"

using ListPainting::kOne;

namespace {


// Extra width of the drop button for a frame kind, in 16.16.
int32_t ButtonExtra(uint8_t frameKind)
{
    switch (frameKind) {
    case 2: return 4 * kOne;
    case 0:
    case 3: return 0;
    default: return 2 * kOne;
    }
}

} // namespace

ListBoxHeader::ListBoxHeader(ListBox& box, ListBoxList& list, uint8_t frameKind, const ControlDefaults& frameStyle,
                             const ListRowStyle& closed, const ListRowStyle& open, bool noButton)
    : ScreenObjectBase(&box, nullptr), m_box(box), m_list(list), m_frameKind(frameKind), m_noButton(noButton),
      m_closed(closed), m_open(open)
{
    NotHitTestable = 0;
    Common().SetHeaderValues(true, ListBox::kTypeId, -1);
    auto painter = FrameStyleFactory::Create(&Common(), frameStyle, frameKind, true);
    // The border width is read before the painter is moved away. With a border of 2 pixels and
    // frame kind 2 the button is 4 + 16 + 4 = 24 pixels wide.
    m_inset = painter->GetBorderWidth();
    Common().SetFramePainter(std::move(painter));
    m_buttonWidth = 2 * m_inset + 16 * kOne + ButtonExtra(frameKind);
    Layout();
}

ListBoxHeader::~ListBoxHeader() = default;

// The text object is built for one size, so it is dropped here and DrawText makes a new one for
// the new area.
void ListBoxHeader::Layout()
{
    SetRelRect(CGUIRect(0, 0, m_box.Width, m_box.Height));
    m_text.reset();
}

bool ListBoxHeader::DoClick(int32_t, int32_t)
{
    m_box.Toggle();
    m_box.BringToFront();
    return true;
}

bool ListBoxHeader::OnButtonDown(int32_t, int32_t) { return true; }

void ListBoxHeader::DrawText(const ListRowStyle& style)
{
    if (!m_text) {
        const int32_t right = Width - m_inset - (m_noButton ? 0 : m_buttonWidth);
        // The maximum keeps the right edge from falling left of the left one when the box is
        // narrower than its button.
        const CGUIRect area(m_inset, m_inset, std::max(m_inset, right), Height - m_inset);
        auto text = std::make_unique<TextObject>(this, std::string(), &area, 0, 0, 0);
        text->SetSingleLine(true);
        text->SetMargins(0, 0, ListPainting::kTextMarginPx, ListPainting::kTextMarginPx);
        m_text = std::move(text);
    }
    if (m_text->GetFontId() != style.text.fontId) {
        m_text->LoadFont(style.text.fontId);
    }
    m_text->SetAlignment(style.text.VerticalAlignment(), style.text.HorizontalAlignment());
    // Fetched at each draw, so the header follows the list's selection without being told of
    // changes.
    m_text->SetText(m_list.SelectedText());
    const uint32_t colour = m_box.Common().ResolveColour(style.text.textColour);
    m_text->SetTextColours(colour, colour, colour, colour);
    m_text->Draw();
}

bool ListBoxHeader::DoDraw()
{
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    const bool open = m_box.IsOpen();
    const ListRowStyle& style = open ? m_open : m_closed;
    const CGUIRect abs = GetAbsRect();
    ScreenObjectCommon& box = m_box.Common();
    // Disabled state, colours and alpha come from the box, not from the header's own common part.
    if (m_box.Disabled && box.IsStateKind1()) {
        ListPainting::Fill(abs, box.ResolveColour(static_cast<uint32_t>(box.CurrentStateValue())));
    } else if (m_closed.image != 0 && m_open.image != 0) {
        ListPainting::Image(style.image, abs, box.GetAlpha());
    } else {
        ListPainting::Fill(abs, box.ResolveColour(style.text.backgroundColour));
    }
    DrawText(style);
    KitCanvas canvas;
    const bool disabledLook = m_frameKind == 0 && m_box.Disabled && box.IsStateKind2();
    if (disabledLook) {
        Rnd::DrawRenderer().DrawBorder(abs, 2);
    } else {
        Common().DrawDecorations(canvas);
    }
    if (!m_noButton) {
        // Ends where the border begins and starts where DrawText ends the text: in a header 200
        // wide with a border of 2 and a button of 24 it spans 174 to 198.
        const CGUIRect button(abs.x2 - m_inset - m_buttonWidth, abs.y1 + m_inset, abs.x2 - m_inset, abs.y2 - m_inset);
        if (FrameStylePainter* frame = Common().GetFrameStyle()) {
            if (disabledLook) {
                frame->DrawDoubleVerticalSeparator(canvas, button.x1, button.y1, button.y2);
            } else {
                frame->DrawVerticalSeparator(canvas, button.x1, button.y1, button.y2);
            }
        }
        ListPainting::Triangle(button, false, box.ResolveColour(style.text.textColour));
    }
    return true;
}

ListBoxCatcher::ListBoxCatcher(ListBox& box, const CGUIRect& rect) : ScreenObjectBase(nullptr, nullptr), m_box(box)
{
    NotHitTestable = 0;
    Common().SetHeaderValues(true, ListBox::kTypeId, -1);
    SetRelRect(rect);
}

// The box keeps a raw pointer to its catcher, so it is told when the catcher goes.
ListBoxCatcher::~ListBoxCatcher() { m_box.ForgetPart(this); }

bool ListBoxCatcher::DoClick(int32_t, int32_t)
{
    m_box.SetOpen(false);
    return true;
}

bool ListBoxCatcher::OnButtonDown(int32_t, int32_t) { return true; }
