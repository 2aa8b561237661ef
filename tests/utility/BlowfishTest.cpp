/*
 * Tests the Blowfish cipher against known vectors, then its buffer function and its key limit. The
 * vectors are run both through EncryptBlock, which works on bytes, and Encipher, which works on
 * two 32-bit words, so that the byte order of the one is checked against the other. Process is
 * then compared with EncryptBlock on the same text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "utility/Blowfish.h"

using namespace KTN::Utility;

namespace {

// Two digits make one byte, and an odd last digit is ignored. A pair that does not start with a
// number makes stoul throw.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The published vectors read each 32-bit half big-endian; this cipher reads them little-endian.
void ReverseHalves(uint8_t* block)
{
    // 01 23 45 67 89 AB CD EF becomes 67 45 23 01 EF CD AB 89. Applying it twice restores the
    // block, so the same helper serves before and after encryption.
    std::swap(block[0], block[3]);
    std::swap(block[1], block[2]);
    std::swap(block[4], block[7]);
    std::swap(block[5], block[6]);
}

} // namespace

TEST(Blowfish, PublishedTestVectorsWithTheBytesOfEachHalfReversed)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> key = FromHex(c.key);
        std::vector<uint8_t> block = FromHex(c.plain);
        std::vector<uint8_t> expected = FromHex(c.cipher);
        // The key is passed in its published order; only the data blocks need their halves
        // reversed.
        Blowfish cipher(key.data(), key.size());
        ReverseHalves(block.data());
        cipher.EncryptBlock(block.data(), 0);
        ReverseHalves(block.data());
        EXPECT_EQ(block, expected) << c.key << " " << c.plain;

        // The top byte is widened to unsigned before the shift, since a value of 0x80 or more
        // moved up by 24 does not fit a signed int.
        uint32_t left = (static_cast<uint32_t>(FromHex(c.plain)[0]) << 24) | (FromHex(c.plain)[1] << 16) |
                        (FromHex(c.plain)[2] << 8) | FromHex(c.plain)[3];
        uint32_t right = (static_cast<uint32_t>(FromHex(c.plain)[4]) << 24) | (FromHex(c.plain)[5] << 16) |
                         (FromHex(c.plain)[6] << 8) | FromHex(c.plain)[7];
        // Replaces both words in place. They are already built big-endian as the vectors expect,
        // so no reversal is needed here.
        cipher.Encipher(left, right);
        EXPECT_EQ(left, (static_cast<uint32_t>(expected[0]) << 24) | (expected[1] << 16) | (expected[2] << 8) |
                            expected[3]);
    }
}

TEST(Blowfish, PasswordVerifierLengths)
{
    const std::string password = "secret";
    Blowfish cipher(reinterpret_cast<const uint8_t*>(password.data()), password.size());
    uint8_t text[20] = {};
    std::memcpy(text, "ABCDEFGHABCDEFGH", 16);
    size_t length = 0;
    // The length comes back rounded down to whole 8-byte blocks: 20 gives 16, and below 11 gives 8
    // and 3 gives 0.
    auto result = cipher.Process(text, sizeof(text), length);
    EXPECT_EQ(length, 16u) << "the four zero bytes are not part of it";
    // Electronic codebook: equal blocks give equal results, each the block encrypted on its own.
    EXPECT_EQ(std::memcmp(result.get(), result.get() + 8, 8), 0);
    uint8_t single[8];
    std::memcpy(single, "ABCDEFGH", 8);
    cipher.EncryptBlock(single, 0);
    EXPECT_EQ(std::memcmp(result.get(), single, 8), 0);
    EXPECT_NE(std::memcmp(result.get(), "ABCDEFGH", 8), 0);

    auto sixteen = cipher.Process(text, 16, length);
    EXPECT_EQ(length, 16u);
    // The first result is still intact after a second call, so each call must return a buffer of
    // its own.
    EXPECT_EQ(std::memcmp(sixteen.get(), result.get(), 16), 0);
    // Other remainders are never passed; nothing beyond the data is touched.
    auto odd = cipher.Process(text, 11, length);
    EXPECT_EQ(length, 8u);
    auto none = cipher.Process(text, 3, length);
    EXPECT_EQ(length, 0u);
}

TEST(Blowfish, KeyLengthLimit)
{
    const std::string key56(56, 'k');
    // 56 bytes, or 448 bits, is the longest key Blowfish allows and must still be accepted.
    EXPECT_NO_THROW(Blowfish(reinterpret_cast<const uint8_t*>(key56.data()), key56.size()));
    const std::string key57(57, 'k');
    try {
        Blowfish cipher(reinterpret_cast<const uint8_t*>(key57.data()), key57.size());
        FAIL() << "a 57-byte key must be refused";
    } catch (int code) {
        // The exception is a plain int holding the limit, not the length that was passed.
        EXPECT_EQ(code, 56);
    }
    // The same key gives the same cipher; another key another one.
    uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The two keys differ only in their second byte, which must be enough to change the output.
    Blowfish first(reinterpret_cast<const uint8_t*>("pw"), 2);
    Blowfish second(reinterpret_cast<const uint8_t*>("pX"), 2);
    first.EncryptBlock(a, 0);
    second.EncryptBlock(b, 0);
    EXPECT_NE(std::memcmp(a, b, 8), 0);
}
