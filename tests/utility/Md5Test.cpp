/*
 * Checks MD5 digests, written as lowercase hex, against known values and against each other.
 * Md5Hex sends a message through the one-shot ComputeMd5 and then Hex, so an error in either one
 * fails the tests. Known strings and lengths near the 64-byte block come first. The piecewise test
 * then holds Md5Init, Md5Update and Md5Final, called in that order, to the one-shot result. The
 * last test covers the caller's output buffer and parallel callers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "utility/Md5.h"

using namespace KTN::Utility;

namespace {

std::string Hex(const uint8_t* digest)
{
    std::string text;
    // Two digits and the closing zero byte. The 02 in the format keeps a leading zero, so byte
    // 0x0c gives "0c" and 16 bytes give 32 characters.
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}

std::string Md5Hex(const std::string& text)
{
    return Hex(ComputeMd5(text.data(), text.size()).data());
}

// Bytes (i * 7 + 3) mod 256, whose digests were taken from an independent implementation.
std::string Pattern(size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; ++i) {
        bytes.push_back(static_cast<char>((i * 7 + 3) % 256));
    }
    return bytes;
}

} // namespace

TEST(Md5, Rfc1321TestSuite)
{
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.input), c.digest) << '"' << c.input << '"';
    }
    EXPECT_EQ(Md5Hex(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5, MessagesEndingAroundTheBlockBoundary)
{
    struct Case {
        size_t length;
        const char* digest;
    };
    // MD5 padding adds at least one byte and an 8-byte length: 55 + 1 + 8 = 64 still fits one
    // block, while 56 needs a second. In the same way 127 spills into a third block.
    const Case cases[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {63, "a62f6d59e837867693f042f5b8f5a236"},  {64, "7160b8fb5e9e4023d549c3971fbaeead"},
        {65, "70bd662e7aefbda85a0f7244167b7897"},  {127, "acce2474d6cc8302120d09c818d17ef7"},
        {128, "10b2da1a82f16d99a81a7203fe9f02cb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(Pattern(c.length)), c.digest) << c.length;
    }
}

TEST(Md5, PiecewiseUpdatesGiveTheSameDigest)
{
    const std::string data = Pattern(1000);
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 500u}) {
        Md5Context context;
        Md5Init(context);
        // The last piece may be short: with 65 bytes, fifteen updates take 975 and the sixteenth
        // gets the remaining 25.
        for (size_t at = 0; at < data.size(); at += piece) {
            Md5Update(context, data.data() + at, std::min(piece, data.size() - at));
        }
        uint8_t digest[16];
        Md5Final(digest, context);
        EXPECT_EQ(Hex(digest), Md5Hex(data)) << piece;
    }
}

TEST(Md5, EveryCallerGetsItsOwnDigest)
{
    uint8_t output[16] = {};
    EXPECT_EQ(ComputeMd5("abc", 3, output), output);
    EXPECT_EQ(Hex(output), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ComputeMd5("abc", 3, nullptr), nullptr) << "no shared result buffer";
    // Concurrent callers (several webcams) never see each other's results.
    std::vector<std::thread> threads;
    // Sized before the threads start, so no element moves while each thread writes its own.
    std::vector<std::string> results(8);
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            // Thread 2 hashes "ccc": length and letter both differ per thread, so a digest from
            // another caller would show.
            const std::string input(t + 1, static_cast<char>('a' + t));
            for (int i = 0; i < 200; ++i) {
                results[t] = Md5Hex(input);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (size_t t = 0; t < results.size(); ++t) {
        EXPECT_EQ(results[t], Md5Hex(std::string(t + 1, static_cast<char>('a' + t))));
    }
}
