#pragma once
// The band that shows informative system messages across the parent (the screen manager's
// composite), 4 font sizes high, in the colour of the message's level: centred vertically, or,
// where an open keyboard or dialog lies there, in the larger strip beside it, so that it covers
// none of its keys; a touch on the keyboard or dialog goes to it, never to the band. The records
// are shown one after the other: each stays for the project's display time, or until it is
// touched; a finger resting on the band holds it, and lifting the finger moves on at once. When
// the queue is empty the band asks to be closed. GUI thread only; the band always shows the
// queue's front.

#include "platform/kit/CGUIAnimatable.h"
#include "platform/kit/CGUICompositeObject.h"
#include "services/SystemMessageListGui.h"
#include "services/SystemMessageWindowParts.h"

#include <atomic>
#include <memory>

class SystemMessagePopup final : public CGUICompositeObject, private CTimerCallback {
public:
    static constexpr uint32_t TypeId = 9002;

    // Shows the record at once (the show step).
    SystemMessagePopup(CGUICompositeObject* parent, SystemMessageListGui& owner, const SystemMessageFontKey& fontKey,
                       const SystemMessageRecord& record);
    // A new band in front of the parent's children, from an open one (after a screen change):
    // same record and closing state; the record's display time starts again.
    SystemMessagePopup(CGUICompositeObject* parent, const SystemMessagePopup& open);
    ~SystemMessagePopup() override;

    uint32_t GetTypeId() const { return TypeId; }
    const SystemMessageRecord& GetRecord() const { return m_record; }
    std::string GetShownText() const { return m_text ? m_text->GetText() : std::string(); }
    bool IsClosing() const { return m_closing != nullptr; }
    bool IsHeld() const { return m_held; }

    // Takes the shown record off the queue (unless the queue was emptied meanwhile) and shows
    // the queue's front, or asks to be closed.
    void Advance();
    // Shows the queue's front, or asks to be closed (the queue was emptied under the band).
    void ShowQueueFront();
    // Closing will not give the focus back.
    void ForgetFocus() { m_focus.Forget(); }

    bool DoDraw() override;
    bool DoPostDraw() override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override;
    CGUIObject* HitTest(int32_t absX, int32_t absY) override;

private:
    void Build();
    // Centred, or beside the open keyboard or dialog that the centre would cover.
    void Place();
    void Show(const SystemMessageRecord& record);
    void RequestClose();
    void DoCallback() override;

    FocusKeeper m_focus;
    SystemMessageListGui& m_owner;
    SystemMessageFontKey m_fontKey;
    SystemMessageRecord m_record;
    bool m_held = false;
    // Set while a closing request is pending; the request does nothing once this is cleared.
    std::shared_ptr<std::atomic<bool>> m_closing;
    SystemMessageTextObject* m_text = nullptr; // a child
};
