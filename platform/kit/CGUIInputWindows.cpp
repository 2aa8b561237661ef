/*
 * Turns window messages into kit events. GetEvent waits for one message and passes it to
 * MakeEvent; a message that yields no event goes to the window instead. Presses recorded by
 * MakeEvent let it recognise a double click from two close presses, and let GetEvent produce a
 * long press when the wait ends without a message. The modifier flags follow the Shift and Control
 * messages, so messages have to be translated in the order they arrive.
 */
#include "platform/kit/CGUIInputWindows.h"

#include "platform/kit/KitClock.h"
#include "platform/kit/KitLog.h"
#include "platform/kit/KitWindow.h"

#include <algorithm>
#include <cstdlib>

std::atomic<CGUIInputWindows*> CGUIInputWindows::s_current{nullptr};

namespace {

uint32_t KeyIdentifierFromVirtualKey(uintptr_t vk) {
    switch (vk) {
    case KitMsgId::VkLeft:
        return GK_LEFT;
    case KitMsgId::VkRight:
        return GK_RIGHT;
    case KitMsgId::VkUp:
        return GK_UP;
    case KitMsgId::VkDown:
        return GK_DOWN;
    case KitMsgId::VkBack:
        return GK_BACKSPACE;
    case KitMsgId::VkTab:
        return GK_TAB;
    case KitMsgId::VkReturn:
        return GK_RETURN;
    case KitMsgId::VkEscape:
        return GK_ESCAPE;
    case KitMsgId::VkSpace:
        return GK_SPACE;
    case KitMsgId::VkDelete:
        return GK_DELETE;
    case KitMsgId::VkInsert:
        return GK_INSERT;
    case KitMsgId::VkHome:
        return GK_HOME;
    case KitMsgId::VkEnd:
        return GK_END;
    case KitMsgId::VkPrior:
        return GK_PAGEUP;
    case KitMsgId::VkNext:
        return GK_PAGEDOWN;
    case KitMsgId::VkShift:
        return GK_SHIFT;
    case KitMsgId::VkControl:
        return GK_CONTROL;
    default:
        // The twelve function keys are consecutive on both sides: VkF1 + 4, which is F5, gives
        // GK_F1 + 4 = 44.
        if (vk >= KitMsgId::VkF1 && vk < KitMsgId::VkF1 + 12) {
            return GK_F1 + static_cast<uint32_t>(vk - KitMsgId::VkF1);
        }
        return GK_CHARACTER;
    }
}

// Control characters get the same identifier as their key, so a Char event for Return carries
// GK_RETURN just as its KeyDown does.
uint32_t KeyIdentifierFromCharacter(char32_t ch) {
    switch (ch) {
    case 8:
        return GK_BACKSPACE;
    case 9:
        return GK_TAB;
    case 13:
        return GK_RETURN;
    case 27:
        return GK_ESCAPE;
    case 32:
        return GK_SPACE;
    default:
        return GK_CHARACTER;
    }
}

} // namespace

CGUIInputWindows::CGUIInputWindows(KitWindow* window) : m_window(window) {}

CGUIInputWindows::~CGUIInputWindows() {
    CGUIInputWindows* self = this;
    // Clears the current pointer only if it still names this object, so another instance that has
    // taken its place stays registered.
    s_current.compare_exchange_strong(self, nullptr);
}

uint32_t CGUIInputWindows::GetTimerClockMs() const { return KitClock::NowMs(); }

// Unsigned 32-bit arithmetic keeps the difference right across a clock wrap: a press at 0xFFFFFFF0
// read at 0x10 gives 32. The press time comes from msg.time, so messages must be stamped on the
// same time base as KitClock.
uint32_t CGUIInputWindows::GetElapsedSinceLastPress() const { return KitClock::NowMs() - LastPressTime; }

uint32_t CGUIInputWindows::ModifierState() const {
    return (m_shift ? GM_SHIFT : GM_NONE) | (m_control ? GM_CONTROL : GM_NONE);
}

std::unique_ptr<CGUIEvent> CGUIInputWindows::GetEvent(uint32_t idleMs) {
    if (LeftButtonDown && !m_movedSincePress) {
        // Wake up in time for the long press.
        const uint32_t held = GetElapsedSinceLastPress();
        // The comparison comes before the subtraction because an unsigned result below zero would
        // become a huge wait. With 300 ms left and an idle time of 1000 the wait is 300.
        idleMs = std::min(idleMs, held >= kLongPressMs ? 0u : kLongPressMs - held);
    }
    KitMsg msg;
    if (WaitForMessage(msg, idleMs)) {
        std::unique_ptr<CGUIEvent> event = MakeEvent(msg);
        // Callers get null both for a message handled by the window and for a wait that ran out.
        if (!event && m_window != nullptr) {
            m_window->DispatchMessage(msg);
        }
        return event;
    }
    // Reached only when no message came; otherwise the hold is tested again on a later call.
    if (LeftButtonDown && !m_movedSincePress && GetElapsedSinceLastPress() >= kLongPressMs) {
        // Makes the long press fire once per press. The later release message still gives its
        // LeftButtonUp event.
        LeftButtonDown = false;
        return std::make_unique<CGUIMouseEvent>(CGUIEventType::LongPress, LastPressX, LastPressY, true);
    }
    return nullptr;
}

