/*
 * Builds the credentials line for a repeated request from the camera's challenge text.
 * ParseChallenge walks the text with small readers that share one position and returns the scheme
 * with its parameters. BuildHeader looks these up, hashes them with the credentials and formats
 * the Digest line, while BuildBasicHeader needs no challenge. Only the authenticator keeps state
 * between calls: the last nonce and how often it was used, which must survive from request to
 * request until Reset.
 */
#include "media/WebcamAuth.h"

#include "utility/Md5.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace KTN::Controls::Webcam {

namespace {

// Schemes, parameter names and listed values are compared in lower case through this. The unsigned
// char parameter keeps tolower defined for bytes above 127.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void SkipSpaces(const std::string& text, size_t& at)
{
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
}

// A token ends at a blank, "=", "," or the end.
std::string ReadToken(const std::string& text, size_t& at)
{
    // The result is empty, and the position unmoved, when it already stands on a delimiter;
    // ParseChallenge has to step on itself in that case.
    const size_t start = at;
    while (at < text.size() && !IsSpace(text[at]) && text[at] != '=' && text[at] != ',') {
        ++at;
    }
    return text.substr(start, at - start);
}

// A quoted string with backslash escapes, or a plain token; `at` stands on the first character.
std::string ReadValue(const std::string& text, size_t& at)
{
    if (at >= text.size() || text[at] != '"') {
        const size_t start = at;
        while (at < text.size() && text[at] != ',' && !IsSpace(text[at])) {
            ++at;
        }
        return text.substr(start, at - start);
    }
    ++at;
    std::string value;
    while (at < text.size() && text[at] != '"') {
        // The backslash is dropped and the next character taken literally, so an escaped quote
        // does not end the value. A string without a closing quote runs to the end of the text.
        if (text[at] == '\\' && at + 1 < text.size()) {
            ++at;
        }
        value += text[at++];
    }
    if (at < text.size()) {
        ++at; // closing quote
    }
    return value;
}

// The high half of the byte comes first: 0x3F gives "3f". Digest hashes the text of HA1 and HA2,
// so the lower case matters for the response.
std::string Hex(const uint8_t* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string HexMd5(const std::string& text)
{
    const KTN::Utility::Md5Digest digest = KTN::Utility::ComputeMd5(text.data(), text.size());
    return Hex(digest.data(), digest.size());
}

// Whether a comma-separated qop list offers "auth".
bool OffersAuth(const std::string& qopList)
{
    // Whole items are compared, so "auth-int" alone does not count. In "auth-int, auth" the second
    // item starts at 9 and is "auth" once its blank is trimmed.
    size_t at = 0;
    while (at <= qopList.size()) {
        size_t end = qopList.find(',', at);
        if (end == std::string::npos) {
            end = qopList.size();
        }
        std::string item = qopList.substr(at, end - at);
        item.erase(0, item.find_first_not_of(" \t"));
        // For an item of blanks only, the search yields npos, and npos + 1 wraps to 0, which
        // leaves the item empty.
        item.erase(item.find_last_not_of(" \t") + 1);
        if (Lower(item) == "auth") {
            return true;
        }
        at = end + 1;
    }
    return false;
}

// Quotes a value for the header: a quote or backslash inside is escaped.
std::string Quoted(const std::string& value)
{
    // Only the header text is escaped. The hashes in BuildHeader are taken over the raw values.
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

} // namespace

// A missing parameter and an empty one look the same to the caller. The name must be given in
// lower case, as the keys are stored.
std::string AuthChallenge::Get(const std::string& name) const
{
    const auto it = parameters.find(name);
    return it == parameters.end() ? std::string() : it->second;
}

bool AuthChallenge::IsDigest() const { return Lower(scheme) == "digest"; }

std::optional<AuthChallenge> ParseChallenge(const std::string& header)
{
    size_t at = 0;
    SkipSpaces(header, at);
    AuthChallenge challenge;
    challenge.scheme = ReadToken(header, at);
    if (challenge.scheme.empty()) {
        return std::nullopt;
    }
    // Each pass moves the position forward or reaches the end, which is what ends the loop on
    // malformed text.
    while (at < header.size()) {
        SkipSpaces(header, at);
        if (at < header.size() && header[at] == ',') {
            ++at;
            continue;
        }
        std::string name = ReadToken(header, at);
        SkipSpaces(header, at);
        if (name.empty() || at >= header.size() || header[at] != '=') {
            // A stray token (or the start of another challenge): skip it.
            if (name.empty() && at < header.size()) {
                ++at;
            }
            continue;
        }
        ++at;
        SkipSpaces(header, at);
        // A parameter that occurs twice keeps its last value, and one that ends right after "="
        // gets an empty value.
        challenge.parameters[Lower(name)] = ReadValue(header, at);
    }
    return challenge;
}

std::string Base64Encode(const std::string& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form 24 bits that are cut into four 6-bit indexes: "a:b" gives 24, 19, 41
        // and 34, which is "YTpi". The casts to uint8_t stop bytes above 127 from being
        // sign-extended over their neighbours.
        const uint32_t group = (uint32_t{static_cast<uint8_t>(bytes[i])} << 16) |
                               (uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8) | static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    const size_t rest = bytes.size() - i;
    // One or two left-over bytes are filled up with zero bits and padded to four characters: "M"
    // gives "TQ==" and "Ma" gives "TWE=".
    if (rest > 0) {
        uint32_t group = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
        if (rest == 2) {
            group |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
        }
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string RandomClientNonce()
{
    std::array<uint8_t, 8> bytes{};
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, so the rest is fetched again. On an error
    // it throws, and a partly filled nonce is never returned.
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got <= 0) {
            throw std::runtime_error("No random bytes for the client nonce");
        }
        filled += static_cast<size_t>(got);
    }
    return Hex(bytes.data(), bytes.size());
}

DigestAuthenticator::DigestAuthenticator() : m_source(RandomClientNonce) {}

// The source must be callable, because BuildHeader calls it for every challenge with a qop list;
// WebcamAccess puts RandomClientNonce in place of an empty one.
DigestAuthenticator::DigestAuthenticator(NonceSource source) : m_source(std::move(source)) {}

void DigestAuthenticator::Reset()
{
    m_count = 0;
    // With the nonce cleared, the next qop answer counts from 1 even if the camera repeats its old
    // nonce.
    m_nonce.clear();
}

std::optional<std::string> DigestAuthenticator::BuildHeader(const AuthChallenge& challenge,
                                                            const DigestCredentials& credentials)
{
    const std::string realm = challenge.Get("realm");
    const std::string nonce = challenge.Get("nonce");
    const std::string qopList = challenge.Get("qop");
    const std::string opaque = challenge.Get("opaque");
    const std::string algorithm = Lower(challenge.Get("algorithm"));
    // A missing algorithm means MD5. Others, such as "MD5-sess", get no header because the hashes
    // below would not match them.
    if (nonce.empty() || (!algorithm.empty() && algorithm != "md5")) {
        return std::nullopt;
    }
    const bool withQop = !qopList.empty();
    if (withQop && !OffersAuth(qopList)) {
        return std::nullopt;
    }
    const std::string ha1 = HexMd5(credentials.user + ":" + realm + ":" + credentials.password);
    // The method is fixed to GET, so the result fits only GET requests, and the uri has to be the
    // one the request line carries.
    const std::string ha2 = HexMd5("GET:" + credentials.uri);
    std::string header = "Authorization: Digest username=" + Quoted(credentials.user) + ",realm=" + Quoted(realm) +
                         ",nonce=" + Quoted(nonce) + ",uri=" + Quoted(credentials.uri);
    if (!withQop) {
        header += ",response=" + Quoted(HexMd5(ha1 + ":" + nonce + ":" + ha2));
    } else {
        // One count per nonce: a new nonce from the camera starts again at 1.
        if (nonce != m_nonce) {
            m_nonce = nonce;
            m_count = 0;
        }
        // The count rises for each header built with the same nonce, so the camera sees 00000001,
        // then 00000002. The array holds eight hexadecimal digits and the terminator.
        ++m_count;
        char nc[9];
        std::snprintf(nc, sizeof nc, "%08x", m_count);
        // Drawn once and used twice: the camera recomputes the hash from the cnonce and nc in the
        // header, so both have to be the very strings hashed here.
        const std::string cnonce = m_source();
        const std::string response = HexMd5(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
        header += ",response=" + Quoted(response) + ",qop=auth,nc=" + nc + ",cnonce=" + Quoted(cnonce);
    }
    // Handed back unchanged, as the camera expects its own value; it takes no part in the hash.
    if (!opaque.empty()) {
        header += ",opaque=" + Quoted(opaque);
    }
    return header;
}

std::string BuildBasicHeader(const std::string& user, const std::string& password)
{
    // The text is only encoded, so anyone who sees the header can read the password. The first
    // colon separates the two parts, so a user name containing one would be split wrongly by the
    // receiver.
    return "Authorization: Basic " + Base64Encode(user + ":" + password);
}

} // namespace KTN::Controls::Webcam
