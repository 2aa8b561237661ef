/*
 * Collects the names for a list in each source's constructor, filtered by rights or group where
 * the list needs it, then sorts and counts them through Finish. The two-column sources keep their
 * marks apart from the names: Refresh rebuilds the marks and ItemText turns them into a star.
 * Marks are matched by name and not by row, so the sort order does not affect them.
 */
#include "users/UserListSources.h"

#include "users/UserManagement.h"

#include <algorithm>

namespace Users {

// Has to follow the last AddItem, because Inside measures an index against the count set here.
void SortedNameSource::Finish(uint8_t sortOrder)
{
    // Any value but 0 becomes 1, so an order of 2 sorts like 1.
    SortItems(sortOrder == 0 ? 0 : 1);
    SetItemCount(static_cast<int>(Texts().size()));
}

std::string SortedNameSource::ItemText(int index, int) const
{
    return Inside(index) ? ItemAt(index) : std::string();
}

UserListSource::UserListSource(const UserManagement& users, uint8_t rights, bool lockedOnly, uint8_t sortOrder)
    : SortedNameSource(1)
{
    const UserRecord* active = users.ActiveUser();
    for (const UserRecord& user : users.Users()) {
        // The group test is needed besides HasRight, which passes everything for rights 0. With 3
        // groups, a user of group 3 is left out.
        if (user.group >= users.Groups().Count() || (lockedOnly && !user.locked)) {
            continue;
        }
        if (users.Groups().HasRight(active, user.group, rights)) {
            AddItem(user.name);
        }
    }
    Finish(sortOrder);
}

GroupMemberListSource::GroupMemberListSource(const UserManagement& users, uint16_t group, uint8_t sortOrder)
    : SortedNameSource(1)
{
    for (const UserRecord& user : users.Users()) {
        // The number is compared as it comes; one that no user has gives an empty list.
        if (user.group == group) {
            AddItem(user.name);
        }
    }
    Finish(sortOrder);
}

GroupListSource::GroupListSource(const UserManagement& users, uint8_t sortOrder) : SortedNameSource(1)
{
    for (std::size_t number = 0; number < users.Groups().Count(); ++number) {
        // GroupAt can be dereferenced unchecked because number stays below Count.
        AddItem(users.Groups().GroupAt(number)->Name());
    }
    Finish(sortOrder);
}

LockUserListSource::LockUserListSource(const UserManagement& users, uint8_t sortOrder)
    : SortedNameSource(2), m_users(users)
{
    const UserRecord* active = users.ActiveUser();
    for (const UserRecord& user : users.Users()) {
        if (user.group < users.Groups().Count() &&
            users.Groups().HasRight(active, user.group, UserManagementAbs::LockUsers)) {
            AddItem(user.name);
        }
    }
    Finish(sortOrder);
    // Refresh goes through the collected names, so it comes after them; this first call sets the
    // marks the list opens with.
    Refresh();
}

void LockUserListSource::Refresh()
{
    m_locked.clear();
    for (const std::string& name : Texts()) {
        const UserRecord* user = m_users.FindUser(name);
        // A user deleted since the list opened is no longer found; the name stays in the list
        // without a mark.
        if (user != nullptr && user->locked) {
            m_locked.push_back(name);
        }
    }
}

std::string LockUserListSource::ItemText(int index, int column) const
{
    if (!Inside(index)) {
        return {};
    }
    const std::string& name = ItemAt(index);
    if (column != 0) {
        return name;
    }
    return std::find(m_locked.begin(), m_locked.end(), name) != m_locked.end() ? "*" : "";
}

AssignableGroupListSource::AssignableGroupListSource(const UserManagement& users, uint8_t rights,
                                                     MarkedGroup markedGroup, uint8_t sortOrder)
    : SortedNameSource(2), m_markedGroup(std::move(markedGroup))
{
    const UserRecord* active = users.ActiveUser();
    for (std::size_t number = 0; number < users.Groups().Count(); ++number) {
        if (users.Groups().HasRight(active, static_cast<uint16_t>(number), rights)) {
            AddItem(users.Groups().GroupAt(number)->Name());
        }
    }
    Finish(sortOrder);
    Refresh();
}

// Without a function the marked name is empty, and no named group gets the star.
void AssignableGroupListSource::Refresh() { m_marked = m_markedGroup ? m_markedGroup() : std::string(); }

std::string AssignableGroupListSource::ItemText(int index, int column) const
{
    if (!Inside(index)) {
        return {};
    }
    const std::string& name = ItemAt(index);
    if (column != 0) {
        return name;
    }
    return name == m_marked ? "*" : "";
}

} // namespace Users
