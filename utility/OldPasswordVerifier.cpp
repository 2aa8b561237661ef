#include "utility/OldPasswordVerifier.h"

#include "utility/Blowfish.h"
#include "utility/CharsetConversion.h"

#include <algorithm>
#include <vector>

namespace KTN::Utility {

std::optional<std::array<uint8_t, 20>> MakeOldPasswordVerifier(const std::string& fixedText, const std::string& password)
{
    // A password that is not UTF-8 matches no stored verifier, rather than one of a stand-in text.
    const std::optional<std::u16string> converted = TryUtf8ToWide(password);
    if (!converted) {
        return std::nullopt;
    }
    const std::u16string& wide = *converted;
    std::vector<uint8_t> key;
    key.reserve((wide.size() + 1) * 2);
    auto push = [&key](char16_t unit) {
        key.push_back(static_cast<uint8_t>(unit & 0xFF));
        key.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (const char16_t unit : wide) {
        push(unit);
    }
    push(static_cast<char16_t>(wide.size() * 2));
    // The cipher takes at most 56 key bytes: a longer password never made a stored verifier.
    if (key.size() > Blowfish::MaxKeyLength) {
        std::fill(key.begin(), key.end(), uint8_t{0});
        return std::nullopt;
    }
    std::array<uint8_t, 16> block{};
    for (std::size_t i = 0; i < block.size() && i < fixedText.size(); ++i) {
        block[i] = static_cast<uint8_t>(fixedText[i]);
    }
    Blowfish cipher(key.data(), key.size());
    std::fill(key.begin(), key.end(), uint8_t{0});
    std::size_t length = 0;
    const std::unique_ptr<uint8_t[]> out = cipher.Process(block.data(), block.size(), length);
    std::array<uint8_t, 20> verifier{};
    std::copy(out.get(), out.get() + std::min<std::size_t>(length, 16), verifier.begin());
    return verifier;
}

} // namespace KTN::Utility
