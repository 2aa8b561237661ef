/*
 * Checks how a type string is cut at its hyphens into a family, a model number and a short type.
 * The strings come first from a table and then from the fake device, which the default constructor
 * reads. The fake's state is static, so the device test resets it before and after use.
 */
#include "platform/hwservices/FakeDevice.h"
#include "services/DeviceInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceInfo, FamilyModelAndShortTypeFromTheTypeString) {
    // The first piece selects the family, the leading digits of the second give the model, and the
    // short type joins both pieces whole. So "KR-12abc" has model 12 but short type "KR12abc", and
    // the third piece of "KR-57-B2" is dropped.
    const struct {
        const char* type;
        int32_t family;
        int32_t model;
        const char* shortType;
    } cases[] = {
        {"KR-57-B2", DeviceInfo::FamilyKR, 57, "KR57"},
        {"KM-12", DeviceInfo::FamilyKM, 12, "KM12"},
        {"KT-7", DeviceInfo::FamilyKT, 7, "KT7"},
        {"Desktop", DeviceInfo::FamilyDesktop, 0, "Desktop"},
        {"KM", DeviceInfo::FamilyKM, 0, "KM"},
        {"--KT-7", DeviceInfo::FamilyKT, 7, "KT7"},   // leading hyphens yield no empty piece
        {"KT--9-", DeviceInfo::FamilyKT, 9, "KT9"},
        {"kr-5", DeviceInfo::FamilyOther, 5, "kr5"},  // case-sensitive
        {"KRX-5", DeviceInfo::FamilyOther, 5, "KRX5"}, // equality, not a prefix
        {"KR-A0", DeviceInfo::FamilyKR, 0, "KRA0"},    // no leading digits
        {"KR-12abc", DeviceInfo::FamilyKR, 12, "KR12abc"},
        {"---", DeviceInfo::FamilyNone, 0, ""},
        {"", DeviceInfo::FamilyNone, 0, ""},
    };
    for (const auto& c : cases) {
        const DeviceInfo info{std::string(c.type)};
        EXPECT_EQ(info.GetFamily(), c.family) << c.type;
        EXPECT_EQ(info.GetModel(), c.model) << c.type;
        EXPECT_EQ(info.GetShortType(), c.shortType) << c.type;
        EXPECT_EQ(info.GetTypeString(), c.type);
    }
    EXPECT_FALSE(DeviceInfo("KM-3").SwitchesBacklightOn());
    EXPECT_TRUE(DeviceInfo("KR-3").SwitchesBacklightOn());
}

TEST(DeviceInfo, ReadsTheDevicesTypeString) {
    HwApi::FakeDevice::Reset();
    EXPECT_EQ(DeviceInfo().GetFamily(), DeviceInfo::FamilyDesktop);
    HwApi::FakeDevice::SetInfoText(0, "KT-15-X");
    const DeviceInfo info;
    EXPECT_EQ(info.GetFamily(), DeviceInfo::FamilyKT);
    EXPECT_EQ(info.GetModel(), 15);

    // The text "KT-15-X" is still set, so the empty result comes from the failed read alone.
    HwApi::FakeDevice::SetFault(HwApi::Operation::GetInfoString, HwApi::Fault::Failed);
    const DeviceInfo unreadable;
    EXPECT_EQ(unreadable.GetFamily(), DeviceInfo::FamilyNone);
    EXPECT_EQ(unreadable.GetModel(), 0);
    EXPECT_TRUE(unreadable.GetTypeString().empty());
    EXPECT_TRUE(unreadable.GetShortType().empty());
    HwApi::FakeDevice::Reset();
}

TEST(DeviceInfo, SplitLeavesAbsentPiecesAlone) {
    std::string first = "keep1";
    std::string second = "keep2";
    // Output strings are written only for pieces that exist: "-" has none, "KR" has just the
    // first. Callers must initialise both.
    DeviceInfo::SplitType("-", &first, &second);
    EXPECT_EQ(first, "keep1");
    EXPECT_EQ(second, "keep2");
    DeviceInfo::SplitType("KR", &first, &second);
    EXPECT_EQ(first, "KR");
    EXPECT_EQ(second, "keep2");
}

} // namespace
