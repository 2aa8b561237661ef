/*
 * Checks the general device calls of HwApi: result names, service notification, thread set-up,
 * information texts, version check, power-fail status, colour depth, restart and shutdown
 * requests. What the device answers comes from two places, the settings text loaded into
 * DeviceConfig and the setters and faults of FakeDevice. Both are process-wide, so the fixture
 * puts them back after each test. Many cases pin down which check comes first and what happens to
 * the output on failure, as callers can observe both.
 */
#include "platform/hwservices/FakeDevice.h"
#include "platform/hwservices/HwApi.h"
#include "platform/os/DeviceConfig.h"
#include "platform/os/Thread.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>

namespace {

class HwApiTest : public ::testing::Test {
protected:
    void SetUp() override { HwApi::FakeDevice::Reset(); }
    void TearDown() override {
        // The settings are replaced before the reset, the order
        // InfoStringsComeFromThePanelSettings uses too, so whatever the reset takes from them no
        // longer belongs to the finished test.
        Os::DeviceConfig::Instance().LoadFromText("");
        HwApi::FakeDevice::Reset();
    }
};

// Code 24 is the end of the table, and larger codes up to the highest uint32_t share its name, so
// a lookup beyond the table still gives a name. No device is involved, hence no fixture.
TEST(HwApi, ResultNamesFollowTheCodeTable) {
    struct Case {
        uint32_t code;
        const char16_t* name;
    };
    const Case cases[] = {
        {0, u"HWAPI_Success"},          {1, u"HWAPI_Failure"},          {2, u"HWAPI_NotSupported"},
        {3, u"HWAPI_InvalidArgument"},  {6, u"HWAPI_WStringConversionError"}, {11, u"HWAPI_COMNotPresent"},
        {17, u"HWAPI_Timeout"},         {19, u"HWAPI_OutOfMemory"},     {23, u"HWAPI_TupleNotFound"},
        {24, u"HWAPI_LastResultCode"},  {25, u"HWAPI_LastResultCode"},  {0xFFFFFFFF, u"HWAPI_LastResultCode"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HwApi::GetResultName(c.code), c.name) << c.code;
    }
}

TEST_F(HwApiTest, NotifyDeviceServiceIsCountedAndAnswersWhatTheDeviceSays) {
    EXPECT_EQ(NotifyDeviceService(), HwApi::HWAPI_Success);
    HwApi::FakeDevice::SetNotifyResult(HwApi::HWAPI_NotSupported);
    EXPECT_EQ(HwApi::NotifyDeviceService(), HwApi::HWAPI_NotSupported);
    HwApi::FakeDevice::SetNotifyResult(HwApi::HWAPI_Success);
    // A fault takes precedence over the notify result set above.
    HwApi::FakeDevice::SetFault(HwApi::Operation::NotifyDeviceService, HwApi::Fault::Declined);
    EXPECT_EQ(HwApi::NotifyDeviceService(), HwApi::HWAPI_Failure);
    HwApi::FakeDevice::SetFault(HwApi::Operation::NotifyDeviceService, HwApi::Fault::NoService);
    EXPECT_EQ(HwApi::NotifyDeviceService(), HwApi::HWAPI_NotSupported);
    // Attempts are counted, not successes: the four calls above include three that failed.
    EXPECT_EQ(HwApi::FakeDevice::NotifyCount(), 4u);
    HwApi::FakeDevice::Reset();
    EXPECT_EQ(HwApi::FakeDevice::NotifyCount(), 0u);
}

// The second call on this thread adds nothing, so with the other thread the count is 2. That
// thread stays counted after it has ended, and one UninitializeThread undoes both calls made here,
// leaving 1.
TEST_F(HwApiTest, ThreadInitialisationIsPerThreadAndIdempotent) {
    EXPECT_EQ(HwApi::InitializeThread(), HwApi::HWAPI_Success);
    EXPECT_EQ(HwApi::InitializeThread(), HwApi::HWAPI_Success);
    std::thread other([] { HwApi::InitializeThread(); });
    other.join();
    EXPECT_EQ(HwApi::FakeDevice::InitializedThreadCount(), 2u);
    EXPECT_TRUE(HwApi::FakeDevice::IsThreadInitialized(Os::GetCurrentThreadId()));
    HwApi::UninitializeThread();
    EXPECT_FALSE(HwApi::FakeDevice::IsThreadInitialized(Os::GetCurrentThreadId()));
    EXPECT_EQ(HwApi::FakeDevice::InitializedThreadCount(), 1u);

    HwApi::FakeDevice::SetFault(HwApi::Operation::InitializeThread, HwApi::Fault::OutOfMemory);
    EXPECT_EQ(HwApi::InitializeThread(), HwApi::HWAPI_Failure);
    // A failed initialisation must not leave the thread marked as initialised.
    EXPECT_FALSE(HwApi::FakeDevice::IsThreadInitialized(Os::GetCurrentThreadId()));
}

TEST_F(HwApiTest, InfoStringsHaveHonestDesktopDefaults) {
    char text[100];
    ASSERT_EQ(HwApi::GetInfoString(0, text, sizeof text, nullptr), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "Desktop");
    ASSERT_EQ(HwApi::GetInfoString(6, text, sizeof text, nullptr), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "2.28.0");
    ASSERT_EQ(HwApi::GetInfoString(7, text, sizeof text, nullptr), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "\\boot");
    EXPECT_TRUE(HwApi::CheckOsVersion());
}

TEST_F(HwApiTest, InfoStringsComeFromThePanelSettings) {
    Os::DeviceConfig::Instance().LoadFromText("[Panel]\nType=KR-57-B2\nOsVersion=4.7.0\nBootFolder=/flash/boot\n"
                                              "Info1000=Größe\nDeviceText=Resistive 4-wire\nColorDepth=16\n");
    // The panel settings are loaded first and the device reset afterwards, so that it starts out
    // with them.
    HwApi::FakeDevice::Reset();
    char text[100];
    ASSERT_EQ(HwApi::GetInfoString(0, text, sizeof text, nullptr), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "KR-57-B2");
    ASSERT_EQ(HwApi::GetInfoString(7, text, sizeof text, nullptr), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "/flash/boot");
    uint32_t required = 0;
    ASSERT_EQ(HwApi::GetInfoString(4, text, sizeof text, &required), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "Größe");
    // "Größe" has 5 characters, so 6 are required with the terminator, although its UTF-8 form
    // takes 7 bytes plus one.
    EXPECT_EQ(required, 6u); // wide characters + 1, not bytes
    ASSERT_EQ(HwApi::GetDeviceText(text, sizeof text), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "Resistive 4-wire");
    uint16_t bits = 0;
    ASSERT_EQ(HwApi::GetColorDepth(&bits), HwApi::HWAPI_Success);
    EXPECT_EQ(bits, 16);
}

TEST_F(HwApiTest, InfoStringLengthRules) {
    HwApi::FakeDevice::SetInfoText(0, "KT-12");
    char text[8];
    // Filled with a visible character so that the zero found in the last byte later must have been
    // written by the call.
    std::memset(text, 'x', sizeof text);
    uint32_t required = 0;
    EXPECT_EQ(HwApi::GetInfoString(9, text, sizeof text, &required), HwApi::HWAPI_InvalidArgument);
    // A null buffer asks for the length alone: 5 characters and the terminator make 6. Without
    // `required` too there is nothing to return, which is an invalid argument.
    EXPECT_EQ(HwApi::GetInfoString(0, nullptr, 0, &required), HwApi::HWAPI_Success);
    EXPECT_EQ(required, 6u);
    EXPECT_EQ(HwApi::GetInfoString(0, nullptr, 0, nullptr), HwApi::HWAPI_InvalidArgument);
    // One byte short for the terminator, so the text is refused and not cut.
    EXPECT_EQ(HwApi::GetInfoString(0, text, 5, nullptr), HwApi::HWAPI_InsufficientBuffer);
    ASSERT_EQ(HwApi::GetInfoString(0, text, 8, nullptr), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "KT-12");
    EXPECT_EQ(text[7], '\0'); // the last byte is always cleared

    HwApi::FakeDevice::SetFault(HwApi::Operation::GetInfoString, HwApi::Fault::Failed);
    EXPECT_EQ(HwApi::GetInfoString(0, text, 8, nullptr), HwApi::HWAPI_SystemCallFailed);
    HwApi::FakeDevice::SetFault(HwApi::Operation::GetInfoString, HwApi::Fault::Conversion);
    EXPECT_EQ(HwApi::GetInfoString(0, text, 8, nullptr), HwApi::HWAPI_WStringConversionError);
}

TEST_F(HwApiTest, MultiByteTextThatOutgrowsItsWideLengthIsCutAtACharacter) {
    HwApi::FakeDevice::SetInfoText(1, "ääää"); // 4 wide characters, 8 bytes
    char text[6];
    // The length check counts characters: 4 and the terminator fit in 6, so the call goes ahead.
    // The bytes do not fit, though. With the last byte kept for the terminator 5 remain, enough
    // for two characters of 2 bytes, and the odd byte is dropped instead of holding half a
    // character.
    ASSERT_EQ(HwApi::GetInfoString(1, text, sizeof text, nullptr), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "ää");
    EXPECT_EQ(text[5], '\0');
}

TEST_F(HwApiTest, DeviceTextResults) {
    HwApi::FakeDevice::SetDeviceText("Touch 1.2");
    char text[10];
    EXPECT_EQ(HwApi::GetDeviceText(nullptr, 10), HwApi::HWAPI_InvalidArgument);
    // "Touch 1.2" is 9 characters long, so 10 bytes are the smallest buffer that works.
    EXPECT_EQ(HwApi::GetDeviceText(text, 9), HwApi::HWAPI_InsufficientBuffer);
    ASSERT_EQ(HwApi::GetDeviceText(text, 10), HwApi::HWAPI_Success);
    EXPECT_STREQ(text, "Touch 1.2");
    const struct {
        HwApi::Fault fault;
        HwApi::Result result;
    } faults[] = {{HwApi::Fault::Declined, HwApi::HWAPI_Failure},
                  {HwApi::Fault::Failed, HwApi::HWAPI_SystemCallFailed},
                  {HwApi::Fault::OutOfMemory, HwApi::HWAPI_Failure},
                  {HwApi::Fault::NoService, HwApi::HWAPI_NotSupported},
                  {HwApi::Fault::Conversion, HwApi::HWAPI_WStringConversionError}};
    for (const auto& c : faults) {
        // Each SetFault replaces the one before, so no clearing is needed between the cases.
        HwApi::FakeDevice::SetFault(HwApi::Operation::GetDeviceText, c.fault);
        EXPECT_EQ(HwApi::GetDeviceText(text, 10), c.result) << static_cast<int>(c.fault);
    }
}

TEST_F(HwApiTest, OsVersionCheckNeedsThreeNumbersAndAtLeast470) {
    const struct {
        const char* version;
        // "2.28.0" passes although "4.6.9" does not, so the parts are not compared one by one from
        // the left. Changing the check to do so would also reject the desktop's default version.
        // "5.0" fails for having only two numbers.
        bool passes;
    } cases[] = {{"4.7.0", true}, {"4.6.9", false}, {"5.0", false}, {"2.28.0", true}, {"", false}, {"abc", false}};
    for (const auto& c : cases) {
        HwApi::FakeDevice::SetInfoText(6, c.version);
        EXPECT_EQ(HwApi::CheckOsVersion(), c.passes) << c.version;
    }
    HwApi::FakeDevice::SetInfoText(6, "12345678901234567890.1.1"); // does not fit 20 bytes
    EXPECT_FALSE(HwApi::CheckOsVersion());
}

TEST_F(HwApiTest, PowerFailStatusReadsTheRegistryWord) {
    Os::DeviceConfig::Instance().LoadFromText("[Registry]\nHKLM\\init\\PowerFail\\Values=dword:0x44332201\n");
    uint8_t value = 0xEE;
    EXPECT_EQ(HwApi::GetPowerFailStatus(0, nullptr), HwApi::HWAPI_InvalidArgument);
    // The type picks a byte, counted from the lowest: for type 2, 0x44332201 shifted right by 16
    // is 0x4433, whose low byte is 0x33. Type 4 lies past the four bytes and fails.
    const std::pair<uint32_t, uint8_t> parts[] = {{0, 1}, {1, 0x22}, {2, 0x33}, {3, 0x44}};
    for (const auto& [type, expected] : parts) {
        ASSERT_EQ(HwApi::GetPowerFailStatus(type, &value), HwApi::HWAPI_Success) << type;
        EXPECT_EQ(value, expected) << type;
    }
    EXPECT_EQ(HwApi::GetPowerFailStatus(4, &value), HwApi::HWAPI_Failure);

    HwApi::FakeDevice::SetInfoText(6, "4.6.9");
    value = 0xEE;
    EXPECT_EQ(HwApi::GetPowerFailStatus(0, &value), HwApi::HWAPI_NotSupported);
    EXPECT_EQ(HwApi::GetPowerFailStatus(0, nullptr), HwApi::HWAPI_NotSupported); // checked first
    // The version check ends the call before anything is written.
    EXPECT_EQ(value, 0xEE);

    // The accepted version is restored so that the failure below comes from the missing registry
    // key and not from the version.
    HwApi::FakeDevice::SetInfoText(6, "4.7.0");
    Os::DeviceConfig::Instance().LoadFromText("[Registry]\nHKLM\\Other\\Key\\Values=dword:1\n");
    EXPECT_EQ(HwApi::GetPowerFailStatus(0, &value), HwApi::HWAPI_Failure);
}

TEST_F(HwApiTest, ColorDepthResults) {
    uint16_t bits = 0;
    EXPECT_EQ(HwApi::GetColorDepth(nullptr), HwApi::HWAPI_InvalidArgument);
    ASSERT_EQ(HwApi::GetColorDepth(&bits), HwApi::HWAPI_Success);
    EXPECT_EQ(bits, 32);
    HwApi::FakeDevice::SetColorDepth(8);
    ASSERT_EQ(HwApi::GetColorDepth(&bits), HwApi::HWAPI_Success);
    EXPECT_EQ(bits, 8);
    HwApi::FakeDevice::SetFault(HwApi::Operation::GetColorDepth, HwApi::Fault::NoService);
    // Here a missing service is a plain failure, where GetDeviceText answers "not supported".
    EXPECT_EQ(HwApi::GetColorDepth(&bits), HwApi::HWAPI_Failure);
}

TEST_F(HwApiTest, RestartIsRecordedNeverCarriedOut) {
    EXPECT_EQ(HwApi::InvokeRestartService(), HwApi::HWAPI_Success);
    EXPECT_EQ(HwApi::FakeDevice::RestartRequestCount(), 1u);
    HwApi::FakeDevice::SetFault(HwApi::Operation::InvokeRestartService, HwApi::Fault::NoService);
    EXPECT_EQ(HwApi::InvokeRestartService(), HwApi::HWAPI_Failure);
    // Unlike the notify count, a request that fails is not counted.
    EXPECT_EQ(HwApi::FakeDevice::RestartRequestCount(), 1u);
}

// Reading a request also clears it: the first read after RequestShutdown gives 1, the next gives
// 0. With no request pending the call still succeeds and gives 0.
TEST_F(HwApiTest, ShutdownRequestIsReadOnceFromHookAndSignal) {
    uint8_t byte = 0xEE;
    EXPECT_EQ(HwApi::WaitAndReadStatusByte(nullptr), HwApi::HWAPI_InvalidArgument);
    ASSERT_EQ(HwApi::WaitAndReadStatusByte(&byte), HwApi::HWAPI_Success);
    EXPECT_EQ(byte, 0);

    HwApi::FakeDevice::RequestShutdown();
    ASSERT_EQ(HwApi::WaitAndReadStatusByte(&byte), HwApi::HWAPI_Success);
    EXPECT_EQ(byte, 1);
    ASSERT_EQ(HwApi::WaitAndReadStatusByte(&byte), HwApi::HWAPI_Success);
    EXPECT_EQ(byte, 0);

    // The handlers are in place once the request has been read; SIGUSR1 asks as SIGTERM does.
    ASSERT_EQ(std::raise(SIGUSR1), 0);
    // raise returns only after the handler has run, so this read is certain to find the request.
    // Without the earlier reads SIGUSR1 would keep its default action and end the test process.
    ASSERT_EQ(HwApi::WaitAndReadStatusByte(&byte), HwApi::HWAPI_Success);
    EXPECT_EQ(byte, 1);

    HwApi::FakeDevice::SetFault(HwApi::Operation::WaitAndReadStatusByte, HwApi::Fault::NoService);
    HwApi::FakeDevice::RequestShutdown();
    // The fault wins even though a request is pending.
    EXPECT_EQ(HwApi::WaitAndReadStatusByte(&byte), HwApi::HWAPI_Failure);
}

} // namespace
