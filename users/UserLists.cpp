/*
 * Passes button functions and clicks from the screens on to user management. Project buttons run a
 * command on the dialog host, while a click inside a pop-up is handled by a UserButtonAction that
 * lives for that click. The one thing kept is the host reference, so the host must outlive this
 * object.
 */
#include "users/UserLists.h"

#include "users/UserButtonAction.h"
#include "users/UserDialogHost.h"
#include "users/UserManagement.h"
#include "users/UserValueTextBinding.h"

#include "objects/core/ScreenObjectCommon.h"

namespace Users {

void UserLists::RunListCommand(std::uint16_t functionId, std::uint32_t argument, bool withArgument,
                               CGUIObject* button)
{
    if (withArgument) {
        // Only the low 16 bits go on: 0x00012345 arrives as 0x2345.
        m_host.RunCommand(functionId, static_cast<std::uint16_t>(argument & 0xFFFF), button);
    } else {
        m_host.RunCommand(functionId, button);
    }
}

void UserLists::RunListControl(std::uint16_t kind, std::uint16_t screenId, std::uint32_t argument)
{
    RunListControlOf(kind, screenId, argument, nullptr);
}

void UserLists::RunListControlOf(std::uint16_t kind, std::uint16_t screenId, std::uint32_t, CGUIObject* button)
{
    UserButtonAction(m_host.Services(), kind, screenId, button).OnClick();
}

void UserLists::AttachDialogButton(std::uint16_t kind, std::uint32_t keyId, ScreenObjectCommon& button)
{
    // The action is built just to look up the value and is gone after this line, so the value must
    // not live inside it.
    DisplayableValue* value = UserButtonAction(m_host.Services(), kind, 0, nullptr).Value();
    if (value == nullptr) {
        return;
    }
    const std::string keyText = m_host.KeyText(static_cast<std::int32_t>(kind), keyId);
    button.SetHelper(std::make_unique<UserValueTextBinding>(button, *value, keyText));
}

std::uint16_t UserLists::CurrentUserScreen(int which) const
{
    const UserSettingsRecord* settings = m_host.Users().Project().settings;
    if (settings == nullptr) {
        // Without settings there is no screen to name, and 0xFFFF says so.
        return 0xFFFF;
    }
    return which == 0 ? settings->passwordKeyboard : settings->userNameKeyboard;
}

} // namespace Users
