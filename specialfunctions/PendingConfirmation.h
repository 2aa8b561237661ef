#pragma once
// Asking the operator before a function acts: the function opens a confirmation dialog and
// returns; an answer key (itself a special function) runs the pending function again with its
// stored arguments, and that run closes the dialog and proceeds or stops. One request is kept;
// a new request replaces it.

#include "specialfunctions/CloseKeyboardCommand.h"
#include "gui/SpecialFunctionsAbs.h"

#include <cstdint>

namespace SF {

struct PendingConfirmation {
    enum State : std::int32_t {
        NoAnswer = 0,
        Confirmed = 1,
        Cancelled = 2,
    };
    static constexpr std::uint16_t NoFunction = 0xFFFF;

    Argument first;
    Argument second;
    std::int32_t state = NoAnswer;
    std::uint16_t id = NoFunction;
};

// What a function that asks for confirmation keeps.
struct ConfirmationHandle {
    KeyboardClosing closing;
    PendingConfirmation* pending = nullptr;
};

// Keyboard index of a function that needs no confirmation.
inline constexpr std::uint16_t NoConfirmation = 0xFFFF;

// True when the asking function must not act now: on the first call (the dialog of keyboard-table
// entry `keyboard` is opened with `caller`) and on the re-run after Cancel. The re-run after
// Yes or OK answers false; both re-runs close the dialog without accepting.
bool RequestConfirmation(const ConfirmationHandle& handle, std::uint16_t keyboard, std::uint16_t askingId,
                         ScreenObject* caller, const Argument& first, const Argument& second);

} // namespace SF
