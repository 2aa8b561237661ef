// The registry: permission rules, unknown ids, first-wins registration, the registered id set,
// the parameter per mode, the PLC's path with its acknowledgement, and the call arguments.

#include "RegistryFixture.h"

#include "tags/NumericValue.h"

#include <map>
#include <stdexcept>

namespace {

using SfTest::RegistryFixture;

// Kept as int, the type Execute and IsAllowed take for a mode. The values are also mask bits: Op |
// Script is the 0x03 of the permission cases.
constexpr int Op = SF::ModeOperator;
constexpr int Script = SF::ModeScript;
constexpr int Plc = SF::ModePlc;

struct PermissionCase {
    std::uint16_t id;
    int mode;
    bool withTable; // the table holds 0x0020 with mask 0x03 (operator and script)
    bool allowed;
};

class IsAllowedTest : public testing::TestWithParam<PermissionCase> {};

// The registry holds no functions here, which shows that the permission answer does not depend on
// whether the id is registered.
TEST_P(IsAllowedTest, AnswersByIdModeAndTable)
{
    const PermissionCase& c = GetParam();
    SF::PermissionMap table;
    if (c.withTable) {
        SF::SpecialFunctions::AddPermission(table, 0x0020, 0x0003);
    }
    const SF::SpecialFunctions registry(table);
    EXPECT_EQ(registry.IsAllowed(c.id, c.mode), c.allowed)
        << std::hex << "id 0x" << c.id << " mode " << c.mode << " table " << c.withTable;
}

// 0xFEFF and 0xFF00 lie on either side of the border between ids looked up in the table and system
// ids. 0x0021 shows that a filled table still refuses an id it has no entry for.
INSTANTIATE_TEST_SUITE_P(Table, IsAllowedTest,
                         testing::Values(
                             // An empty table refuses every id below 0xFF00, in every mode.
                             PermissionCase{0x0020, Op, false, false}, PermissionCase{0x0020, Script, false, false},
                             PermissionCase{0x0020, Plc, false, false}, PermissionCase{0xFEFF, Op, false, false},
                             // 0xFF00 is refused only to the PLC; the other system ids pass in every mode ...
                             PermissionCase{0xFF00, Op, false, true}, PermissionCase{0xFF00, Script, false, true},
                             PermissionCase{0xFF00, Plc, false, false}, PermissionCase{0xFF02, Plc, false, true},
                             PermissionCase{0xFFFE, Script, false, true}, PermissionCase{0xFFFF, Plc, true, true},
                             // ... except revealing a password, for the operator only.
                             PermissionCase{0xFF01, Op, false, true}, PermissionCase{0xFF01, Script, true, false},
                             PermissionCase{0xFF01, Plc, true, false},
                             // A mask of 0x03 lets the operator and scripts run the id, not the PLC.
                             PermissionCase{0x0020, Op, true, true}, PermissionCase{0x0020, Script, true, true},
                             PermissionCase{0x0020, Plc, true, false}, PermissionCase{0x0021, Op, true, false}));

// 0x0104 is cut to 0x04. The second entry for the id changes nothing: replacing the first would
// leave 0x01, and merging the two would give 0x05.
TEST(PermissionTableTest, KeepsTheLowByteOfTheFirstEntryOfAnId)
{
    SF::PermissionMap table;
    SF::SpecialFunctions::AddPermission(table, 0x0020, 0x0104);
    SF::SpecialFunctions::AddPermission(table, 0x0020, 0x0001);
    EXPECT_EQ(table, (SF::PermissionMap{{0x0020, 0x04}}));

    // The registry keeps its own copy.
    SF::SpecialFunctions registry(table);
    // Changes the test's table to operator only. A registry that referred to this table would now
    // allow the operator and refuse the PLC, the reverse of what is expected.
    table[0x0020] = Op;
    EXPECT_FALSE(registry.IsAllowed(0x0020, Op));
    EXPECT_TRUE(registry.IsAllowed(0x0020, Plc));
}

class RegistryTest : public RegistryFixture {
protected:
    // A functor that records what it was called with.
    SF::Functor Recording()
    {
        // Refers to the test object, so the functor may only be called while the test lives. The 7
        // tells the functor's own answer from the registry's: an ordinary registration is answered
        // with 1, a PLC variant passes the 7 on.
        return [this](const SF::Call& call) {
            calls.push_back({call.id, call.parameter, call.mode, call.first.Value()});
            return 7;
        };
    }
    struct Seen {
        std::uint16_t id;
        std::int16_t parameter;
        int mode;
        std::uint32_t first;
    };
    std::vector<Seen> calls;
    int acknowledged = 0;
    SF::Completion Acknowledge()
    {
        // Each call builds a new completion, but all of them raise the same counter, so the tests
        // compare running totals.
        return [this] { ++acknowledged; };
    }
    // Starts at 0 and serves as the backlight level tag. Function 0x0081 sets it to 80, so a value
    // still at 0 proves that the function did not run.
    std::unique_ptr<NumericValue<std::uint8_t>> level = MakeNumericValueU8(0);
};

TEST_F(RegistryTest, RegistersEveryIdOfTheRuntimeOnce)
{
    Build();
    // The total equals the sum of the block counts below, so an added or removed id changes both
    // this number and the entry of its block.
    EXPECT_EQ(registry->RegisteredCount(), 351u);
    EXPECT_EQ(registry->RegisteredByPlcCount(), 4u);

    // Ids per block of 256.
    std::map<int, int> perBlock;
    for (const std::uint16_t id : registry->RegisteredIds()) {
        // The high byte names the block: 0x04CC counts for 0x04 and 0xFF01 for 0xFF.
        ++perBlock[id >> 8];
    }
    const std::map<int, int> expected{{0x00, 73}, {0x01, 8},  {0x02, 1},  {0x03, 7},  {0x04, 43}, {0x05, 38},
                                      {0x06, 21}, {0x08, 34}, {0x0B, 40}, {0x0C, 28}, {0x0E, 13}, {0x10, 6},
                                      {0x11, 2},  {0x12, 5},  {0x13, 6},  {0x14, 7},  {0x15, 4},  {0x16, 8},
                                      {0x17, 4},  {0xFF, 3}};
    EXPECT_EQ(perBlock, expected);

    for (const std::uint16_t id : std::initializer_list<std::uint16_t>{0x0000, 0x0020, 0x0089, 0x00FF, 0x017A, 0x0264,
                                                                       0x0320, 0x04CC, 0x0540, 0x0694, 0x0825, 0x0B4D,
                                                                       0x0C1F, 0x0E0C, 0x1005, 0x1101, 0x1204, 0x1406,
                                                                       0x1607, 0x1703, 0xFF00, 0xFF01, 0xFFFE}) {
        EXPECT_TRUE(registry->IsRegistered(id)) << std::hex << id;
    }
    // Gaps inside used blocks. Other tests rely on 0x0006 being free for their own functor, and
    // 0xFFFF passes the permission check without having a function.
    for (const std::uint16_t id :
         std::initializer_list<std::uint16_t>{0x0006, 0x0021, 0x0103, 0x0C05, 0x04B6, 0x00B6, 0x00E8, 0xFFFF}) {
        EXPECT_FALSE(registry->IsRegistered(id)) << std::hex << id;
    }
}

TEST_F(RegistryTest, UnknownIdIsReportedAsNotSupported)
{
    Build();
    EXPECT_EQ(Run(0x0abc), 0);
    // 0x0c1f itself is registered; the same low byte one block higher is not, so the lookup has to
    // use the whole id.
    EXPECT_EQ(Run(0x0c1f + 0x0100), 0); // 0x0d1f
    const auto posted = messages.Messages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, 9u);
    // The id appears in lower case with four digits, leading zero included.
    EXPECT_EQ(posted[0].text, "The function < 0x0abc > is not supported !");
    EXPECT_EQ(posted[0].action, SystemMessage::Action::None);
    EXPECT_EQ(posted[1].text, "The function < 0x0d1f > is not supported !");
}

