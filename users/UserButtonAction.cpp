/*
 * Turns a click on a button of a user pop-up into either an entry pop-up or a selection list. The
 * constructor fixes by kind which shared dialog value the button works on, and OnClick routes by
 * the same kind. What a list offers is decided only at the click, from the pop-up then on top,
 * which selects the user right to ask for and the list source. The list methods all end in
 * OpenList, which passes that value on as the target of the choice.
 */
#include "users/UserButtonAction.h"

#include "objects/core/ScreenObjectBases.h"
#include "users/UserDialogValues.h"
#include "users/UserListSources.h"
#include "users/UserManagement.h"

namespace Users {

namespace {

constexpr std::uint16_t kNewUserDialog = 65110;
constexpr std::uint16_t kPasswordDialog = 65108;
constexpr std::uint16_t kDeleteUserDialog = 65111;
constexpr std::uint16_t kUnlockUserDialog = 65113;
constexpr std::uint16_t kChangeGroupDialog = 65125;

// Null when the button is null or is no ScreenObjectBaseWithTagRef; a list request then carries no
// owner.
ScreenObjectCommon* CommonOf(CGUIObject* button)
{
    auto* object = dynamic_cast<ScreenObjectBaseWithTagRef*>(button);
    return object != nullptr ? &object->Common() : nullptr;
}

// The group list reads the marked group from its value whenever it is refreshed.
AssignableGroupListSource::MarkedGroup MarkedGroupOf(DisplayableValue& value)
{
    // Captures the value by reference, so it must outlive the list source; in return a mark set
    // after the source was made is still seen.
    return [&value] { return UserDialogValues::Text(value); };
}

} // namespace

UserButtonAction::UserButtonAction(const UserDialogServices& services, std::uint16_t kind, std::uint16_t dialogId,
                                   CGUIObject* button)
    : m_services(services), m_kind(kind), m_dialogId(dialogId), m_button(button)
{
    UserDialogValues& values = *m_services.values;
    // Kinds 1200 and 1201 have no case here and fall to the default, so the user lists target the
    // same user name as the plain name field.
    switch (kind) {
    case 1177:
    case 1202:
    case 1208:
    case 1209: m_value = &values.MarkedGroup(); break;
    case 1178: m_value = &values.Password(); break;
    case 1179: m_value = &values.PasswordEntry(); break;
    case 1180: m_value = &values.PasswordConfirmation(); break;
    default: m_value = &values.UserName(); break;
    }
}

// Looks the name up afresh at each call, so it follows what the field holds now. A user whose
// group number leads to no group also gives an empty text.
std::string UserButtonAction::GroupOfEnteredUser() const
{
    const UserManagement& users = *m_services.users;
    const UserRecord* user = users.FindUser(UserDialogValues::Text(m_services.values->UserName()));
    const UserGroup* group = user != nullptr ? users.Groups().GroupAt(user->group) : nullptr;
    return group != nullptr ? group->Name() : std::string();
}

void UserButtonAction::OnClick()
{
    if (m_services.users == nullptr || m_services.values == nullptr) {
        return;
    }
    // The list kinds come in pairs that differ only in explicitOptions: 1202, 1201 and 1209 set
    // it, while 1177, 1200 and 1208 do not.
    switch (m_kind) {
    case 1177:
    case 1202: OpenGroupsToAssign(m_kind == 1202); return;
    case 1200:
    case 1201: OpenUsers(m_kind == 1201); return;
    case 1208:
    case 1209: OpenGroups(m_kind == 1209); return;
    default: break;
    }
    m_services.OpenPopup(m_button, m_value, m_dialogId, true);
}

void UserButtonAction::OpenGroupsToAssign(bool explicitOptions)
{
    // The chosen row marks the group: the list writes into the marked-group value.
    UserDialogValues::SetText(*m_value, "");
    // A pop-up that is neither the new-user nor the change-group one asks no right: every group.
    const std::uint16_t top = m_services.Top().id;
    std::uint8_t right = 0;
    if (top == kNewUserDialog) {
        right = UserManagementAbs::CreateUsers;
    } else if (top == kChangeGroupDialog) {
        // Replaces the mark emptied above with the user's present group, so the list opens on it.
        // In the new-user pop-up the mark stays empty.
        UserDialogValues::SetText(*m_value, GroupOfEnteredUser());
        right = UserManagementAbs::MoveUsers;
    }
    OpenList(explicitOptions,
             std::make_unique<AssignableGroupListSource>(*m_services.users, right, MarkedGroupOf(*m_value),
                                                         m_services.sortOrder),
             ListKind::kAssignableGroups, 1);
}

void UserButtonAction::OpenUsers(bool explicitOptions)
{
    std::uint8_t right = 0;
    bool lockedOnly = false;
    // Each pop-up asks for the right its own action needs, so the list is narrowed to that action;
    // only the unlock pop-up also sets lockedOnly.
    switch (m_services.Top().id) {
    case kChangeGroupDialog: right = UserManagementAbs::MoveUsers; break;
    case kPasswordDialog: right = UserManagementAbs::ChangePasswords; break;
    case kDeleteUserDialog: right = UserManagementAbs::DeleteUsers; break;
    case kUnlockUserDialog:
        right = UserManagementAbs::LockUsers;
        lockedOnly = true;
        break;
    // Any other pop-up (the login ones among them) asks no right: every user.
    default: break;
    }
    OpenList(explicitOptions,
             std::make_unique<UserListSource>(*m_services.users, right, lockedOnly, m_services.sortOrder),
             ListKind::kUsers, 0);
}

void UserButtonAction::OpenGroups(bool explicitOptions)
{
    const TopDialog top = m_services.Top();
    // Here the assignable list asks no right, unlike in OpenGroupsToAssign, and the new-user
    // pop-up too is marked from the entered name. A name that matches no user clears the mark.
    if (top.editsUser || top.id == kNewUserDialog || top.id == kChangeGroupDialog) {
        UserDialogValues::SetText(*m_value, GroupOfEnteredUser());
        OpenList(explicitOptions,
                 std::make_unique<AssignableGroupListSource>(*m_services.users, 0, MarkedGroupOf(*m_value),
                                                             m_services.sortOrder),
                 ListKind::kAssignableGroups, 1);
        return;
    }
    // Elsewhere the plain group list opens, and the marked-group value keeps what it held.
    OpenList(explicitOptions, std::make_unique<GroupListSource>(*m_services.users, m_services.sortOrder),
             ListKind::kGroups, 0);
}

void UserButtonAction::OpenList(bool explicitOptions, std::unique_ptr<ListItemSource> source, std::uint8_t kind,
                                std::uint8_t flag)
{
    SelectionListRequest request;
    request.explicitOptions = explicitOptions;
    request.dialogId = m_dialogId;
    request.owner = CommonOf(m_button);
    request.target = m_value;
    // The request takes over the source and is itself moved on below, so nothing here may use the
    // source afterwards.
    request.source = std::move(source);
    request.listKind = kind;
    request.flag = flag;
    m_services.OpenList(std::move(request));
}

} // namespace Users
