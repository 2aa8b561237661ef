#pragma once
// The old form of a stored password: a fixed 16-character text enciphered with the password
// (UTF-16LE, followed by one unit holding twice the unit count) as the Blowfish key. The user
// data files of older projects carry it; this runtime only checks it and the project writer
// makes it for test and demo files.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace KTN::Utility {

// 16 enciphered bytes and 4 zero bytes; none when the password is too long to key the cipher
// or is not UTF-8.
std::optional<std::array<uint8_t, 20>> MakeOldPasswordVerifier(const std::string& fixedText, const std::string& password);

} // namespace KTN::Utility
