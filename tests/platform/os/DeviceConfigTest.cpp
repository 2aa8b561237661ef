/*
 * Checks how configuration text is read and how the registry calls answer from it. A sandbox loads
 * the text into the shared configuration, where the [Registry] section holds whole paths; the last
 * backslash of a path divides the key from the value name. The registry tests open a key, query
 * values through its handle and close it. Without that section, built-in defaults answer.
 */
#include <gtest/gtest.h>

#include "platform/os/DeviceConfig.h"
#include "platform/os/LastError.h"
#include "platform/os/Registry.h"
#include "tests/fixtures/files/DeviceSandbox.h"

TEST(DeviceConfig, ReadsSectionsAndKeysIgnoringCase)
{
    TestSupport::DeviceSandbox device(
        "; comment\n"
        "[Device]\n"
        " Root = /somewhere \n"
        "[registry]\n"
        "HKLM\\Drivers\\PCMCIA\\ATADisk\\Folder=Storage Card\n"
        "key without value\n"
        "[Clock]\r\n"
        "Offset=5\r\n"
        "Offset=7\r\n");
    Os::DeviceConfig& config = Os::DeviceConfig::Instance();
    EXPECT_EQ(config.Get("device", "ROOT"), "/somewhere");
    EXPECT_EQ(config.Get("Clock", "Offset"), "7"); // the last of repeated keys
    EXPECT_EQ(config.Get("Clock", "Missing", "d"), "d");
    // The line without an equals sign is dropped, so only the Folder entry counts.
    EXPECT_EQ(config.Section("Registry").size(), 1u);
    EXPECT_TRUE(config.HasSection("REGISTRY"));
    // The sandbox's own root wins over the configured one.
    EXPECT_EQ(config.DeviceRoot(), device.Root());
}

namespace {

// Turns a UTF-16 string value into plain text by keeping the low byte of each unit, which suits
// ASCII only. It stops at the null or at the returned size. The buffer starts zeroed, so a failed
// query reads as empty text and the caller has to look at the error.
std::string QueryString(Os::RegistryHandle key, std::u16string_view name, uint32_t* error)
{
    uint8_t data[512] = {};
    uint32_t size = sizeof(data);
    uint32_t type = 0;
    *error = Os::RegistryQueryValue(key, name, &type, data, &size);
    std::string text;
    for (uint32_t i = 0; i + 1 < size && data[i] != 0; i += 2) {
        text += static_cast<char>(data[i]);
    }
    return text;
}

} // namespace

TEST(Registry, ValuesComeFromTheConfiguration)
{
    TestSupport::DeviceSandbox device(
        "[Registry]\n"
        "HKLM\\Drivers\\PCMCIA\\ATADisk\\Folder=Storage Card\n"
        "HKLM\\init\\PowerFail\\Values=dword:0x00000300\n");
    Os::RegistryHandle key = 0;
    // The path has another case and a leading backslash, neither of which matters for the lookup.
    ASSERT_EQ(Os::RegistryOpenKey(Os::RegistryLocalMachine, u"\\drivers\\pcmcia\\atadisk", &key), 0u);
    // Starts non-zero, so the 0 expected below must have been written by the query.
    uint32_t error = 1;
    EXPECT_EQ(QueryString(key, u"FOLDER", &error), "Storage Card");
    EXPECT_EQ(error, 0u);
    QueryString(key, u"Other", &error);
    EXPECT_EQ(error, Os::Error::FileNotFound);
    EXPECT_EQ(Os::RegistryCloseKey(key), 0u);

    ASSERT_EQ(Os::RegistryOpenKey(Os::RegistryLocalMachine, u"init\\PowerFail", &key), 0u);
    uint8_t dword[4] = {};
    uint32_t size = 4;
    uint32_t type = 0;
    EXPECT_EQ(Os::RegistryQueryValue(key, u"Values", &type, dword, &size), 0u);
    EXPECT_EQ(type, Os::RegistryTypeDword);
    // The dword is stored low byte first: 0x00000300 is 00 03 00 00.
    EXPECT_EQ(dword[1], 3);
    uint8_t small[1];
    // The size is both input and output, so it is set again before the call. One byte cannot hold
    // the four of a dword.
    size = 1;
    EXPECT_EQ(Os::RegistryQueryValue(key, u"Values", &type, small, &size), Os::ErrorMoreData);
    Os::RegistryCloseKey(key);

    EXPECT_EQ(Os::RegistryOpenKey(Os::RegistryLocalMachine, u"\\No\\Such\\Key", &key), Os::Error::FileNotFound);
    // A failed open clears the handle, so the closed one from above does not linger in it.
    EXPECT_EQ(key, 0u);
    // Read only: creating a missing key is refused.
    EXPECT_EQ(Os::RegistryCreateKey(Os::RegistryLocalMachine, u"\\New\\Key", &key), Os::Error::AccessDenied);
}

TEST(Registry, DefaultsWithoutARegistrySection)
{
    TestSupport::DeviceSandbox device;
    Os::RegistryHandle key = 0;
    ASSERT_EQ(Os::RegistryOpenKey(Os::RegistryLocalMachine,
                                  u"\\System\\StorageManager\\Profiles\\USBHDProfile", &key), 0u);
    uint32_t error = 1;
    EXPECT_EQ(QueryString(key, u"Folder", &error), "USBStorage");
    Os::RegistryCloseKey(key);
}
