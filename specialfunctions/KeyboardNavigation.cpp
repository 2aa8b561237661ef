/*
 * Turns row keys and word keys into calls on the keyboard that is open at that moment. Both
 * handlers ask the screens for the target on each call and keep no state between calls. Row keys
 * go on to the target's list, while cursor keys first work out a position and then apply it.
 */
#include "specialfunctions/KeyboardNavigation.h"

namespace SF {

namespace {

constexpr std::uint16_t PreviousRowId = 0x0490;
constexpr std::uint16_t NextRowId = 0x0491;
constexpr std::uint16_t PageUpId = 0x0492;
constexpr std::uint16_t PreviousWordId = 0x04C9;
constexpr std::uint16_t NextWordId = 0x04CA;
constexpr std::uint16_t StartId = 0x04CB;

} // namespace

std::int32_t ScrollNavigation::operator()(const Call& call) const
{
    KeyboardTarget* target = m_screens->GetKeyboardTarget();
    KeyboardList* list = target != nullptr ? target->GetList() : nullptr;
    if (list == nullptr) {
        return 0;
    }
    switch (call.id) {
    case PreviousRowId:
        list->SelectPrevious();
        break;
    case NextRowId:
        list->SelectNext();
        break;
    case PageUpId:
        list->PageUp();
        break;
    // Page down has no constant: any id not named above ends here.
    default:
        list->PageDown();
        break;
    }
    list->Invalidate();
    list->UpdateSelectedText();
    return 1;
}

std::int32_t DisplayCursorNavigation::operator()(const Call& call) const
{
    KeyboardTarget* target = m_screens->GetKeyboardTarget();
    if (target == nullptr || !target->HasCursor()) {
        return 1;
    }
    // The end key keeps this value, since no case matches its id.
    std::uint16_t position = KeyboardTarget::CursorEnd;
    switch (call.id) {
    case PreviousWordId:
        position = target->PreviousWordPosition();
        break;
    case NextWordId:
        position = target->NextWordPosition();
        break;
    case StartId:
        position = 0;
        break;
    default:
        break;
    }
    // Start pressed at cursor 0 changes nothing, so the redraw is skipped.
    if (position == target->GetCursor()) {
        return 1;
    }
    target->SetCursor(position);
    if (!target->HasSelection()) {
        target->ClearSelection();
    }
    target->Redraw();
    return 1;
}

} // namespace SF
