#pragma once
// Password checks. Stored files carry two forms: the old 20-byte verifier (a fixed text
// enciphered with the password as key, versions 0 and 1), which is only ever checked, and a
// salted, slow hash (libsodium's Argon2id string), which every new or changed password gets.
// The two fixed texts of the old form come from the device configuration, never from the code.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Users {

using Verifier = std::array<uint8_t, 20>;

// The record's verifier version once its password lives in the key file as a hash.
inline constexpr int32_t kHashedVersion = 2;

struct VerifierTexts {
    std::array<std::string, 2> texts;

    bool Has(int32_t version) const
    {
        return version >= 0 && version < 2 && !texts[static_cast<std::size_t>(version)].empty();
    }
};

// The old-form verifier of the password under fixed text `version`; none when that text is not
// configured or the password is too long to key the cipher (it then matches nothing).
std::optional<Verifier> MakePasswordVerifier(const VerifierTexts& texts, int32_t version, const std::string& password);
// Constant-time comparison of the first 16 bytes, the part that a verifier carries.
bool VerifiersEqual(const Verifier& a, const Verifier& b);
// Constant-time comparison of two texts of possibly different length.
bool TextsEqual(const std::string& a, const std::string& b);

// A new hash string with its own salt at libsodium's interactive limits; empty when the library
// could not make one (out of memory).
std::string HashPassword(const std::string& password);
// Whether the password matches the hash string; a malformed hash matches nothing.
bool CheckPasswordHash(const std::string& hash, const std::string& password);

// What a password is checked against, copied out of a user record so that the check can run on
// the password worker's thread: the old-form verifier with its version, or the hash (version 2).
struct StoredPassword {
    int32_t version = 1;
    Verifier verifier{};
    std::string hash;

    bool Matches(const VerifierTexts& texts, const std::string& password) const;
    bool operator==(const StoredPassword& other) const
    {
        return version == other.version && verifier == other.verifier && hash == other.hash;
    }
};

// Overwrites the text's bytes before it is released.
void Wipe(std::string& secret);

// A copy of a password that is wiped when it goes (what a step hands to the password worker).
struct SecretCopy {
    std::string text;
    explicit SecretCopy(std::string secret) : text(std::move(secret)) {}
    SecretCopy(const SecretCopy&) = delete;
    SecretCopy& operator=(const SecretCopy&) = delete;
    ~SecretCopy() { Wipe(text); }
};

// Clears the password on every way out of the scope.
struct WipeOnExit {
    std::string& secret;
    ~WipeOnExit() { Wipe(secret); }
};

} // namespace Users