// The timer message ends a wait in GetEvent; MakeEvent kills the timer when that message arrives.
void CGUIInputWindows::Wakeup() {
    if (m_window == nullptr || !m_window->SetTimer(KitMsgId::InputTimerId, 0)) {
        KitLog::Write("CGUIInputWindows::Could not create timer! \n");
    }
}

// Without a window this returns false at once and does not wait.
bool CGUIInputWindows::WaitForMessage(KitMsg& msg, uint32_t idleMs) {
    return m_window != nullptr && m_window->GetMessage(msg, idleMs);
}

std::unique_ptr<CGUIEvent> CGUIInputWindows::MakeEvent(const KitMsg& msg) {
    // Decoded for each message, but used only by the mouse cases.
    const int32_t x = KitMsgId::PointX(msg.lParam);
    const int32_t y = KitMsgId::PointY(msg.lParam);
    const bool left = (msg.wParam & KitMsgId::LeftButtonFlag) != 0;
    switch (msg.message) {
    case KitMsgId::Timer:
        if (msg.wParam == KitMsgId::InputTimerId) {
            if (m_window == nullptr || !m_window->KillTimer(KitMsgId::InputTimerId)) {
                KitLog::Write("GUIInputWindows:  Could not kill timer. \n");
            }
        }
        return nullptr;
    case KitMsgId::KeyDown:
    case KitMsgId::KeyUp: {
        const bool down = msg.message == KitMsgId::KeyDown;
        // The modifiers change before the event is built, so the KeyDown of Shift already carries
        // GM_SHIFT and its KeyUp no longer does.
        if (msg.wParam == KitMsgId::VkShift) {
            m_shift = down;
        } else if (msg.wParam == KitMsgId::VkControl) {
            m_control = down;
        }
        return std::make_unique<CGUIKeyboardEvent>(down ? CGUIEventType::KeyDown : CGUIEventType::KeyUp,
                                                   KeyIdentifierFromVirtualKey(msg.wParam), 0, ModifierState());
    }
    case KitMsgId::Char: {
        const auto ch = static_cast<char32_t>(msg.wParam);
        return std::make_unique<CGUIKeyboardEvent>(CGUIEventType::Char, KeyIdentifierFromCharacter(ch), ch,
                                                   ModifierState());
    }
    case KitMsgId::MouseMove:
        // Once set, this rules out a long press until the next press, even if the pointer comes
        // back.
        if (LeftButtonDown && (std::abs(x - LastPressX) > kLongPressSlopPx || std::abs(y - LastPressY) > kLongPressSlopPx)) {
            m_movedSincePress = true;
        }
        return std::make_unique<CGUIMouseEvent>(left ? CGUIEventType::MouseMoveWithButton : CGUIEventType::MouseMove,
                                                x, y, left);
    case KitMsgId::LButtonDown: {
        const uint32_t now = msg.time;
        // The time limit is inclusive, the distance limits are exclusive and apply to each axis
        // separately.
        const bool isDouble = LastClickValid && now - LastClickTime <= kDoubleClickMs &&
                              std::abs(x - LastClickX) < kDoubleClickSlopPx && std::abs(y - LastClickY) < kDoubleClickSlopPx;
        LeftButtonDown = true;
        m_movedSincePress = false;
        LastPressX = x;
        LastPressY = y;
        LastPressTime = now;
        if (isDouble) {
            // Forgetting the pair makes a quick third press a plain LeftButtonDown, which can then
            // start a new double click.
            ClearLastClick();
            return std::make_unique<CGUIMouseEvent>(CGUIEventType::DoubleClick, x, y, true);
        }
        LastClickValid = true;
        LastClickTime = now;
        LastClickX = x;
        LastClickY = y;
        return std::make_unique<CGUIMouseEvent>(CGUIEventType::LeftButtonDown, x, y, true);
    }
    case KitMsgId::LButtonUp:
        LeftButtonDown = false;
        // Passes true because the left button made this event, whatever the button flags of the
        // message say.
        return std::make_unique<CGUIMouseEvent>(CGUIEventType::LeftButtonUp, x, y, true);
    case KitMsgId::LButtonDblClk:
        // A double click reported by the window starts a hold like any press, so it can also end
        // in a long press.
        LeftButtonDown = true;
        m_movedSincePress = false;
        LastPressX = x;
        LastPressY = y;
        LastPressTime = msg.time;
        return std::make_unique<CGUIMouseEvent>(CGUIEventType::DoubleClick, x, y, true);
    case KitMsgId::RButtonDown:
        return std::make_unique<CGUIMouseEvent>(CGUIEventType::RightButtonDown, x, y, false);
    case KitMsgId::RButtonUp:
        return std::make_unique<CGUIMouseEvent>(CGUIEventType::RightButtonUp, x, y, false);
    case KitMsgId::MouseWheel:
        return std::make_unique<CGUIMouseEvent>(CGUIEventType::MouseWheel, x, y, left,
                                                static_cast<int16_t>((msg.wParam >> 16) & 0xFFFF));
    default:
        // The number of a registered message is known only at run time, so it cannot be a case
        // label.
        if (msg.message == KitWindow::RegisterWindowMessage("TouchGestureMessage")) {
            return std::make_unique<CGUIUserEvent>(msg.lParam);
        }
        return nullptr;
    }
}
