#pragma once
// What the project file holds for the user management, kept by the project root from the
// project read until the user management takes it over at the end of start-up: the settings
// record (current-user and current-group tags, logout screen, the keyboards of the password and
// user-name entries, the minimum password length, the value of "no group") and the list of the
// users' dynamic-password tags.

#include <cstdint>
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
