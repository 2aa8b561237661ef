#pragma once
// The user data file of a project (".pwm") as the engineering tool delivers it: a 48-byte header
// and one record per user, each with an old-form password verifier made from one of the two
// fixed texts. The texts and passwords are the caller's: nothing is built in.

#include <cstdint>
#include <string>
#include <vector>

namespace ProjectWriter {

struct UserDataFileUser {
    std::string name;
    // The group's number (its position in the project's group section).
    uint16_t group = 0;
    std::string password;
    // Which fixed text made the verifier: 0 or 1.
    int32_t version = 1;
    bool locked = false;
    uint32_t passwordAgeStart = 0;
    // The password is the text of a PLC tag that the project file's dynamic-password section
    // names; the record's verifier is not used.
    bool dynamicPassword = false;
};

struct UserDataFileSpec {
    uint16_t maxUsers = 50;
    uint8_t historyDepth = 3;
    uint8_t groupWords = 1;
    std::string fixedTexts[2];
    std::vector<UserDataFileUser> users;
};

// The file's bytes; a user whose verifier cannot be made (no text, password too long) gets a
// verifier of zeros, which matches no password.
std::string MakeUserDataFile(const UserDataFileSpec& spec);

} // namespace ProjectWriter
