// "comm.ini": what Open accepts and refuses, and what the creators make of a section.

#include "platform/lq/ZeduVadidar.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace TA = lq::Core::TagAddress;

// Gives each test its own folder for comm.ini. Open reports a refusal by throwing, and OpenError
// turns that into a string so that a table of cases can be compared.
class CommIniTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text)
    {
        const auto path = m_dir / "comm.ini";
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before anyone opens the path. A second call replaces the earlier text.
        std::ofstream(path) << text;
        return path.string();
    }
    // Uses a new configuration for each text, so no section is carried over from the case before.
    // An empty result means the text was accepted.
    std::string OpenError(const std::string& text)
    {
        TBX::ZeduVadidar config;
        try {
            config.Open(Write(text));
        } catch (const TBX::Exception& error) {
            return error.what();
        }
        return {};
    }
    TestSupport::TempDir m_dir;
};

TEST_F(CommIniTest, OpenRefusesWhatIsNotOurs)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Which keys are allowed depends on the driver: Host is fine for modbus-tcp but unknown for
    // sim. Faults in the form of the text name a line, counted from 1, while unknown names are
    // reported with the key or section itself.
    const Case cases[] = {
        {"[Comm0]\nDriver=sim\n", ""},
        {"; a comment\n[Comm0]\nDriver=sim\nAreas=M:16\n\n[Comm3]\nDriver=modbus-tcp\nHost=h\n", ""},
        {"[Comm0]\nDriver=sim\nColour=red\n", "comm.ini: unknown key 'Colour' in [Comm0]"},
        {"[Comm0]\nDriver=sim\nHost=h\n", "comm.ini: unknown key 'Host' in [Comm0]"},
        {"[Comm0]\nDriver=sim\nDriver=sim\n", "comm.ini: duplicate key name (line 3)"},
        {"[Comm0]\nDriver=sim\n[Comm0]\nDriver=sim\n", "comm.ini: duplicate section name (line 3)"},
        {"[Comm0]\nDriver\n", "comm.ini: '=' character not found in line (line 2)"},
        {"[General]\nX=1\n", "comm.ini: unknown section [General]"},
        {"[Comm255]\nDriver=sim\n", "comm.ini: unknown section [Comm255]"},
        {"Driver=sim\n", "comm.ini: key 'Driver' outside a section"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error, OpenError(c.text)) << c.text;
    }
}

// A file that does not exist is no error. The life time cycle falls back to "10", the startup time
// stays empty and the type is 0, but asking for a creator throws because there is no section to
// build it from.
TEST_F(CommIniTest, MissingFileIsAnEmptyConfiguration)
{
    TBX::ZeduVadidar config;
    config.Open((m_dir / "none.ini").string());
    EXPECT_EQ("10", config.GetParameters(0).Get("LifeTimeCycle"));
    EXPECT_EQ("", config.GetParameters(0).Get("StartupErrorDisableTime"));
    EXPECT_FALSE(config.GetDateTimeCreator(0).enabled);
    EXPECT_EQ(0u, config.GetCommTypeID(0));
    try {
        config.GetCreator(0);
        FAIL() << "no section, no creator";
    } catch (const TBX::Exception& error) {
        EXPECT_STREQ("comm.ini: no section [Comm0] for communication 0", error.what());
    }
}

// Parameters are handed on as text without a check, so "abc" and "-5" come back unchanged. The
// type number is 1 for sim and 2 for modbus-tcp.
TEST_F(CommIniTest, ParametersDateTimeRowsAndTypes)
{
    TBX::ZeduVadidar config;
    config.Open(Write("[Comm0]\nDriver=sim\nLifeTimeCycle=abc\nStartupErrorDisableTime=-5\nDateTimeEnabled=1\n"
                      "DateTimeWords=2\n[Comm1]\nDriver=modbus-tcp\nHost=h\nDateTimeEnabled=1\nDateTimeWords=3\n"));
    EXPECT_EQ("abc", config.GetParameters(0).Get("LifeTimeCycle")) << "the runtime judges it";
    EXPECT_EQ("-5", config.GetParameters(0).Get("StartupErrorDisableTime"));
    EXPECT_TRUE(config.GetDateTimeCreator(0).enabled);
    EXPECT_EQ(2u, config.GetDateTimeCreator(0).wordCount);
    // DateTimeEnabled=1 alone is not enough; an unsupported word count switches the row off
    // without an error.
    EXPECT_FALSE(config.GetDateTimeCreator(1).enabled) << "3 words is not a layout";
    EXPECT_EQ(1u, config.GetCommTypeID(0));
    EXPECT_EQ(2u, config.GetCommTypeID(1));
}

