#pragma once
// Opens a user-management pop-up for a user-management function (1280 to 1344) after checking
// that somebody is logged in and that the logged-in user's group holds the function's device
// right; a refusal is told through its system message and opens nothing. Special functions and
// scripts build one and run it at once; a button keeps one as its click action; the login that
// finds the password expired posts one (UserListGuiCommand) for the password change. GUI thread.

#include "platform/kit/CGUICommand.h"
#include "users/UserDialogServices.h"

#include <cstdint>
#include <memory>

class CGUIObject;
class DisplayableValue;

namespace Users {

class UserListCommand {
public:
    static constexpr std::uint16_t kNoExtra = 0xFFFF;

    UserListCommand(const UserDialogServices& services, std::uint16_t functionId, std::uint16_t dialogId,
                    CGUIObject* owner, std::uint16_t extra = kNoExtra);
    virtual ~UserListCommand() = default;
    // The system pop-up of a function id (65000 for the ids without one).
    static UserListCommand FromFunctionId(const UserDialogServices& services, std::uint16_t functionId,
                                          CGUIObject* owner);
    static std::uint16_t SystemDialogOf(std::uint16_t functionId);

    virtual void Execute();

    std::uint16_t DialogId() const { return m_dialogId; }

private:
    // The value the pop-up opens for; null when nothing opens (refusals are posted here).
    DisplayableValue* ValueToOpen(bool& explicitOptions);
    bool Permitted(std::uint8_t right) const;

    UserDialogServices m_services;
    std::uint16_t m_functionId;
    std::uint16_t m_dialogId;
    CGUIObject* m_owner;
    std::uint16_t m_extra;
};

// Carries a user-list command to the GUI thread's next frame step.
class UserListGuiCommand final : public CGUICommand {
public:
    explicit UserListGuiCommand(std::unique_ptr<UserListCommand> command) : m_command(std::move(command)) {}
    void Do() override { m_command->Execute(); }

private:
    std::unique_ptr<UserListCommand> m_command;
};

} // namespace Users
