#pragma once
// The "Authorization" header a webcam request answers a 401 with: HTTP Digest (MD5, the "auth"
// quality of protection or the older form without it) or Basic. The challenge is read as a list
// of parameters with quoted or plain values; the nonce count is kept per client and nonce, and
// the client nonce comes from the system's random source.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace KTN::Controls::Webcam {

// One challenge of a WWW-Authenticate header: its scheme ("Digest", "Basic") and parameters,
// whose names are kept in lower case.
struct AuthChallenge {
    std::string scheme;
    std::map<std::string, std::string> parameters;

    std::string Get(const std::string& name) const;
    bool IsDigest() const;
};

// Reads a header value such as `Digest realm="r", nonce="n", qop="auth,auth-int"`. Quoted
// values may hold commas and backslash escapes. Nothing when no scheme can be read.
std::optional<AuthChallenge> ParseChallenge(const std::string& header);

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string Base64Encode(const std::string& bytes);

struct DigestCredentials {
    std::string user;
    std::string password;
    // The request target as sent in the request line (path and query).
    std::string uri;
};

class DigestAuthenticator {
public:
    // Draws a client nonce; the default reads the system's random source.
    using NonceSource = std::function<std::string()>;

    DigestAuthenticator();
    explicit DigestAuthenticator(NonceSource source);

    // The header line "Authorization: Digest ..." for this challenge; nothing when the challenge
    // has no nonce or offers only qualities of protection other than "auth".
    std::optional<std::string> BuildHeader(const AuthChallenge& challenge, const DigestCredentials& credentials);
    // A new connection starts the count again.
    void Reset();
    uint32_t NonceCount() const { return m_count; }

private:
    NonceSource m_source;
    std::string m_nonce;
    uint32_t m_count = 0;
};

// "Authorization: Basic <base64 of user:password>".
std::string BuildBasicHeader(const std::string& user, const std::string& password);

// 16 lower-case hexadecimal digits from the system's random source.
std::string RandomClientNonce();

} // namespace KTN::Controls::Webcam
