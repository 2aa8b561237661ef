#pragma once
// The values the user-management pop-ups edit and show: the entered user name and password of
// the login, the new password and its confirmation, the group marked in a group list, the
// selected group and the caption texts of the dialogs. The pop-ups' buttons and lists bind to
// them for as long as user management lives. Passwords are shown masked and wiped after use.
// GUI thread only.

#include "tags/DisplayableValue.h"

struct UserSettingsRecord;

#include <cstdint>
#include <functional>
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
    // The caption of the group choice: its key text, and the group's name once one is chosen.
    DisplayableValue& SelectedGroup() { return *m_selectedGroup; }
    // The caption of the login pop-up opened for a user: its key text with the user's name.
    DisplayableValue& SelectedUser() { return *m_selectedUser; }
    // The caption of the user dialogs (selection, change group, new user, delete user).
    DisplayableValue& Caption() { return *m_caption; }

    static std::string Text(DisplayableValue& value);
    static void SetText(DisplayableValue& value, const std::string& text);
    // Empties the password values (their text is overwritten first).
    void WipePasswords();
    // How the project's keyboards show the values: the password keyboard's (settings' first
    // index) hiding bit and the change-password keyboard's fixed-mask bit for the passwords, the
    // user-name keyboard's hiding bit with the same fixed-mask bit for the user name. Passwords
    // stay hidden whatever the project says.
    // `option` answers an option bit of a keyboard of the project's keyboard table.
    using KeyboardOption = std::function<bool(std::uint16_t keyboard, unsigned bit)>;
    void ApplyKeyboardOptions(const KeyboardOption& option, const UserSettingsRecord& settings);

private:
    std::unique_ptr<DisplayableValue> m_userName;
    std::unique_ptr<DisplayableValue> m_password;
    std::unique_ptr<DisplayableValue> m_passwordEntry;
    std::unique_ptr<DisplayableValue> m_passwordConfirmation;
    std::unique_ptr<DisplayableValue> m_markedGroup;
    std::unique_ptr<DisplayableValue> m_selectedGroup;
    std::unique_ptr<DisplayableValue> m_selectedUser;
    std::unique_ptr<DisplayableValue> m_caption;
};

} // namespace Users
