/*
 * Tests the start-up checks for OS version and colour depth with made-up answers instead of the
 * real device. A test installs an answer through Version or Depth, runs a check, and compares the
 * text of the resulting ShutDownError. The sources are shared by the whole program, so the fixture
 * resets them after each test.
 */
#include "shell/OsChecks.h"

#include "utility/Exceptions.h"

#include <gtest/gtest.h>

using namespace KTN::Core;

namespace {

// Installs a fixed answer for the duration of a test.
class OsChecksTest : public testing::Test {
protected:
    ~OsChecksTest() override
    {
        // An empty function brings the default source back, which the last test depends on.
        SetOsVersionSource({});
        SetColorDepthSource({});
    }

    void Version(std::string text, HwApi::Result result = HwApi::HWAPI_Success)
    {
        // Captured by value, because the source is called after this method has returned.
        SetOsVersionSource([text, result](std::string& out) {
            out = text;
            return result;
        });
    }

    void Depth(uint32_t bits, HwApi::Result result = HwApi::HWAPI_Success)
    {
        SetColorDepthSource([bits, result](uint32_t& out) {
            out = bits;
            return result;
        });
    }

    static std::string Failure(const std::function<void()>& check)
    {
        try {
            check();
        } catch (const ShutDownError& error) {
            EXPECT_TRUE(error.showMessage);
            return error.what();
        }
        // An empty text means that the check passed; exceptions of other types are not caught and
        // fail the test.
        return "";
    }
};

} // namespace

TEST_F(OsChecksTest, VersionIsComparedByMajorAndMinor)
{
    struct Case {
        std::string text;
        bool sufficient;
    };
    // The major number decides first, so 3.0.0 passes despite its minor 0 and 1.99.99 fails. A
    // missing minor does not rescue "2", while "28" passes on its major alone.
    const Case cases[] = {{"2.28.0", true},   {"2.27.9", false}, {"3.0.0", true},  {"1.99.99", false},
                          {"2.28.0 build 7", true}, {"2.28", true}, {"6.1.0-18-amd64", true}, {"2", false},
                          {"28", true},        {"abc", false}};
    for (const Case& c : cases) {
        Version(c.text);
        EXPECT_EQ(IsOsVersionSufficient(), c.sufficient) << c.text;
    }
}

TEST_F(OsChecksTest, OutdatedVersionIsQuotedUpToTheFirstBlank)
{
    Version("2.27.9 beta 3");
    EXPECT_EQ(Failure(VerifyOsVersion),
              "The OS version running on this device is outdated (version 2.27.9). Please install at least version "
              "2.28.0.");
    Version("2.28.1");
    EXPECT_EQ(Failure(VerifyOsVersion), "");
    // A failed query gets its own text, distinct from that for an outdated version.
    Version("", HwApi::HWAPI_DeviceNotAvailable);
    EXPECT_EQ(Failure(VerifyOsVersion), "OS version verification error. Cannot determine OS version.");
}

TEST_F(OsChecksTest, ColorDepthMustBeAboveEightBits)
{
    const std::string text = "Display color depth validation error. The color depth of the device must be at least 16 bit.";
    Depth(8);
    EXPECT_EQ(Failure(VerifyColorDepth), text);
    // 32 bits would be enough, so the refusal comes from the failed query alone.
    Depth(32, HwApi::HWAPI_Failure);
    EXPECT_EQ(Failure(VerifyColorDepth), text);
    Depth(16);
    EXPECT_EQ(Failure(VerifyColorDepth), "");
    Depth(24);
    EXPECT_EQ(Failure(VerifyColorDepth), "");
}

TEST_F(OsChecksTest, DefaultSourcesPassOnThisMachine)
{
    EXPECT_NO_THROW(VerifyOsVersion());
    EXPECT_NO_THROW(VerifyColorDepth());
}
