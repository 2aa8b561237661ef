#include "specialfunctions/UserFunctions.h"

#include "project/ProjectRoot.h"
#include "project/UserManagementAbs.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>

namespace SF {

namespace {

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

// 0x0540: the password tag is a secret: it is read once, cleared after the attempt and never
// logged or shown.
std::int32_t LoginFromTags(UserManagementAbs& users, const Call& call)
{
    const std::string name = TagText(call.first);
    TagValue* passwordTag = TagRegistry::Instance().Find(call.second.Value());
    std::string password = passwordTag != nullptr ? passwordTag->ToString() : std::string();
    if (passwordTag != nullptr && passwordTag->IsString()) {
        static_cast<StringTagValue*>(passwordTag)->SetText("");
    }
    const bool done = users.Login(name, password);
    std::fill(password.begin(), password.end(), '\0');
    if (done) {
        users.IsPasswordChangeDue();
    }
    return done ? 1 : 0;
}

} // namespace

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
        return LoginFromTags(users, call);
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
        // The login dialog itself opens through the user-list commands.
        return 0;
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
        return 0;
    case 0x0534:
    case 0x0535:
    case 0x0538:
    case 0x0539:
    case 0x053A:
    case 0x053B:
        RequireActiveUser(users);
        return 0;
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
        if (name != users.GetActiveUserName() && !users.HasRightOnUser(name, UserManagementAbs::ChangePasswords)) {
            SystemMessage::PostNoPermissionChangePassword(name, Action::None);
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace SF
