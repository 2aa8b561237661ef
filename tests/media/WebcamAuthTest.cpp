// The Authorization header builder and the challenge reader.

#include "media/WebcamAuth.h"

#include <gtest/gtest.h>

using namespace KTN::Controls::Webcam;

namespace {

TEST(WebcamAuth, ChallengeValuesQuotedPlainAndEscaped)
{
    const auto challenge =
        ParseChallenge(R"(Digest realm="a, \"b\"", nonce=abc123 ,qop="auth-int,auth", opaque="o",algorithm=MD5)");
    ASSERT_TRUE(challenge);
    EXPECT_TRUE(challenge->IsDigest());
    EXPECT_EQ(challenge->Get("realm"), "a, \"b\"");
    EXPECT_EQ(challenge->Get("nonce"), "abc123");
    EXPECT_EQ(challenge->Get("qop"), "auth-int,auth");
    EXPECT_EQ(challenge->Get("algorithm"), "MD5");
    EXPECT_FALSE(ParseChallenge("   "));
}

TEST(WebcamAuth, DigestFormsAndRefusals)
{
    DigestAuthenticator digest([] { return std::string("cn"); });
    const DigestCredentials who{"u", "p", "/p"};
    // RFC 2617's form without qop: no nc, no cnonce.
    const auto plain = digest.BuildHeader(*ParseChallenge(R"(Digest realm="r", nonce="n")"), who);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->find("qop="), std::string::npos);
    EXPECT_EQ(plain->find("nc="), std::string::npos);
    // "auth" is chosen from a list; a new nonce starts the count again.
    EXPECT_NE(digest.BuildHeader(*ParseChallenge(R"(Digest realm="r", nonce="n", qop="auth-int,auth")"), who)
                  ->find(",qop=auth,nc=00000001,cnonce=\"cn\""),
              std::string::npos);
    EXPECT_NE(digest.BuildHeader(*ParseChallenge(R"(Digest realm="r", nonce="n", qop="auth")"), who)->find("nc=00000002"),
              std::string::npos);
    EXPECT_NE(digest.BuildHeader(*ParseChallenge(R"(Digest realm="r", nonce="m", qop="auth")"), who)->find("nc=00000001"),
              std::string::npos);
    EXPECT_FALSE(digest.BuildHeader(*ParseChallenge(R"(Digest realm="r", nonce="n", qop="auth-int")"), who));
    EXPECT_FALSE(digest.BuildHeader(*ParseChallenge(R"(Digest realm="r")"), who));
    EXPECT_FALSE(digest.BuildHeader(*ParseChallenge(R"(Digest realm="r", nonce="n", algorithm=SHA-256)"), who));
}

TEST(WebcamAuth, BasicAndBase64)
{
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case c : {Case{"", ""}, Case{"a", "YQ=="}, Case{"ab", "YWI="}, Case{"abc", "YWJj"},
                         Case{"abcd", "YWJjZA=="}, Case{"\xff\xfe", "//4="}}) {
        EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
    }
    EXPECT_EQ(BuildBasicHeader("user", ""), "Authorization: Basic dXNlcjo=");
}

TEST(WebcamAuth, ClientNonceIsRandomHex)
{
    const std::string a = RandomClientNonce();
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, RandomClientNonce());
}

} // namespace
