/*
 * Answers which settings, rights and state tags a group gives, working on records owned elsewhere.
 * The constructor keeps pointers into those records, so they must outlive this object and stay in
 * place. A right check goes from the user's group number to that group's mask, then to the groups
 * it administers. The selected group is shared state that drives the state tags and the logout
 * time.
 */
#include "users/UserGroups.h"

#include "tags/TagValue.h"
#include "users/UserRecord.h"

namespace Users {

uint32_t UserGroup::Value(UserGroupRecords::SettingIndex index) const
{
    const UserGroupRecords::Setting& setting = record->settings[index];
    if (!setting.IsPresent()) {
        return 0;
    }
    if (setting.IsTag()) {
        // A tag id the project does not know holds no value.
        return setting.tag != nullptr ? setting.tag->AsUInt32() : 0;
    }
    return setting.value;
}

TagValue* UserGroup::LogoutTimeTag() const
{
    const UserGroupRecords::Setting& setting = record->settings[UserGroupRecords::LogoutTime];
    return setting.IsPresent() && setting.IsTag() ? setting.tag : nullptr;
}

UserGroups::UserGroups(const UserGroupRecords& records) : m_records(records)
{
    // Group numbers index the masks and the matrix: only a section whose numbers run 0..g-1 in
    // order is usable; the groups from the first that breaks it on are left out.
    for (const UserGroupRecords::Group& group : records.groups) {
        // With numbers 0, 1, 3 the loop stops at 3, because two groups are stored by then. Vector
        // index and group number thus stay equal, which GroupAt relies on.
        if (group.number != m_groups.size()) {
            break;
        }
        m_groups.push_back(UserGroup{&group});
    }
}

const UserGroup* UserGroups::GroupAt(std::size_t number) const
{
    return number < m_groups.size() ? &m_groups[number] : nullptr;
}

uint16_t UserGroups::FindGroupIndex(const std::string& name) const
{
    for (const UserGroup& group : m_groups) {
        if (group.Name() == name) {
            return group.Number();
        }
    }
    return kNoGroup;
}

bool UserGroups::HasRight(const UserRecord* user, uint16_t group, uint8_t bits) const
{
    // No bits asked for means no right is needed, so this passes even without a user.
    if (bits == 0) {
        return true;
    }
    const UserGroup* own = user != nullptr ? GroupAt(user->group) : nullptr;
    // One shared bit is enough: a mask of 0x05 passes for bits 0x06.
    if (own == nullptr || (own->record->rightMask & bits) == 0) {
        return false;
    }
    return own->record->Administers(group);
}

bool UserGroups::HasDeviceRight(const UserRecord* user, uint8_t bits) const
{
    if (bits == 0) {
        return true;
    }
    const UserGroup* own = user != nullptr ? GroupAt(user->group) : nullptr;
    if (own == nullptr || (own->record->rightMask & bits) == 0) {
        return false;
    }
    // A right in the mask counts for the device once the group administers at least one group.
    for (std::size_t j = 0; j < m_groups.size(); ++j) {
        if (own->record->Administers(j)) {
            return true;
        }
    }
    return false;
}

void UserGroups::SetSelectedGroup(const UserGroup* group)
{
    m_selected = group;
    for (std::size_t k = 0; k < m_records.stateTags.size(); ++k) {
        // A state without a tag is a null entry and is skipped.
        if (TagValue* tag = m_records.stateTags[k]) {
            tag->SetFromBool(group != nullptr && group->record->StateBit(k));
        }
    }
}

} // namespace Users
