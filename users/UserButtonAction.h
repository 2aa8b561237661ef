#pragma once
// The click of a button inside a user-management pop-up (kinds 1176 to 1180, 1200 to 1202, 1208
// and 1209): the entry fields of the user name and the passwords open their keyboard, the list
// buttons open the selection list of the users or groups that the pop-up on top allows the
// logged-in user to pick. GUI thread only.

#include "users/UserDialogServices.h"

#include <cstdint>

class CGUIObject;
class DisplayableValue;

namespace Users {

class UserButtonAction {
public:
    UserButtonAction(const UserDialogServices& services, std::uint16_t kind, std::uint16_t dialogId,
                     CGUIObject* button);

    void OnClick();
    // The value the button stands for.
    DisplayableValue* Value() const { return m_value; }

private:
    void OpenGroupsToAssign(bool explicitOptions);
    void OpenUsers(bool explicitOptions);
    void OpenGroups(bool explicitOptions);
    void OpenList(bool explicitOptions, std::unique_ptr<ListItemSource> source, std::uint8_t kind, std::uint8_t flag);
    // The group name of the user the name field holds; empty when there is no such user.
    std::string GroupOfEnteredUser() const;

    UserDialogServices m_services;
    std::uint16_t m_kind;
    std::uint16_t m_dialogId;
    CGUIObject* m_button;
    DisplayableValue* m_value = nullptr;
};

} // namespace Users
