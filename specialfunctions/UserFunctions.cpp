#include "specialfunctions/UserFunctions.h"

#include "controls/lists/SelectionListCommand.h"
#include "gui/ScreenCommands.h"
#include "objects/core/ScreenObjectBases.h"
#include "project/ProjectRoot.h"
#include "project/UserManagementAbs.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagChangeLogDeferral.h"
#include "tags/TagRegistry.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>

namespace SF {

// Named, not anonymous: the unity build puts several function files into one batch.
namespace UserFunctionParts {

using SystemMessage::Action;

// The text of the tag whose id the argument holds; empty without such a tag.
std::string TagText(const Argument& argument)
{
    TagValue* tag = TagRegistry::Instance().Find(argument.Value());
    return tag != nullptr ? tag->ToString() : std::string();
}

// Cut at the first NUL: names from scripts come as fixed-size texts.
std::string CutAtNul(std::string text)
{
    const auto nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

// The user name of argument 1: the project's name text for the operator, else its text.
std::string NameFromArgument(const ProjectRoot& root, const Call& call)
{
    return CutAtNul(call.parameter == -1 ? root.GetTagName(call.first.Value()) : call.first.Text());
}

std::string NameFromTable(const ProjectRoot& root, const Call& call)
{
    return CutAtNul(root.GetTagName(call.first.Value()));
}

bool RequireActiveUser(const UserManagementAbs& users)
{
    if (users.HasActiveUser()) {
        return true;
    }
    SystemMessage::PostNoActiveUser(Action::None);
    return false;
}

constexpr std::uint16_t kUserListDialog = 65126;
// The system's own dialogs have screen ids from here on.
constexpr std::uint16_t kFirstSystemDialog = 65000;
constexpr std::uint16_t kLockListDialog = 65124;
constexpr std::uint16_t kLoginDialog = 65112;
constexpr std::uint16_t kPasswordDialog = 65114;
constexpr std::uint16_t kNoScript = 0xFFFF;

CGUIObject* KitObjectOf(const Call& call)
{
    return dynamic_cast<CGUIObject*>(call.caller);
}

ScreenObjectCommon* CommonOf(const Call& call)
{
    auto* object = dynamic_cast<ScreenObjectBaseWithTagRef*>(call.caller);
    return object != nullptr ? &object->Common() : nullptr;
}

// Where a list or pop-up opens: the system one, or the project's from an argument, which is a
// keyboard-table index when a button called and a screen id otherwise.
struct DialogChoice {
    std::uint16_t id = 0;
    bool table = false;
};

DialogChoice ChooseDialog(const Call& call, bool system, std::uint16_t systemDialog, const Argument& argument)
{
    if (system) {
        return {systemDialog, false};
    }
    return {argument.Word(), call.caller != nullptr};
}

void OpenPopup(const Call& call, DisplayableValue* value, DialogChoice dialog)
{
    KeyboardCommandRequest request;
    request.target = KitObjectOf(call);
    request.requester = request.target;
    request.value = value;
    request.number = dialog.id;
    request.useTable = dialog.table;
    OpenKeyboardCommand::Post(request);
}

// How each list function opens its list.
struct ListOpening {
    UserListKind kind;
    std::uint16_t systemDialog;
    // The project's dialog is in argument 2 (else argument 1).
    bool dialogInSecond;
    std::uint8_t listKind;
    std::uint8_t flag;
    // The chosen name goes into the tag of argument 1 (else into the entered user name).
    bool intoTag;
};

ListOpening OpeningOf(std::uint16_t id)
{
    switch (id) {
    case 0x050C:
    case 0x052C: return {UserListKind::Users, kUserListDialog, true, ListKind::kUsers, 0, true};
    case 0x0534:
    case 0x0535: return {UserListKind::Groups, kUserListDialog, false, ListKind::kGroups, 0, false};
    case 0x0538:
    case 0x0539: return {UserListKind::GroupMembers, kUserListDialog, true, ListKind::kUsers, 0, false};
    case 0x053A:
    case 0x053B: return {UserListKind::Groups, kUserListDialog, true, ListKind::kGroups, 0, true};
    case 0x0530:
    case 0x0531: return {UserListKind::LockUsers, kLockListDialog, false, ListKind::kLockList, 1, false};
    default: return {UserListKind::Users, kUserListDialog, false, ListKind::kUsers, 0, false};
    }
}

bool IsSystemVariant(std::uint16_t id)
{
    switch (id) {
    case 0x050B:
    case 0x050C:
    case 0x0534:
    case 0x0538:
    case 0x053A:
    case 0x0530: return true;
    default: return false;
    }
}

// 0x0540: the password tag is a secret: it is read once, cleared after the attempt and never
// logged or shown. The caller reads whether the login succeeded, so the password's hash is checked
// here on the GUI thread, which waits for it; a PLC that waits is answered then.
std::int32_t LoginFromTags(UserManagementAbs& users, UserDialogs* dialogs, const Call& call)
{
    const std::string name = TagText(call.first);
    TagValue* passwordTag = TagRegistry::Instance().Find(call.second.Value());
    std::string password = passwordTag != nullptr ? passwordTag->ToString() : std::string();
    if (passwordTag != nullptr && passwordTag->IsString()) {
        // Sensitive first: no trace of the old text may reach the user action log. The clearing
        // is the login's own step, not an entry: the log keeps the one line of the typed
        // password, and the held line of the clearing is dropped with the deferral.
        passwordTag->SetSensitive(true);
        const TagChangeLogDeferral unlogged({passwordTag});
        static_cast<StringTagValue*>(passwordTag)->SetText("");
    }
    const bool loggedIn = users.LoginAndWait(name, password);
    std::fill(password.begin(), password.end(), '\0');
    if (loggedIn && users.IsPasswordChangeDue() && dialogs != nullptr) {
        dialogs->PostPasswordChangeDialog(kNoScript);
    }
    return loggedIn ? 1 : 0;
}

} // namespace UserFunctionParts

using namespace UserFunctionParts;

DisplayableValue* UserFunction::TagTarget(std::uint32_t tagId) const
{
    *m_tagTarget = std::make_unique<DisplayableValue>(tagId, 0, nullptr, DisplayableValue::NoFormatId, 0);
    return m_tagTarget->get();
}

std::int32_t UserFunction::OpenList(const Call& call, UserListKind kind, const std::string& group) const
{
    if (m_s.dialogs == nullptr) {
        return 0;
    }
    std::unique_ptr<ListItemSource> source = m_s.dialogs->MakeUserList(kind, group);
    if (source == nullptr) {
        return 0;
    }
    const ListOpening opening = OpeningOf(call.id);
    const DialogChoice dialog = ChooseDialog(call, IsSystemVariant(call.id), opening.systemDialog,
                                             opening.dialogInSecond ? call.second : call.first);
    DisplayableValue* target = opening.intoTag ? TagTarget(call.first.Value()) : m_s.dialogs->UserNameValue();
    OpenListDialog(dialog.table, dialog.id, CommonOf(call), target, std::move(source), opening.listKind, opening.flag);
    return 1;
}

std::int32_t UserFunction::LockFromDialog(const Call& call) const
{
    UserManagementAbs& users = *m_s.root->GetUserManagement();
    KeyboardTarget* target = m_s.screens != nullptr ? m_s.screens->GetKeyboardTarget() : nullptr;
    KeyboardList* list = target != nullptr ? target->GetList() : nullptr;
    // The dialog's list hands the user's name, not the lock mark beside it.
    const std::string selected = list != nullptr ? list->SelectedText() : std::string();
    // A system dialog names the user by its selected row; a project's dialog by the entered user
    // name, and by the selected row while that is empty.
    std::string name = selected;
    if (target == nullptr || target->GetScreenId() < kFirstSystemDialog) {
        DisplayableValue* entered = m_s.dialogs != nullptr ? m_s.dialogs->UserNameValue() : nullptr;
        const std::string typed = entered != nullptr && entered->HasValue() ? entered->GetValue()->ToString() : "";
        if (!typed.empty()) {
            name = typed;
        }
    }
    if (name.empty() || !users.UserExists(name)) {
        return 0;
    }
    if (call.id == 0x04B3) {
        users.LockUser(name, false);
    } else {
        users.UnlockUser(name, false);
    }
    if (list != nullptr) {
        list->Refresh();
    }
    return 1;
}

std::int32_t UserFunction::operator()(const Call& call) const
{
    if (m_s.root == nullptr || m_s.root->GetUserManagement() == nullptr) {
        return 0;
    }
    ProjectRoot& root = *m_s.root;
    UserManagementAbs& users = *root.GetUserManagement();
    switch (call.id) {
    case 0x0501:
        return users.Logout(false, false) ? 1 : 0;
    case 0x0540:
        return LoginFromTags(users, m_s.dialogs, call);
    case 0x0507:
    case 0x0527: {
        const std::string name = NameFromArgument(root, call);
        if (name.empty()) {
            SystemMessage::PostError("Cannot load login dialog: no username given.", Action::None);
            return 0;
        }
        if (!users.UserExists(name)) {
            SystemMessage::PostUserNotFound(name, Action::None);
            return 0;
        }
        DisplayableValue* value = m_s.dialogs != nullptr ? m_s.dialogs->SelectUserForLogin(name) : nullptr;
        if (value == nullptr) {
            return 0;
        }
        OpenPopup(call, value, ChooseDialog(call, call.id == 0x0507, kLoginDialog, call.second));
        return 1;
    }
    case 0x0530:
    case 0x0531:
        if (!RequireActiveUser(users)) {
            return 0;
        }
        if (!users.HasDeviceRight(UserManagementAbs::LockUsers)) {
            SystemMessage::PostNoPermissionLockUnlockUsers(Action::None);
            return 0;
        }
        return OpenList(call, UserListKind::LockUsers, "");
    case 0x050B:
    case 0x052B:
    case 0x050C:
    case 0x052C:
        return OpenList(call, UserListKind::Users, "");
    case 0x0534:
    case 0x0535:
    case 0x053A:
    case 0x053B:
        return RequireActiveUser(users) ? OpenList(call, UserListKind::Groups, "") : 0;
    case 0x0538:
    case 0x0539:
        return RequireActiveUser(users) ? OpenList(call, UserListKind::GroupMembers, NameFromTable(root, call)) : 0;
    case 0x04B3:
    case 0x04B4:
        return LockFromDialog(call);
    case 0x04B5:
        // The chosen group becomes the marked group; the list moves its mark there.
        if (KeyboardTarget* target = m_s.screens != nullptr ? m_s.screens->GetKeyboardTarget() : nullptr) {
            if (KeyboardList* list = target->GetList()) {
                if (m_s.dialogs != nullptr) {
                    m_s.dialogs->MarkGroup(list->SelectedText());
                }
                list->Refresh();
            }
        }
        return 1;
    case 0x0500:
    case 0x0502:
    case 0x0503:
    case 0x0504:
    case 0x0505:
    case 0x0506:
    case 0x0508:
        if (m_s.dialogs != nullptr) {
            m_s.dialogs->RunDialogCommand(call.id, 0, true);
        }
        return 1;
    case 0x0520:
    case 0x0522:
    case 0x0523:
    case 0x0524:
    case 0x0525:
    case 0x0526:
    case 0x0528:
        if (m_s.dialogs != nullptr) {
            m_s.dialogs->RunDialogCommand(call.id, call.first.Word(), false);
        }
        return 1;
    case 0x0536:
    case 0x0537:
        return RequireActiveUser(users) ? 1 : 0;
    case 0x0509:
        return users.UnlockUser(NameFromTable(root, call), false) ? 1 : 0;
    case 0x053E: {
        const std::string name = NameFromArgument(root, call);
        return !name.empty() && users.DeleteUser(name, false) ? 1 : 0;
    }
    case 0x053F:
        return users.DeleteUser(CutAtNul(TagText(call.first)), false) ? 1 : 0;
    case 0x050D:
        return users.RefreshLogoutTime(NameFromArgument(root, call)) ? 1 : 0;
    case 0x050A:
    case 0x052A: {
        const std::string name = NameFromTable(root, call);
        if (!users.UserExists(name)) {
            SystemMessage::PostUserNotFound(name, Action::None);
            return 0;
        }
        const bool self = name == users.GetActiveUserName();
        if (!self && !users.HasRightOnUser(name, UserManagementAbs::ChangePasswords)) {
            SystemMessage::PostNoPermissionChangePassword(name, Action::None);
            return 0;
        }
        DisplayableValue* value = m_s.dialogs != nullptr ? m_s.dialogs->SelectUserFromList(name, self) : nullptr;
        if (value == nullptr) {
            return 0;
        }
        OpenPopup(call, value, ChooseDialog(call, call.id == 0x050A, kPasswordDialog, call.second));
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace SF
