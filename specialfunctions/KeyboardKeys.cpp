/*
 * Turns key calls into operations on the keyboard on top. Each call looks the target up afresh and
 * keeps no pointer to it, so a keyboard closed in the meantime is simply not found. The closing
 * variants change the entry at once but leave the close to a posted command, so the accepted entry
 * is the one just set.
 */
#include "specialfunctions/KeyboardKeys.h"

namespace SF {

namespace {

constexpr std::uint16_t SyncBackspaceId = 0x0608;
constexpr std::uint16_t SyncSignId = 0x062D;
constexpr std::uint16_t SyncClearId = 0x0680;
// 0x0630-0x0639 less this is the character code of "0"-"9".
constexpr std::uint16_t SyncCharBase = 0x0600;

// Closes the keyboard accepting its entry once the key's own handling is over.
void PostAcceptingClose(const KeyboardClosing& closing, const Call& call)
{
    // The completion moves into the posted command, so the PLC is answered after the close and not
    // when the key returns.
    CloseKeyboardCommand::Post(closing, CloseKeyboardCommand::AcceptId, 0, call.TakeCompletion());
}

} // namespace

std::int32_t StepKey::operator()(const Call&) const
{
    if (KeyboardTarget* target = m_screens->GetKeyboardTarget()) {
        target->IncDec(m_up, m_stepOfOne, m_atOnce);
    }
    return 1;
}

std::int32_t EnterKey::operator()(const Call& call) const
{
    if (KeyboardTarget* target = m_screens->GetKeyboardTarget()) {
        target->EnterChar(call.first.Value());
    }
    return 1;
}

std::int32_t SyncronKey::operator()(const Call& call) const
{
    KeyboardTarget* target = m_screens->GetKeyboardTarget();
    if (target == nullptr) {
        return 1;
    }
    switch (call.id) {
    case SyncBackspaceId:
        target->SyncBackspace();
        break;
    case SyncSignId:
        target->SyncSign();
        break;
    case SyncClearId:
        target->SyncClear();
        break;
    default:
        // Example: 0x0635 - 0x0600 = 0x35, the code of "5". Any id without a case of its own lands
        // here and is typed as a character.
        target->SyncChar(static_cast<std::uint32_t>(call.id - SyncCharBase));
        break;
    }
    return 1;
}

std::int32_t SetKeyboardValue::operator()(const Call& call) const
{
    std::int32_t result = 0;
    if (KeyboardTarget* target = m_closing.screens->GetKeyboardTarget()) {
        // Switched on before the value is set, so that the check is in force for it.
        target->SetLimitCheck(true);
        target->SetValue(call.first.Value());
        result = 1;
    }
    if (m_closeAfter) {
        PostAcceptingClose(m_closing, call);
    }
    return result;
}

std::int32_t SetKeyboardString::operator()(const Call& call) const
{
    std::int32_t result = 0;
    if (KeyboardTarget* target = m_closing.screens->GetKeyboardTarget()) {
        target->SetString(call.first.Text());
        result = 1;
    }
    if (m_closeAfter) {
        PostAcceptingClose(m_closing, call);
    }
    return result;
}

std::int32_t RevealPassword::operator()(const Call& call) const
{
    KeyboardTarget* target = m_screens->GetKeyboardTarget();
    if (target == nullptr) {
        return 1;
    }
    target->ToggleReveal();
    // A caller is present only for a screen object, and a button with a single page has nothing to
    // turn to. Page 0 goes to 1, and any other page goes back to 0.
    if (call.caller != nullptr && call.caller->PageCount() > 1) {
        call.caller->ShowPage(call.caller->CurrentPage() == 0 ? 1 : 0);
    }
    return 1;
}

} // namespace SF
