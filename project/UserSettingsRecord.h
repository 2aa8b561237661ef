#pragma once
// The project's user-management settings record as the project file holds it, kept by the
// project root from the project read until the user management takes it over at the end of
// start-up (current-user and current-group tags, logout screen, the keyboards of the password
// and user-name entries, the minimum password length, the value of "no group").

#include <cstdint>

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
