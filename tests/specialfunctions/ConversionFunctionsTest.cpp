// The unit conversion switches: the group named by argument 1 moves to its next format or to the
// position argument 2 names, keeps that position in "AppState", and the shown screens format
// their values anew (a script's call leaves that to the request the script host posts).

#include "RegistryFixture.h"

#include "gui/GuiScreenManagerAbs.h"
#include "shell/Configuration.h"
#include "specialfunctions/ConversionFunctions.h"
#include "tags/DisplayFormat.h"

namespace {

class CountingConversionScreens final : public GuiScreenManagerNull {
public:
    void NotifyConversionChanged() override { ++notified; }
    int notified = 0;
};

class ConversionFunctionsTest : public SfTest::RegistryFixture {
protected:
    ConversionFunctionsTest()
    {
        // Group 0: one format only; group 1: none (a gap in the table); group 2: Celsius,
        // Fahrenheit, Kelvin; group 3: two formats.
        table.selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{4}));
        table.selectors.push_back(nullptr);
        table.selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{0, 1, 2}));
        table.selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{5, 6}));
        config.SetCurrentConversions(2);
        formats = &table;
        guiScreens = &shown;
        configuration = &config;
        Build();
    }
    // The function's own answer (the registry passes only the PLC's on); the registry's functions
    // act on the same table, configuration and screens.
    int Switch(std::uint16_t id, std::uint32_t group, std::uint32_t position = 0, int mode = SF::ModeOperator)
    {
        const SF::Argument first = SF::Argument::FromValue(0, group);
        const SF::Argument second = SF::Argument::FromValue(0, position);
        SF::Completion none;
        const auto kind = id == 0x1100 ? SF::SwitchConversion::Kind::Next : SF::SwitchConversion::Kind::Select;
        return SF::SwitchConversion(kind, formats, &config, &shown)(SF::Call{id, first, second, nullptr, -1, mode, &none});
    }
    std::size_t Position(std::uint16_t group) const { return table.selectors[group]->GetPosition(); }
    std::uint16_t Kept(std::uint16_t number)
    {
        config.SaveAppStateIfChanged();
        return config.GetCurrentConversionsEntry(number);
    }

    DisplayFormatTable table;
    CountingConversionScreens shown;
    int writes = 0;
    Configuration config{ConfigurationSource{}, std::make_unique<SfTest::MemoryAppState>(writes)};
};

TEST_F(ConversionFunctionsTest, TheRegistryRunsBothFunctionsForTheOperator)
{
    registry->Execute(0x1100, SF::Argument::FromValue(0, 3), SF::Argument(), nullptr, SF::ModeOperator, -1);
    EXPECT_EQ(Position(3), 1u);
    registry->Execute(0x1101, SF::Argument::FromValue(0, 2), SF::Argument::FromValue(0, 2), nullptr,
                      SF::ModeOperator, -1);
    EXPECT_EQ(Position(2), 2u);
    EXPECT_EQ(shown.notified, 2);
    EXPECT_EQ(Kept(0), 2);
    EXPECT_EQ(Kept(1), 1);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ConversionFunctionsTest, NextConversionCyclesTheGroupKeepsItsPositionAndRefreshesTheScreens)
{
    EXPECT_EQ(Switch(0x1100, 2), 1);
    EXPECT_EQ(Position(2), 1u);
    EXPECT_EQ(table.selectors[2]->GetCurrentId(), 1);
    EXPECT_EQ(Switch(0x1100, 2), 1);
    EXPECT_EQ(Switch(0x1100, 2), 1);
    EXPECT_EQ(Position(2), 0u) << "after the last format the first comes again";
    EXPECT_EQ(shown.notified, 3);
    // Group 2 is the first that can be switched: kept as conversion 0; group 3 as conversion 1.
    EXPECT_EQ(Switch(0x1100, 2), 1);
    EXPECT_EQ(Switch(0x1100, 3), 1);
    EXPECT_EQ(Kept(0), 1);
    EXPECT_EQ(Kept(1), 1);
    // The argument's 16 bits name the group.
    EXPECT_EQ(Switch(0x1100, 0x10003), 1);
    EXPECT_EQ(Position(3), 0u);
}

TEST_F(ConversionFunctionsTest, SetConversionChoosesThePositionOfArgumentTwo)
{
    EXPECT_EQ(Switch(0x1101, 2, 2), 1);
    EXPECT_EQ(table.selectors[2]->GetCurrentId(), 2);
    EXPECT_EQ(Kept(0), 2);
    EXPECT_EQ(Switch(0x1101, 2, 0x10000), 1) << "argument 2's 16 bits";
    EXPECT_EQ(Position(2), 0u);
    EXPECT_EQ(shown.notified, 2);
    // A position the group does not have changes nothing.
    EXPECT_EQ(Switch(0x1101, 2, 1), 1);
    EXPECT_EQ(Switch(0x1101, 2, 3), 0);
    EXPECT_EQ(Position(2), 1u);
    EXPECT_EQ(Kept(0), 1);
    EXPECT_EQ(shown.notified, 3);
}

TEST_F(ConversionFunctionsTest, MissingGroupsAnswerZeroAndAScriptLeavesTheScreensToItsRequest)
{
    struct Case {
        std::uint16_t id;
        std::uint32_t group;
        const char* why;
    };
    const Case missing[] = {
        {0x1100, 4, "index equal to the table size"},
        {0x1100, 1, "empty entry"},
        {0x1101, 0xFFFF, "no group"},
        {0x1101, 9, "beyond the table"},
    };
    for (const Case& c : missing) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Switch(c.id, c.group), 0);
    }
    EXPECT_EQ(shown.notified, 0);

    // A group of one format is switched (to itself) but has no kept position.
    EXPECT_EQ(Switch(0x1100, 0), 1);
    EXPECT_EQ(Position(0), 0u);
    EXPECT_EQ(table.KeptNumber(0), DisplayFormatTable::NotKept);

    EXPECT_EQ(Switch(0x1100, 3, 0, SF::ModeScript), 1);
    EXPECT_EQ(Position(3), 1u);
    EXPECT_EQ(shown.notified, 1) << "only the operator's call refreshed the screens";
    EXPECT_EQ(Kept(1), 1);
}

TEST_F(ConversionFunctionsTest, WithoutAFormatTableNothingSwitches)
{
    formats = nullptr;
    Build();
    registry->Execute(0x1100, SF::Argument::FromValue(0, 2), SF::Argument(), nullptr, SF::ModeOperator, -1);
    EXPECT_EQ(Switch(0x1100, 2), 0);
    EXPECT_EQ(Position(2), 0u);
    EXPECT_EQ(shown.notified, 0);
}

} // namespace