TEST_F(RegistryTest, RefusedCallIsSilentAndRunsNothing)
{
    backlightLevel = level.get();
    // An empty table instead of the default that allows everything, so 0x0081 is registered but
    // refused in every mode.
    Build({});
    EXPECT_EQ(Run(0x0081), 0);
    EXPECT_EQ(Run(0x0081, {}, Plc, 0), 0);
    EXPECT_EQ(level->AsUInt32(), 0u);
    EXPECT_TRUE(messages.Messages().empty());
}

// The optional services are null here. The functions still count as run and return 1, and the
// empty journal shows that they did not turn to one of the recording fakes instead.
TEST_F(RegistryTest, KnownIdsWithoutTheirSubsystemAnswerWithoutMessage)
{
    Build();
    for (const std::uint16_t id : std::initializer_list<std::uint16_t>{0x00A5, 0x0B04, 0x0800, 0x0092}) {
        EXPECT_EQ(Run(id), 1) << std::hex << id;
    }
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(journal.empty());
}

TEST_F(RegistryTest, FirstRegistrationOfAnIdWins)
{
    // 0x0020 is an id of the runtime, so RegisterAll meets an entry that already exists and the
    // total stays at 351.
    early.emplace_back(0x0020, Recording());
    Build();
    // A late attempt reports false in `second` and leaves the stored functor alone, which the
    // recorded call below confirms.
    EXPECT_FALSE(registry->Register(0x0020, [](const SF::Call&) { return 0; }).second);
    EXPECT_EQ(Run(0x0020), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(journal.empty()); // the previous-screen function never ran
    EXPECT_EQ(registry->RegisteredCount(), 351u);
}

TEST_F(RegistryTest, ParameterIsMinusOneForTheOperatorAndPassedForScriptsAndThePlc)
{
    // 0x0006 is not used by the runtime, so the recording functor is the only one that can answer.
    early.emplace_back(0x0006, Recording());
    Build();
    // The operator's 5 is replaced by -1 before the functor sees it; the same 5 reaches it
    // unchanged in script mode.
    EXPECT_EQ(Run(0x0006, SF::Argument::FromValue(9, 3), Op, 5), 1);
    EXPECT_EQ(Run(0x0006, SF::Argument::FromValue(9, 3), Script, 5), 1);
    EXPECT_EQ(registry->ExecuteFromPlc(0x0006, SF::Argument::FromValue(9, 3), {}, 1, {}), 1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].parameter, -1);
    EXPECT_EQ(calls[1].parameter, 5);
    EXPECT_EQ(calls[2].parameter, 1);
    EXPECT_EQ(calls[2].mode, Plc);
    EXPECT_EQ(calls[2].first, 3u);
}

