#pragma once
// The user groups of the project: their settings (logout time, password validity, failed-login
// limit, forced first change), their right masks, the administration matrix and the group-state
// tags that follow the selected group. Built from the records the project root keeps.

#include "project/UserManagementRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Users {

struct UserRecord;

struct UserGroup {
    const UserGroupRecords::Group* record = nullptr;

    uint16_t Number() const { return record->number; }
    uint16_t Id() const { return record->id; }
    const std::string& Name() const { return record->name; }
    // An absent setting reads 0; a tag setting reads the tag's current value.
    uint32_t LogoutTime() const { return Value(UserGroupRecords::LogoutTime); }
    uint32_t PasswordValidityDays() const { return Value(UserGroupRecords::PasswordValidity); }
    uint8_t FailedLoginLimit() const { return static_cast<uint8_t>(Value(UserGroupRecords::FailedLoginLimit)); }
    bool HasPasswordValidity() const { return record->settings[UserGroupRecords::PasswordValidity].IsPresent(); }
    bool ForcesChange() const { return record->settings[UserGroupRecords::ForcedChange].IsPresent(); }
    TagValue* LogoutTimeTag() const;

private:
    uint32_t Value(UserGroupRecords::SettingIndex index) const;
};

class UserGroups {
public:
    static constexpr uint16_t kNoGroup = 0xFFFF;

    explicit UserGroups(const UserGroupRecords& records);

    std::size_t Count() const { return m_groups.size(); }
    const UserGroup* GroupAt(std::size_t number) const;
    // Exact (case-sensitive) name; kNoGroup when no group has it.
    uint16_t FindGroupIndex(const std::string& name) const;
    const UserGroup* FindGroup(const std::string& name) const { return GroupAt(FindGroupIndex(name)); }

    bool HasRight(const UserRecord* user, uint16_t group, uint8_t bits) const;
    bool HasDeviceRight(const UserRecord* user, uint8_t bits) const;

    // Selects the group (or none) and sets every group-state tag to its bit.
    void SetSelectedGroup(const UserGroup* group);
    const UserGroup* SelectedGroup() const { return m_selected; }
    uint32_t LogoutTimeFor() const { return m_selected != nullptr ? m_selected->LogoutTime() : 0; }

private:
    const UserGroupRecords& m_records;
    std::vector<UserGroup> m_groups;
    const UserGroup* m_selected = nullptr;
};

} // namespace Users
