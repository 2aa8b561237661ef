#pragma once
// The values the user-management pop-ups edit and show: the entered user name and password of
// the login, the new password and its confirmation, the group marked in a group list, the
// selected group and the caption texts of the dialogs. The pop-ups' buttons and lists bind to
// them for as long as user management lives. Passwords are shown masked and wiped after use.
// GUI thread only.

#include "tags/DisplayableValue.h"

#include <memory>
#include <string>

namespace Users {

class UserDialogValues {
public:
    UserDialogValues();

    // The user name every dialog result works on.
    DisplayableValue& UserName() { return *m_userName; }
    // The password the login pop-up edits.
    DisplayableValue& Password() { return *m_password; }
    DisplayableValue& PasswordEntry() { return *m_passwordEntry; }
    DisplayableValue& PasswordConfirmation() { return *m_passwordConfirmation; }
    DisplayableValue& MarkedGroup() { return *m_markedGroup; }
    DisplayableValue& SelectedGroup() { return *m_selectedGroup; }
    // The caption of the user dialogs (selection, change group, new user, delete user).
    DisplayableValue& Caption() { return *m_caption; }

    static std::string Text(DisplayableValue& value);
    static void SetText(DisplayableValue& value, const std::string& text);
    // Empties the password values (their text is overwritten first).
    void WipePasswords();

private:
    std::unique_ptr<DisplayableValue> m_userName;
    std::unique_ptr<DisplayableValue> m_password;
    std::unique_ptr<DisplayableValue> m_passwordEntry;
    std::unique_ptr<DisplayableValue> m_passwordConfirmation;
    std::unique_ptr<DisplayableValue> m_markedGroup;
    std::unique_ptr<DisplayableValue> m_selectedGroup;
    std::unique_ptr<DisplayableValue> m_caption;
};

} // namespace Users