// Open accepts all four sections here. What is wrong in the last three shows up only when their
// creators and properties are made.
TEST_F(CommIniTest, CreatorBuildsTheCreationBag)
{
    TBX::ZeduVadidar config;
    config.Open(Write("[Comm2]\nDriver=sim\nLifeTimeCycle=abc\nAreas=M:16\n[Comm3]\nDriver=sim\nDefaultPollMs=x\n"
                      "[Comm4]\nName=NoDriver\n[Comm5]\nDriver=sim\nAddressing=both\n"));
    auto creator = config.GetCreator(2);
    // These values end up in the bag as text, so they are set before CreateProperties is called.
    creator->SetProjectWord16(77);
    creator->SetDataDirectory("/p/data");
    creator->SetProjectDirectory("/p");
    creator->SetUngracefulShutdown(true);
    auto bag = creator->CreateProperties(config.GetParameters(2));
    ASSERT_TRUE(bag);
    EXPECT_EQ("2", lq::Utility::GetText(*bag, "CommIndex"));
    // The section has no Name key, so its own name is used.
    EXPECT_EQ("Comm2", lq::Utility::GetText(*bag, "Name"));
    // GetParameters still holds "abc" for this section, but the bag carries the default of 10.
    EXPECT_EQ("10", lq::Utility::GetText(*bag, "LifeTimeCycle")) << "a bad cycle is the runtime's to report";
    EXPECT_EQ("77", lq::Utility::GetText(*bag, "ProjectWord16"));
    EXPECT_EQ("/p/data", lq::Utility::GetText(*bag, "DataDirectory"));
    EXPECT_EQ("1", lq::Utility::GetText(*bag, "UngracefulShutdown"));

    try {
        config.GetCreator(3)->CreateProperties(config.GetParameters(3));
        FAIL();
    } catch (const TBX::BadConversion& error) {
        // The message names the key and section besides the bad value, so the entry can be found
        // in the file.
        EXPECT_STREQ("Conversion error: Conversion of 'x' to numeric type failed (DefaultPollMs in [Comm3])",
                     error.what());
    }
    // Section 4 has no Driver, and section 5 has an Addressing value that is not accepted.
    EXPECT_THROW(config.GetCreator(4)->CreateProperties(config.GetParameters(4)), TBX::Exception);
    EXPECT_THROW(config.GetCreator(5)->CreateProperties(config.GetParameters(5)), TBX::Exception);
}

// An address that does not fit the section gives an empty result, not an exception, so each bag is
// checked before it is read.
TEST_F(CommIniTest, CreatorsConvertAddresses)
{
    TBX::ZeduVadidar config;
    config.Open(Write("[Comm0]\nDriver=sim\nAreas=M:16,DB1:8\n[Comm1]\nDriver=modbus-tcp\nHost=h\nUnitId=9\n"
                      "WordOrder=low-first\n[Comm2]\nDriver=sim\nAddressing=symbolic\n"));
    auto sim = config.GetCreator(0);
    EXPECT_TRUE(sim->IsNumericAddressing());
    // The numbers are area, unit, bit, offset and format, followed by the address text and the
    // name. The text wins over the number: "DB1" is the second entry in Areas, so the area becomes
    // 1 although 0 is given.
    TBX::NumericTagAddress byName{0, 0, 3, 5, 1, "DB1", "Motor"};
    auto bag = sim->ConvertAddress(byName);
    ASSERT_TRUE(bag);
    EXPECT_EQ(1, *TA::GetInt(*bag, TA::Key::Area));
    EXPECT_EQ(5, *TA::GetInt(*bag, TA::Key::Offset));
    EXPECT_EQ(3, *TA::GetInt(*bag, TA::Key::Bit));
    EXPECT_EQ(1, *TA::GetInt(*bag, TA::Key::Format));
    EXPECT_FALSE(sim->ConvertAddress(TBX::NumericTagAddress{0, 0, -1, 0, 0, "XX", ""})) << "no such area";
    // Areas lists two entries, so 0 and 1 exist and 5 does not.
    EXPECT_FALSE(sim->ConvertAddress(TBX::NumericTagAddress{5, 0, -1, 0, 0, "", ""}));

    auto modbus = config.GetCreator(1);
    // For modbus the first number is the table. Two values are left to the section: unit -1
    // becomes its UnitId 9, and format 0 becomes 1, which stands for low-first.
    bag = modbus->ConvertAddress(TBX::NumericTagAddress{4, -1, -1, 100, 0, "", "Speed"});
    ASSERT_TRUE(bag);
    EXPECT_EQ(4, *TA::GetInt(*bag, TA::Key::Table));
    EXPECT_EQ(9, *TA::GetInt(*bag, TA::Key::Unit)) << "-1 takes the section's UnitId";
    EXPECT_EQ(1, *TA::GetInt(*bag, TA::Key::Format)) << "the section's word order";
    EXPECT_EQ("Speed", *TA::GetText(*bag, TA::Key::Name));
    // "HR:7.3" sets table 4, offset 7 and bit 3 over the numbers 0, 0 and -1. The format 6 is not
    // 0, so the section's word order does not replace it.
    bag = modbus->ConvertAddress(TBX::NumericTagAddress{0, 2, -1, 0, 6, "HR:7.3", ""});
    ASSERT_TRUE(bag);
    EXPECT_EQ(4, *TA::GetInt(*bag, TA::Key::Table)) << "the address text overrides";
    EXPECT_EQ(7, *TA::GetInt(*bag, TA::Key::Offset));
    EXPECT_EQ(3, *TA::GetInt(*bag, TA::Key::Bit));
    EXPECT_EQ(6, *TA::GetInt(*bag, TA::Key::Format)) << "the address byte wins over the section";
    EXPECT_FALSE(modbus->ConvertAddress(TBX::NumericTagAddress{2, 0, -1, 0, 0, "", ""})) << "table 2 does not exist";
    // A creator with numeric addressing refuses a symbolic address.
    EXPECT_FALSE(modbus->ConvertAddress(TBX::VpjPlcAddressSymbolic("A", TBX::Validated<int>())));

    auto symbolic = config.GetCreator(2);
    EXPECT_FALSE(symbolic->IsNumericAddressing());
    // Empty parts are left out together with their dot, so "Line", "", "Tank", "" becomes
    // "Line.Tank". The index is kept apart from the symbol.
    bag = symbolic->ConvertAddress(TBX::VpjPlcAddressSymbolic("Line", "", "Tank", "", TBX::Validated<int>(3)));
    ASSERT_TRUE(bag);
    EXPECT_EQ("Line.Tank", *TA::GetText(*bag, TA::Key::Symbol));
    EXPECT_EQ(3, *TA::GetInt(*bag, TA::Key::Index));
}

} // namespace
