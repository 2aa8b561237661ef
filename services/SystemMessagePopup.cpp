/*
 * Shows one queue record at a time as a band across its parent. A timer or the operator's release
 * calls Advance, which takes the shown record off the queue and passes the next one to Show, or
 * asks for closing when none is left. Show places the band afresh, restarts the time and offers
 * the record to the confirmation list. Closing goes through a command, so the band is not deleted
 * inside its own callbacks; the flag m_closing, shared with that command, tells it whether the
 * band still exists.
 */
#include "services/SystemMessagePopup.h"

#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUITimer.h"

#include <algorithm>

namespace {

// Removes the band from its parent and deletes it, unless the band went before.
class ClosePopupCommand final : public CGUICommand {
public:
    ClosePopupCommand(SystemMessagePopup* popup, std::shared_ptr<std::atomic<bool>> pending)
        : m_popup(popup), m_pending(std::move(pending)) {}

    void Do() override {
        // The raw pointer may be used only while the flag is true, since the band's destructor
        // sets it to false. Command and destructor share ownership of the flag, so it can be read
        // after the band is gone.
        if (m_pending->exchange(false)) { // else cancelled: the band is gone already
            delete m_popup;
        }
    }

private:
    SystemMessagePopup* m_popup;
    std::shared_ptr<std::atomic<bool>> m_pending;
};

// The open keyboard or dialog that takes the operator's input, if any besides the band.
const CGUIObject* InputInUse(const SystemMessagePopup& band) {
    const CGUIObject* modal = CGUIEventHandler::GetInstance().GetTopModalObject();
    // A modal object that is the band, lies inside it or is not visible does not count, so the
    // band never moves out of its own way.
    if (modal == nullptr || modal == &band || modal->IsDescendantOf(&band) || !modal->IsVisibleInTree()) {
        return nullptr;
    }
    return modal;
}

} // namespace

SystemMessagePopup::SystemMessagePopup(CGUICompositeObject* parent, SystemMessageListGui& owner,
                                       const SystemMessageFontKey& fontKey, const SystemMessageRecord& record)
    : CGUICompositeObject(parent, 0, 0, 0, 0), m_owner(owner), m_fontKey(fontKey), m_record(record) {
    // Build comes first: Show needs the height to place the band and the text object to fill.
    Build();
    Show(record);
}

// Makes a band in another parent that carries on from an open one, with the same record and a full
// display time. The record keeps its serial, by which the confirmation list knows it has had it.
SystemMessagePopup::SystemMessagePopup(CGUICompositeObject* parent, const SystemMessagePopup& open)
    : CGUICompositeObject(parent, 0, 0, 0, 0), m_owner(open.m_owner), m_fontKey(open.m_fontKey),
      m_record(open.m_record) {
    Build();
    Show(m_record);
    // The old band's closing command refers to the old band alone, so the new one needs its own.
    if (open.IsClosing()) {
        RequestClose();
    }
}

SystemMessagePopup::~SystemMessagePopup() {
    // The timer holds a pointer to this band and must lose it before the band goes.
    CGUITimer::GetInstance().RemoveCallback(this);
    if (m_closing) {
        m_closing->store(false); // cancels the pending closing request
    }
    m_owner.PopupClosed(this);
}

void SystemMessagePopup::Build() {
    CGUICompositeObject* parent = GetParent();
    const int32_t width = parent != nullptr ? parent->GetWidth() : 0;
    // Four times the font size, in 1/65536 pixel: size 12 gives a band of 48 pixels, of which the
    // text has 40 after the 4 pixel margins.
    const int32_t height = (4 * m_fontKey.size) << 16;
    SetXPos(0);
    SetWidth(width);
    SetHeight(height);
    const CGUIRect textRect = CGUIRect::FromSize(4 << 16, 4 << 16, width - (8 << 16), height - (8 << 16));
    m_text = new SystemMessageTextObject(this, textRect, "", m_owner.LookUpFont(m_fontKey), true);
}

