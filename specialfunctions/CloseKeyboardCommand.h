#pragma once
// Closing the open keyboard or system dialog. The closing functions only post the command: it
// runs in the next frame step, after the pressed key's own handling has returned. Its action
// commits or discards the entry, applies the result of a user-management dialog (a refused
// result keeps the dialog open with its entries) and closes the keyboard. A result with a
// password (login, password change, new user) ends once its hash was checked or made off the
// GUI thread: the dialog closes then, if it is still the open one, and the PLC's completion
// waits for it. A close while such a result is on its way does nothing: that result closes.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"
#include "specialfunctions/ScriptRunner.h"
#include "specialfunctions/UserDialogs.h"

#include "platform/kit/CGUICommand.h"

#include <cstdint>

namespace SF {

// The services a close reaches.
struct KeyboardClosing {
    ScreenOperations* screens = nullptr;
    UserDialogs* users = nullptr;
    ScriptRunner* scripts = nullptr;
};

class CloseKeyboardCommand : public CGUICommand {
public:
    // Closing ids.
    static constexpr std::uint16_t CancelId = 0x041B;
    static constexpr std::uint16_t AcceptId = 0x0483;
    static constexpr std::uint16_t CancelKeyId = 0x0484;
    static constexpr std::uint16_t AcceptKeyId = 0x048F;
    // Accepts, then runs script `parameter`.
    static constexpr std::uint16_t AcceptAndRunId = 0x04AB;

    // `parameter`: the script of AcceptAndRunId. `done` runs once the action has run.
    CloseKeyboardCommand(const KeyboardClosing& closing, std::uint32_t closingId, std::uint16_t parameter,
                         Completion done = {});
    static void Post(const KeyboardClosing& closing, std::uint32_t closingId, std::uint16_t parameter,
                     Completion done = {});

    void Do() override;

    static bool IsAcceptId(std::uint32_t id) { return id == AcceptId || id == AcceptKeyId || id == AcceptAndRunId; }

    // The steps after an applied result: the logout of a cancelled due password change, the
    // close itself and the forgotten entries.
    static void Finish(const KeyboardClosing& closing, KeyboardTarget& target, std::uint32_t closingId,
                       std::uint16_t parameter, bool passwordChangeOpened);

private:
    struct Pending;
    // The dialog result of an accepting close without a password; false when the dialog must
    // stay open.
    bool ApplyDialog(KeyboardTarget& target);
    // A result with a password; false when the dialog has none (ApplyDialog then applies).
    bool StartHashedResult(KeyboardTarget& target);
    void Close(KeyboardTarget& target);

    KeyboardClosing m_closing;
    std::uint32_t m_closingId;
    std::uint16_t m_parameter;
    Completion m_done;
};

// 0x041B, 0x0483, 0x0484, 0x048F, 0x04AB: posts the close with the call's id and the 16-bit
// value of argument 1.
class CloseKeyboard {
public:
    explicit CloseKeyboard(const KeyboardClosing& closing) : m_closing(closing) {}
    std::int32_t operator()(const Call& call) const;

private:
    KeyboardClosing m_closing;
};

} // namespace SF
