/*
 * Turns a function id into one request for a pop-up. Execute makes sure that the services exist
 * and a user is active, ValueToOpen checks the right, resets the dialog values and picks the value
 * to edit, and OpenPopup hands the result to the installed opener. A null value from ValueToOpen
 * ends the run without a pop-up. The dialog number comes from the constructor, but a forced
 * password change may replace it on the way.
 */
#include "users/UserListCommand.h"

#include "users/UserDialogResults.h"
#include "users/UserManagement.h"
#include "utility/SystemMessagePosters.h"

namespace Users {

namespace {

using SystemMessage::Action;

// The ids arrive as plain numbers, so these values must not be renumbered. Down to kUnlockUserAt
// an At id is its partner plus 32, as 1285 and 1317; the group selection and the forced change use
// neighbouring numbers instead.
enum Function : std::uint16_t {
    kLogin = 1280,
    kChangeOwnPassword = 1282,
    kChangePassword = 1283,
    kChangeGroup = 1284,
    kNewUser = 1285,
    kDeleteUser = 1286,
    kUnlockUser = 1288,
    kLoginAt = 1312,
    kChangeOwnPasswordAt = 1314,
    kChangePasswordAt = 1315,
    kChangeGroupAt = 1316,
    kNewUserAt = 1317,
    kDeleteUserAt = 1318,
    kUnlockUserAt = 1320,
    kSelectGroup = 1334,
    kSelectGroupAt = 1335,
    kForcedPasswordChange = 1340,
    kForcedPasswordChangeAt = 1341,
};

// The device right a function needs and the message of its refusal.
struct RightCheck {
    std::uint8_t right = 0;
    void (*refuse)(Action) = nullptr;
};

// An id without an entry gets right 0 and a null refuse. That holds together because Permitted
// passes right 0, so refuse is not called for such an id.
RightCheck RightOf(std::uint16_t functionId)
{
    switch (functionId) {
    case kChangePassword:
    case kChangePasswordAt: return {UserManagementAbs::ChangePasswords, &SystemMessage::PostNoPermissionChangePasswords};
    case kChangeGroup:
    case kChangeGroupAt:
        return {UserManagementAbs::MoveUsers, &SystemMessage::PostNoPermissionChangeGroupAffiliations};
    case kNewUser:
    case kNewUserAt: return {UserManagementAbs::CreateUsers, &SystemMessage::PostNoPermissionCreateUsers};
    case kDeleteUser:
    case kDeleteUserAt: return {UserManagementAbs::DeleteUsers, &SystemMessage::PostNoPermissionDeleteUsers};
    case kUnlockUser:
    case kUnlockUserAt: return {UserManagementAbs::LockUsers, &SystemMessage::PostNoPermissionLockUnlockUsers};
    // Login, a change of the own password, the forced change and the group selection end here:
    // they need no device right.
    default: return {};
    }
}

DisplayableValue& Cleared(DisplayableValue& value)
{
    UserDialogValues::SetText(value, "");
    return value;
}

} // namespace

UserListCommand::UserListCommand(const UserDialogServices& services, std::uint16_t functionId,
                                 std::uint16_t dialogId, CGUIObject* owner, std::uint16_t extra)
    : m_services(services), m_functionId(functionId), m_dialogId(dialogId), m_owner(owner), m_extra(extra)
{
}

// Only the plain ids have an entry. kLoginAt and the other At ids fall to 65000, so a command for
// them should get its dialog number through the constructor and not through FromFunctionId.
std::uint16_t UserListCommand::SystemDialogOf(std::uint16_t functionId)
{
    switch (functionId) {
    case kLogin: return 65104;
    case kChangeOwnPassword: return 65107;
    case kChangePassword: return 65108;
    case kChangeGroup: return 65125;
    case kNewUser: return 65110;
    case kDeleteUser: return 65111;
    case kUnlockUser: return 65113;
    case kSelectGroup: return 65128;
    default: return 65000;
    }
}

UserListCommand UserListCommand::FromFunctionId(const UserDialogServices& services, std::uint16_t functionId,
                                                CGUIObject* owner)
{
    return UserListCommand(services, functionId, SystemDialogOf(functionId), owner);
}

bool UserListCommand::Permitted(std::uint8_t right) const
{
    return right == 0 || m_services.users->HasDeviceRight(right);
}

DisplayableValue* UserListCommand::ValueToOpen(bool& explicitOptions)
{
    UserDialogValues& values = *m_services.values;
    UserDialogResults& results = *m_services.results;
    const bool hasOwner = m_owner != nullptr;
    const RightCheck check = RightOf(m_functionId);
    // Checked before any value is touched, so a refusal leaves the dialog values as they were.
    if (!Permitted(check.right)) {
        check.refuse(Action::None);
        return nullptr;
    }
    explicitOptions = false;
    // An At case that falls through only settles explicitOptions; the work is in the plain case
    // below it, so the order of the labels matters.
    switch (m_functionId) {
    case kLoginAt: explicitOptions = hasOwner; [[fallthrough]];
    case kLogin:
        // Login starts with wiped passwords, an empty name and no selected user, so that it does
        // not begin with what an earlier dialog left.
        values.WipePasswords();
        Cleared(values.UserName());
        return &results.SetSelectedUser("");
    case kChangeOwnPasswordAt:
    case kChangePasswordAt: explicitOptions = hasOwner; [[fallthrough]];
    case kChangeOwnPassword:
    case kChangePassword:
        // The flag separates the own-password ids from the two general ones. The result is a
        // pointer, and if it is null Execute opens nothing.
        return results.SetSelectedUserFromList("", m_functionId == kChangeOwnPassword ||
                                                       m_functionId == kChangeOwnPasswordAt);
    case kChangeGroupAt: explicitOptions = hasOwner; [[fallthrough]];
    case kChangeGroup:
        Cleared(values.UserName());
        return &results.GetChangeGroupDialogText();
    case kNewUserAt: explicitOptions = hasOwner; [[fallthrough]];
    case kNewUser: return &results.GetNewUserDialogText();
    case kDeleteUserAt: explicitOptions = hasOwner; [[fallthrough]];
    case kDeleteUser: return &results.GetDeleteUserDialogText();
    case kUnlockUserAt: explicitOptions = true; [[fallthrough]];
    case kUnlockUser:
        Cleared(values.UserName());
        return &results.SetSelectedUser("");
    case kSelectGroupAt: explicitOptions = hasOwner; [[fallthrough]];
    case kSelectGroup: return &results.SetSelectedGroupText("");
    case kForcedPasswordChange:
    case kForcedPasswordChangeAt:
        // The script the login's close carried runs after the change succeeded.
        m_services.users->SetScriptAfterPasswordChange(m_extra);
        // The project's own dialog replaces the number from the constructor; without settings that
        // number stays.
        if (const UserSettingsRecord* settings = m_services.users->Project().settings) {
            m_dialogId = settings->changePasswordKeyboard;
        }
        explicitOptions = true;
        return results.SetSelectedUserFromList("", true);
    // An unknown id has passed the right check with right 0 and is stopped here.
    default: return nullptr;
    }
}

void UserListCommand::Execute()
{
    if (m_services.users == nullptr || m_services.values == nullptr || m_services.results == nullptr) {
        return;
    }
    // Login is exempt because it is what makes a user active. The forced change is not exempt: it
    // works on the user who has just logged in.
    if (m_functionId != kLogin && m_functionId != kLoginAt && !m_services.users->HasActiveUser()) {
        SystemMessage::PostNoActiveUser(Action::None);
        return;
    }
    bool explicitOptions = false;
    DisplayableValue* value = ValueToOpen(explicitOptions);
    if (value == nullptr) {
        return;
    }
    // m_dialogId must be read after ValueToOpen, which may have changed it.
    m_services.OpenPopup(m_owner, value, m_dialogId, explicitOptions);
}

void UserDialogServices::OpenPopup(CGUIObject* owner, DisplayableValue* value, std::uint16_t dialog, bool table) const
{
    KeyboardCommandRequest request;
    request.target = owner;
    request.requester = owner;
    request.value = value;
    request.number = dialog;
    request.useTable = table;
    // Without an installed opener the request is dropped and nothing is reported.
    if (openKeyboard) {
        openKeyboard(request);
    }
}

void UserDialogServices::OpenList(SelectionListRequest request) const
{
    // An installed opener takes the whole request. The return is needed because the request has
    // been moved from and must not be read below.
    if (openList) {
        openList(std::move(request));
        return;
    }
    OpenListDialog(request.explicitOptions, request.dialogId, request.owner, request.target, std::move(request.source),
                   request.listKind, request.flag);
}

} // namespace Users
