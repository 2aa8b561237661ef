#pragma once
// The screens' side of the user-management pop-ups: the user-list functions of project buttons
// and the clicks of the buttons inside the pop-ups, on the dialog host of user management.

#include "objects/actions/ActionServiceInterfaces.h"

namespace Users {

class UserDialogHost;

class UserLists final : public UserListsAbs {
public:
    explicit UserLists(UserDialogHost& host) : m_host(host) {}

    void RunListCommand(std::uint16_t functionId, std::uint32_t argument, bool withArgument,
                        CGUIObject* button) override;
    void RunListControl(std::uint16_t kind, std::uint16_t screenId, std::uint32_t argument) override;
    void RunListControlOf(std::uint16_t kind, std::uint16_t screenId, std::uint32_t argument,
                          CGUIObject* button) override;
    // Kinds 1176-1180 and 1202 show their value (a password as its mask).
    void AttachDialogButton(std::uint16_t kind, std::uint32_t keyId, ScreenObjectCommon& button) override;
    std::uint16_t CurrentUserScreen(int which) const override;

private:
    UserDialogHost& m_host;
};

} // namespace Users
