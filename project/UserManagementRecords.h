#pragma once
// What the project file holds for the user management, kept by the project root from the
// project read until the user management takes it over at the end of start-up: the settings
// record (current-user and current-group tags, logout screen, the keyboards of the password and
// user-name entries, the minimum password length, the value of "no group"), the user groups
// with their settings and rights, and the list of the users' dynamic-password tags.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TagValue;

struct UserSettingsRecord {
    static constexpr uint16_t NoScreen = 0xFFFF;
    static constexpr int32_t NoTag = -1;

    // False until the record was read; a project without one leaves user management unset.
    bool read = false;
    uint16_t settingsWord = 0;
    uint16_t logoutScreenId = NoScreen;
    int32_t currentUserTagId = NoTag;
    int32_t currentGroupTagId = NoTag;
    // Bit 0: at login switch to the user's language (and back at logout); bit 1: a second option.
    uint8_t optionBits = 0;
    uint16_t passwordKeyboard = 0;
    uint16_t userNameKeyboard = 0;
    uint16_t changePasswordKeyboard = 0;
    uint16_t minimumPasswordLength = 0;
    uint8_t settingsByte = 0;
    uint32_t noGroupValue = 0;

    bool SwitchesLanguageAtLogin() const { return (optionBits & 1u) != 0; }
};

// The tags that hold the users' dynamic passwords. The position is where the list lies in the
// project file: the list is written back there when users are deleted, since their ids move.
struct DynamicPasswordList {
    struct Entry {
        int32_t userId = 0;
        int32_t tagId = 0;
        // Null when the project has no tag of the id.
        TagValue* tag = nullptr;
    };

    bool read = false;
    uint32_t position = 0;
    std::vector<Entry> entries;
};

// The user groups: each group's settings, rights and the group-state bits it sets while one of
// its users is logged in, and the tags those bits go to.
struct UserGroupRecords {
    // A group setting: absent, a constant, or a tag that holds it.
    struct Setting {
        uint8_t flags = 0;
        uint32_t value = 0;
        // The tag of a setting that is a tag; null when the project has no tag of the id.
        TagValue* tag = nullptr;

        bool IsPresent() const { return (flags & 1u) != 0; }
        bool IsTag() const { return (flags & 2u) != 0; }
    };
    enum SettingIndex { LogoutTime, PasswordValidity, FailedLoginLimit, ForcedChange, SettingCount };

    struct Group {
        uint16_t number = 0;
        uint16_t id = 0;
        uint32_t nameId = 0;
        std::string name;
        std::array<Setting, SettingCount> settings;
        // Create (1), delete (2), lock (4), move (8) users and change their passwords (16).
        uint8_t rightMask = 0;
        // Bit j % 32 of word j / 32: the group's users may administer group j.
        std::vector<uint32_t> administration;
        // Bit k % 32 of word k / 32: group-state tag k while the group is selected, as it applies.
        std::vector<uint32_t> stateBits;

        bool Administers(std::size_t group) const { return Bit(administration, group); }
        bool StateBit(std::size_t tag) const { return Bit(stateBits, tag); }

    private:
        static bool Bit(const std::vector<uint32_t>& words, std::size_t n)
        {
            return n / 32 < words.size() && ((words[n / 32] >> (n % 32)) & 1u) != 0;
        }
    };

    bool read = false;
    // The group-state tags by their index; a tag the project does not have is null.
    std::vector<int32_t> stateTagIds;
    std::vector<TagValue*> stateTags;
    std::vector<Group> groups;
};
