/*
 * Lays the window out from one line height: the constructor gets a font from the owner, sizes
 * itself, adds text, title and key as children and then joins the modal objects. The destructor
 * leaves them again and reports to the owner, which forgets the window and tells the message
 * queue.
 */
#include "services/SystemMessageFatalWindow.h"

#include "platform/kit/CGUIEventHandler.h"

SystemMessageFatalWindow::SystemMessageFatalWindow(CGUICompositeObject* parent, SystemMessageListGui& owner, uint16_t id,
                                                   const std::string& text)
    : CGUICompositeObject(parent, 0, 0, 0, 0), m_owner(owner), m_id(id) {
    SystemMessageFontKey key;
    key.fontId = owner.FontKey().fontId;
    key.size = 12;
    const FontResource_t font = owner.LookUpFont(key);
    m_lineHeight = SystemMessageLineHeight(font);
    const int32_t w = parent != nullptr ? parent->GetWidth() : 0;
    const int32_t h = parent != nullptr ? parent->GetHeight() : 0;
    // Two title lines, four message lines and 40 pixels for the key: 30 high, with 5 free above
    // and 5 below it.
    const int32_t height = 6 * m_lineHeight + 40 * Px;
    // An eighth stays free on either side: in a parent 800 wide, x is 100 and the width 600.
    SetXPos(w / 8);
    SetYPos(h / 2 - height / 2);
    SetWidth(6 * (w / 8));
    SetHeight(height);
    const int32_t width = GetWidth();

    m_message = new SystemMessageTextObject(this, CGUIRect::FromSize(0, 2 * m_lineHeight, width, 4 * m_lineHeight),
                                            text, font, true);
    m_title = new SystemMessageTextObject(this, CGUIRect::FromSize(0, 0, width, 2 * m_lineHeight), "Fatal Error",
                                          font, false);
    const CGUIRect okBox = CGUIRect::FromSize(width / 2 - 25 * Px, height - 5 * Px - 30 * Px, 50 * Px, 30 * Px);
    m_ok = owner.MakeTextKey(this, okBox, "OK", key, [&owner] { owner.RunShutdown(); });
    CGUIEventHandler::GetInstance().AddModalObject(this);
}

SystemMessageFatalWindow::~SystemMessageFatalWindow() {
    CGUIEventHandler::GetInstance().RemoveModalObject(this);
    m_owner.FatalWindowClosed(this);
}

bool SystemMessageFatalWindow::DoDraw() {
    const CGUIRect box = GetAbsRect();
    FillSystemMessageRect(box, 0xFFA0A0A0);
    FillSystemMessageRect(CGUIRect(box.GetX1(), box.GetY1(), box.GetX2(), box.GetY1() + m_title->GetHeight()),
                          0xFFFF0000);
    return true;
}

bool SystemMessageFatalWindow::DoPostDraw() {
    DrawSystemMessageFrame(GetAbsRect(), 2, 0xFF000000);
    return true;
}
