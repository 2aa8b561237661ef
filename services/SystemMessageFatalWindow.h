#pragma once
// The modal window of a message that ends the runtime: the title "Fatal Error" on a red band, the
// message's text wrapped below it, and "OK", which shuts the runtime down. GUI thread only.

#include "platform/kit/CGUICompositeObject.h"
#include "services/SystemMessageListGui.h"
#include "services/SystemMessageWindowParts.h"

#include <string>

class SystemMessageFatalWindow final : public CGUICompositeObject {
public:
    // Places itself in the parent, 6/8 of its width, 6 text lines + 40 pixels high, centred, and
    // makes itself the top modal object.
    SystemMessageFatalWindow(CGUICompositeObject* parent, SystemMessageListGui& owner, uint16_t id,
                             const std::string& text);
    ~SystemMessageFatalWindow() override;

    uint16_t GetMessageId() const { return m_id; }
    std::string GetMessageText() const { return m_message->GetText(); }
    // The project's text key, or a plain key (SystemMessageButton) without one.
    CGUIObject* GetOkButton() const { return m_ok; }
    int32_t GetLineHeight() const { return m_lineHeight; }

    bool DoDraw() override;
    bool DoPostDraw() override;

private:
    FocusKeeper m_focus;
    SystemMessageListGui& m_owner;
    uint16_t m_id;
    int32_t m_lineHeight = 0; // 16.16
    SystemMessageTextObject* m_title = nullptr;
    SystemMessageTextObject* m_message = nullptr;
    CGUIObject* m_ok = nullptr;
};
