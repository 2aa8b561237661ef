/*
 * Makes and checks the two forms of stored password: a libsodium hash for the current version and
 * an older verifier built from a text chosen by version. StoredPassword::Matches picks the form,
 * and failures in either end as no match.
 */
#include "users/PasswordVerifier.h"

#include "utility/OldPasswordVerifier.h"

#include <sodium.h>

#include <algorithm>

namespace Users {

namespace {

bool SodiumReady()
{
    // The static runs the initialisation once, even with several threads; sodium_init returns 1
    // when already initialised, which also counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::optional<Verifier> MakePasswordVerifier(const VerifierTexts& texts, int32_t version, const std::string& password)
{
    if (!texts.Has(version)) {
        return std::nullopt;
    }
    return KTN::Utility::MakeOldPasswordVerifier(texts.texts[static_cast<std::size_t>(version)], password);
}

bool VerifiersEqual(const Verifier& a, const Verifier& b)
{
    return sodium_memcmp(a.data(), b.data(), 16) == 0;
}

bool TextsEqual(const std::string& a, const std::string& b)
{
    // Compares as many bytes as the longer text has, so the time does not tell the length.
    const std::size_t n = std::max(a.size(), b.size());
    // Unequal lengths must set a bit of their own: padding with zeros would otherwise make "a"
    // equal to "a" followed by a zero byte.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

std::string HashPassword(const std::string& password)
{
    if (!SodiumReady()) {
        // Empty means failure, and CheckPasswordHash refuses an empty hash, so a failed result can
        // never match.
        return {};
    }
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return {};
    }
    return out;
}

bool CheckPasswordHash(const std::string& hash, const std::string& password)
{
    if (!SodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool StoredPassword::Matches(const VerifierTexts& texts, const std::string& password) const
{
    if (version == kHashedVersion) {
        return CheckPasswordHash(hash, password);
    }
    const std::optional<Verifier> made = MakePasswordVerifier(texts, version, password);
    // A version without a text yields no verifier and matches nothing.
    return made.has_value() && VerifiersEqual(*made, verifier);
}

void Wipe(std::string& secret)
{
    if (!secret.empty()) {
        // sodium_memzero is not optimised away; it must precede clear, which only resets the
        // length.
        sodium_memzero(secret.data(), secret.size());
    }
    secret.clear();
}

} // namespace Users
