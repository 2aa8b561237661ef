/*
 * Runs both halves of a confirmation through one shared record: the first call stores the id and
 * arguments and opens the dialog, the re-run reads the answer.
 */
#include "specialfunctions/PendingConfirmation.h"

namespace SF {

bool RequestConfirmation(const ConfirmationHandle& handle, std::uint16_t keyboard, std::uint16_t askingId,
                         ScreenObject* caller, const Argument& first, const Argument& second)
{
    if (keyboard == NoConfirmation) {
        return false;
    }
    // The handle must carry a record; callers test it.
    PendingConfirmation& pending = *handle.pending;
    if (pending.state == PendingConfirmation::NoAnswer) {
        pending.id = askingId;
        pending.first = first;
        pending.second = second;
        handle.closing.screens->PostOpenKeyboard(keyboard, caller);
        return true;
    }
    // The re-run from an answer key: the dialog goes, the function proceeds unless cancelled.
    const bool cancelled = pending.state == PendingConfirmation::Cancelled;
    // Reset before the function proceeds, so its next call asks afresh.
    pending.state = PendingConfirmation::NoAnswer;
    CloseKeyboardCommand::Post(handle.closing, askingId, 0);
    return cancelled;
}

} // namespace SF