// Centres the band in its parent, then moves it if it would overlap the open input. Only heights
// are compared, as the band takes the parent's full width. Every Show calls it, because a keyboard
// may have opened or closed since the last record.
void SystemMessagePopup::Place() {
    CGUICompositeObject* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    const int32_t parentHeight = parent->GetHeight();
    const int32_t height = GetHeight();
    int32_t top = parentHeight / 2 - height / 2;
    if (const CGUIObject* input = InputInUse(*this)) {
        const CGUIRect area = parent->GetAbsRect();
        const CGUIRect used = input->GetAbsRect();
        const int32_t usedTop = used.GetY1() - area.GetY1();
        const int32_t usedBottom = used.GetY2() - area.GetY1();
        // Edges that only touch do not count. With a parent of 480 and a band of 48, top is 216; a
        // keyboard from 200 to 480 is covered, leaving 200 above and 0 below, so top becomes 100 -
        // 24 = 76.
        const bool covers = top < usedBottom && top + height > usedTop;
        if (covers) {
            // The larger strip, centred in it where the band fits, else against the parent's edge.
            const int32_t above = std::max(usedTop, 0);
            const int32_t below = std::max(parentHeight - usedBottom, 0);
            if (above >= below) {
                top = above >= height ? above / 2 - height / 2 : 0;
            } else {
                top = below >= height ? usedBottom + below / 2 - height / 2 : parentHeight - height;
            }
        }
    }
    SetYPos(top);
}

void SystemMessagePopup::Show(const SystemMessageRecord& record) {
    Place();
    m_record = record;
    m_text->SetText(record.text);
    // The seconds are widened before the multiplication, so even 65535 of them fit as
    // milliseconds.
    CGUITimer::GetInstance().AddCallback(static_cast<uint32_t>(m_owner.PopupSeconds()) * 1000u, this);
    Invalidate();
    m_owner.AddToConfirmList(record.id, record.text, record.level, record.serial);
}

void SystemMessagePopup::Advance() {
    // The serial guards against a queue that changed while the band was up: if another record is
    // at the front by now, it is shown and not skipped.
    if (const std::optional<SystemMessageRecord> next = m_owner.Queue().PopFrontIf(m_record.serial)) {
        Show(*next);
        return;
    }
    RequestClose();
}

// Unlike Advance it takes nothing off, for use when the queue was changed from outside; a front
// that is already shown starts its time again.
void SystemMessagePopup::ShowQueueFront() {
    if (const std::optional<SystemMessageRecord> front = m_owner.Queue().Front()) {
        Show(*front);
        return;
    }
    RequestClose();
}

void SystemMessagePopup::RequestClose() {
    CGUITimer::GetInstance().RemoveCallback(this);
    // One closing command is enough; a second would find the flag already cleared.
    if (m_closing) {
        return;
    }
    m_closing = std::make_shared<std::atomic<bool>>(true);
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new ClosePopupCommand(this, m_closing)));
}

void SystemMessagePopup::DoCallback() {
    // A band under the operator's finger stays when its time runs out; the release then moves it
    // on.
    if (!m_held) {
        Advance();
    }
}

bool SystemMessagePopup::DoDraw() {
    const CGUIRect box = GetAbsRect();
    // The frames are 2, 1 and 1 pixels wide, each inside the one before, and together fill the 4
    // pixel margin that Build leaves around the text.
    FillSystemMessageRect(box, SystemMessageLevelColour(m_record.level));
    DrawSystemMessageFrame(box, 2, 0xFFC0C0C0);
    const int32_t px = 1 << 16;
    DrawSystemMessageFrame(CGUIRect(box.GetX1() + 2 * px, box.GetY1() + 2 * px, box.GetX2() - 2 * px,
                                    box.GetY2() - 2 * px),
                           1, 0xFF000000);
    DrawSystemMessageFrame(CGUIRect(box.GetX1() + 3 * px, box.GetY1() + 3 * px, box.GetX2() - 3 * px,
                                    box.GetY2() - 3 * px),
                           1, 0xFF000000);
    return true;
}

bool SystemMessagePopup::DoPostDraw() {
    return false;
}

bool SystemMessagePopup::OnButtonDown(int32_t, int32_t) {
    m_held = true;
    return true;
}

bool SystemMessagePopup::OnButtonUp(int32_t, int32_t) {
    m_held = false;
    Advance();
    return true;
}

CGUIObject* SystemMessagePopup::HitTest(int32_t absX, int32_t absY) {
    // A touch on the open keyboard or dialog is the operator's entry, wherever the band lies.
    if (const CGUIObject* input = InputInUse(*this); input != nullptr && input->GetAbsRect().Contains(absX, absY)) {
        return nullptr;
    }
    return CGUICompositeObject::HitTest(absX, absY);
}

bool SystemMessagePopup::DoClick(int32_t, int32_t) {
    m_held = false;
    Advance();
    return true;
}
