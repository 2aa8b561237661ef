/*
 * Converts text between UTF-8 bytes and one char32_t per code point, so that SubString counts code
 * points. Decoding does not fail: what is not well-formed becomes U+FFFD and reading goes on.
 * Encoding writes the stored values as they are, without checking them.
 */
#include "platform/kit/EcString.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects cp up to 0x10FFFF. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

EcString EcString::FromUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t extra = 0;
        char32_t cp = 0;
        // Smallest value that needs this length; it rejects overlong forms such as C0 80, which
        // would decode to 0.
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Checked before the loop so that a sequence cut off by the end is not read past it.
        bool ok = i + extra < utf8.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (next & 0x3F);
            }
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Skips only the lead byte, so the next one is decoded on its own: E2 41 gives U+FFFD
            // and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return EcString(std::move(out));
}

std::string EcString::ToUtf8() const {
    std::string out;
    out.reserve(m_text.size());
    for (char32_t cp : m_text) {
        AppendUtf8(out, cp);
    }
    return out;
}

EcString EcString::SubString(size_t start, size_t count) const {
    // substr throws when start lies past the end; a count that is too long is simply cut.
    if (start >= m_text.size()) {
        return EcString();
    }
    return EcString(m_text.substr(start, count));
}

EcString ToEcString(std::string_view utf8) { return EcString::FromUtf8(utf8); }

std::string FromEcString(const EcString& text) { return text.ToUtf8(); }
