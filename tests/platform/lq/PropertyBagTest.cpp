#include "platform/lq/TagAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TA = lq::Core::TagAddress;

namespace {

std::vector<std::string> KeysOf(const TA::Bag& bag)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : bag) {
        keys.emplace_back(key);
    }
    return keys;
}

} // namespace

// An address bag as the creators fill it: keys in any order, a key set twice, values of two types.
TEST(PropertyBagTest, KeepsOneValuePerKeyInKeyOrderWithItsType)
{
    TA::Bag bag;
    EXPECT_TRUE(bag.IsEmpty());
    EXPECT_EQ(TA::GetInt(bag, TA::Key::Area), nullptr);
    bag.SetValue<std::string>(TA::Key::Name, "Motor speed");
    bag.SetValue<std::int32_t>(TA::Key::Offset, 10);
    bag.SetValue<std::int32_t>(TA::Key::Area, 0);
    bag.SetValue<std::int32_t>(TA::Key::Bit, -1);
    bag.SetValue<std::int32_t>(TA::Key::Offset, 12); // replaces
    bag.Set(TA::Key::Format, nullptr);               // not stored

    EXPECT_FALSE(bag.IsEmpty());
    EXPECT_EQ(KeysOf(bag), (std::vector<std::string>{"area", "bit", "name", "offset"}));
    // A key compares by its text, not by where the text lies.
    const std::string offsetKey = "offset";
    ASSERT_NE(TA::GetInt(bag, offsetKey.c_str()), nullptr);
    EXPECT_EQ(*TA::GetInt(bag, offsetKey.c_str()), 12);
    EXPECT_EQ(*TA::GetInt(bag, TA::Key::Area), 0);
    EXPECT_EQ(*TA::GetText(bag, TA::Key::Name), "Motor speed");
    EXPECT_EQ(TA::GetText(bag, TA::Key::Offset), nullptr); // stored as a number
    EXPECT_EQ(TA::GetInt(bag, TA::Key::Name), nullptr);   // stored as a text
    EXPECT_EQ(TA::GetInt(bag, TA::Key::Format), nullptr);

    // A copy owns clones: changing it leaves the original as it was.
    TA::Bag copy(bag);
    copy.SetValue<std::int32_t>(TA::Key::Offset, 99);
    copy.SetValue<std::int32_t>(TA::Key::Unit, 1);
    EXPECT_EQ(*TA::GetInt(bag, TA::Key::Offset), 12);
    EXPECT_EQ(*TA::GetInt(copy, TA::Key::Offset), 99);
    EXPECT_EQ(bag.Size(), 4u);
    EXPECT_EQ(KeysOf(copy), (std::vector<std::string>{"area", "bit", "name", "offset", "unit"}));
}

TEST(PropertyBagTest, CommunicationSettingsReadWithAFallback)
{
    lq::Utility::CommunicationProperties properties;
    properties.SetValue<std::string>("Driver", "sim");
    properties.SetValue<std::string>("CommIndex", "0");
    EXPECT_EQ(lq::Utility::GetText(properties, "Driver"), "sim");
    EXPECT_EQ(lq::Utility::GetText(properties, "Port", "502"), "502");
}
