#pragma once
// Everything the user-management pop-ups share for the life of user management: the values they
// edit, the results their closing applies and the services their commands and buttons reach.
// The module factory makes one beside user management; the screens' buttons (UserLists), the
// special functions and the scripts use it. GUI thread only.

#include "users/UserDialogResults.h"
#include "users/UserDialogServices.h"
#include "users/UserDialogValues.h"
#include "users/UserListCommand.h"

#include <cstdint>
#include <functional>
#include <string>
#include <memory>

class CGUIObject;

namespace Users {

class UserDialogHost {
public:
    // `services` brings the GUI's ways; user management and the values are filled in here.
    UserDialogHost(UserManagement& users, UserDialogServices services, KeyTextSource keyTexts = {});
    UserDialogHost(const UserDialogHost&) = delete;
    UserDialogHost& operator=(const UserDialogHost&) = delete;

    UserManagement& Users() { return m_users; }
    UserDialogValues& Values() { return m_values; }
    UserDialogResults& Results() { return m_results; }
    const UserDialogServices& Services() const { return m_services; }
    // The key text of a dialog key (kind and key id); empty without texts.
    std::string KeyText(std::int32_t kind, std::uint32_t keyId) const
    {
        return m_buttonTexts ? m_buttonTexts(kind, keyId) : std::string();
    }
    void SetButtonTexts(std::function<std::string(std::int32_t, std::uint32_t)> texts) { m_buttonTexts = std::move(texts); }

    // A user-list function with its system pop-up, or with the pop-up given (`dialogId`).
    void RunCommand(std::uint16_t functionId, CGUIObject* owner);
    void RunCommand(std::uint16_t functionId, std::uint16_t dialogId, CGUIObject* owner);
    // After a login whose password must be changed: the change pop-up opens in the next frame
    // step for that user only; `extra` is the script or screen it carries.
    void PostPasswordChange(std::uint16_t extra);

private:
    UserManagement& m_users;
    UserDialogValues m_values;
    UserDialogResults m_results;
    UserDialogServices m_services;
    std::function<std::string(std::int32_t, std::uint32_t)> m_buttonTexts;
};

} // namespace Users
