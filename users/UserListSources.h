#pragma once
// The item sources of the user and group lists: a snapshot of the names the logged-in user may
// see, taken when the list or the selection dialog opens and sorted by the project's list order
// (0 descending, any other value ascending). Later changes of users or groups do not reach an
// open list's names; its lock and group marks are read again when the list is refreshed. GUI
// thread only.

#include "controls/lists/ListItemSource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Users {

class UserManagement;

// The part all five share: names collected, then sorted and counted.
class SortedNameSource : public ListItemSource {
public:
    std::string ItemText(int index, int column) const override;

protected:
    explicit SortedNameSource(int columns) : ListItemSource(nullptr, columns, 0) { InitItems(); }
    void Finish(uint8_t sortOrder);
    bool Inside(int index) const { return index >= 0 && index < ItemCount(); }
};

// The users whose group the logged-in user administers with `rights` (0: every user); with
// lockedOnly just the locked ones.
class UserListSource final : public SortedNameSource {
public:
    UserListSource(const UserManagement& users, uint8_t rights, bool lockedOnly, uint8_t sortOrder);
};

// Every user of one group, whatever the logged-in user's rights.
class GroupMemberListSource final : public SortedNameSource {
public:
    GroupMemberListSource(const UserManagement& users, uint16_t group, uint8_t sortOrder);
};

// Every group of the project.
class GroupListSource final : public SortedNameSource {
public:
    GroupListSource(const UserManagement& users, uint8_t sortOrder);
};

// The users the logged-in user may lock and unlock; column 0 marks the locked ones with "*".
class LockUserListSource final : public SortedNameSource {
public:
    LockUserListSource(const UserManagement& users, uint8_t sortOrder);
    std::string ItemText(int index, int column) const override;
    void Refresh() override;

private:
    const UserManagement& m_users;
    std::vector<std::string> m_locked;
};

// The groups the logged-in user administers with `rights`; column 0 marks the marked group,
// which `markedGroup` tells.
class AssignableGroupListSource final : public SortedNameSource {
public:
    using MarkedGroup = std::function<std::string()>;

    AssignableGroupListSource(const UserManagement& users, uint8_t rights, MarkedGroup markedGroup,
                              uint8_t sortOrder);
    std::string ItemText(int index, int column) const override;
    void Refresh() override;

private:
    MarkedGroup m_markedGroup;
    std::string m_marked;
};

} // namespace Users