TEST_F(RegistryTest, PlcIsAcknowledgedOnceAlsoForUnknownAndRefusedIds)
{
    SF::PermissionMap table;
    // 0x0081 is allowed to the operator and scripts only, so the PLC is refused although the
    // function exists.
    SF::SpecialFunctions::AddPermission(table, 0x0081, Op | Script);
    backlightLevel = level.get();
    Build(table);
    EXPECT_EQ(registry->ExecuteFromPlc(0x0081, {}, {}, 0, Acknowledge()), 0);
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(level->AsUInt32(), 0u);
    // 0x0006 is neither registered nor in the table, yet it produces the one message: an unknown
    // id is reported as such and not silently refused.
    EXPECT_EQ(registry->ExecuteFromPlc(0x0006, {}, {}, 0, Acknowledge()), 0);
    EXPECT_EQ(acknowledged, 2);
    EXPECT_EQ(messages.Messages().size(), 1u);
    // The graph confirmation is never the PLC's, whatever the table says.
    EXPECT_EQ(registry->ExecuteFromPlc(0xFF00, {}, {}, 0, Acknowledge()), 0);
    EXPECT_EQ(acknowledged, 3);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(RegistryTest, PlcIsAcknowledgedWhenAPostedFunctionHasReallyFinished)
{
    backlightLevel = level.get();
    Build();
    // Runs at once: acknowledged on return.
    EXPECT_EQ(registry->ExecuteFromPlc(0x0081, {}, {}, 0, Acknowledge()), 1);
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(level->AsUInt32(), 80u);

    // Closing the keyboard happens in the next frame step: acknowledged only then.
    screens.open = true;
    // Returns 1 although the keyboard is still open; the answer says that the function was
    // accepted, the acknowledgement that it has finished.
    EXPECT_EQ(registry->ExecuteFromPlc(0x0483, {}, {}, 0, Acknowledge()), 1);
    EXPECT_EQ(acknowledged, 1);
    RunPostedCommands();
    EXPECT_EQ(acknowledged, 2);
    EXPECT_FALSE(screens.open);

    // The screen change completes when the screen manager says so.
    screens.holdPosts = true;
    EXPECT_EQ(registry->ExecuteFromPlc(0x0020, {}, {}, 0, Acknowledge()), 1);
    // Hands the request to the fake screens, which keep the completion because of `holdPosts`; the
    // count stays at 2 until RunHeldPosts.
    RunPostedCommands();
    EXPECT_EQ(acknowledged, 2);
    screens.RunHeldPosts();
    EXPECT_EQ(acknowledged, 3);
}

TEST_F(RegistryTest, PlcVariantRunsWithoutPermissionAndPassesItsAnswer)
{
    SF::SpecialFunctions plain({});
    // The PLC variant and the ordinary function share an id without displacing each other. The
    // PLC's call gets the variant's 7, not the 1 of the ordinary function.
    plain.RegisterByPlc(0x0801, Recording());
    plain.Register(0x0801, [](const SF::Call&) { return 1; });
    EXPECT_EQ(plain.ExecuteFromPlc(0x0801, SF::Argument::FromValue(9, 0x00120034), {}, 1, Acknowledge()), 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, Plc);
    EXPECT_EQ(calls[0].parameter, 1);
    // Kind 9 keeps the low 16 bits, so 0x00120034 arrives as 0x0034.
    EXPECT_EQ(calls[0].first, 0x0034u);
    EXPECT_EQ(acknowledged, 1);
    // The operator still goes through the permission table.
    EXPECT_EQ(plain.Execute(0x0801, {}, {}, nullptr, Op, -1), 0);
}

TEST_F(RegistryTest, ThrowingFunctionLeavesThePlcUnacknowledged)
{
    // The return type has to be spelled out: a body that only throws would be deduced as void and
    // would not fit a functor that returns a number.
    early.emplace_back(0x0006, [](const SF::Call&) -> std::int32_t { throw std::runtime_error("body failed"); });
    Build();
    // The exception passes through the registry to the caller, and the completion is not called on
    // the way out.
    EXPECT_THROW(registry->ExecuteFromPlc(0x0006, {}, {}, 0, Acknowledge()), std::runtime_error);
    EXPECT_THROW(Run(0x0006), std::runtime_error);
    EXPECT_EQ(acknowledged, 0);
}

TEST(ArgumentTest, BuildsTheValueWordWithoutStrayBits)
{
    EXPECT_EQ(SF::Argument().Value(), 0u);
    EXPECT_EQ(SF::Argument().Text(), "");
    // A 16-bit number leaves nothing in the upper half, whatever the caller's word held.
    EXPECT_EQ(SF::Argument::FromValue(9, 0xABCD1234u).Value(), 0x1234u);
    // Kind 25 keeps all 32 bits of the same word, so the cut above depends on the kind.
    EXPECT_EQ(SF::Argument::FromValue(25, 0xABCD1234u).Value(), 0xABCD1234u);
    const SF::Argument text = SF::Argument::FromText(12, "Tag_1");
    // For a text argument the value word holds the number given with the text.
    EXPECT_EQ(text.Value(), 12u);
    EXPECT_EQ(text.Text(), "Tag_1");
    const std::uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFF};
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678. The fifth byte is ignored, a
    // length of 2 gives 0x5678 with a zero upper half, and a null pointer with length 0 gives 0.
    EXPECT_EQ(SF::Argument::FromScriptValue(3, bytes, 5).Value(), 0x12345678u);
    EXPECT_EQ(SF::Argument::FromScriptValue(3, bytes, 2).Value(), 0x5678u);
    EXPECT_EQ(SF::Argument::FromScriptValue(3, nullptr, 0).Value(), 0u);
}

TEST(ArgumentTest, FindsTheTagOfItsValue)
{
    TagRegistry& tags = TagRegistry::Instance();
    tags.AppendBucket(100, 2);
    tags.SetValue(101, TagRegistry::ValueWord::Owned(MakeNumericValueU8(9)));
    // The value is taken as a tag id. 101 has a value and is found, 100 was never given one, and 7
    // lies outside the bucket; the last two give null.
    EXPECT_EQ(SF::Argument::FromValue(9, 101).GetTag(), tags.Find(101));
    EXPECT_EQ(SF::Argument::FromValue(9, 100).GetTag(), nullptr);
    EXPECT_EQ(SF::Argument::FromValue(9, 7).GetTag(), nullptr);
    // This test does not use the fixture, whose destructor would do this, so it has to drop the
    // shared registry itself.
    TagRegistry::DestroyInstance();
}

} // namespace
