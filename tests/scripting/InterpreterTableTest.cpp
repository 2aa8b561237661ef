// One table of byte code runs: the tags before, the code, and the tags, messages and outside
// calls after. Each case runs as the one script of a fresh runtime.

#include "tests/scripting/ScriptTestSupport.h"

#include "utility/DateTime.h"

#include <functional>
#include <limits>

namespace ScriptTest {
namespace {

using Values = std::vector<std::pair<std::uint32_t, std::string>>;

// Runs small byte code programs through the script interpreter and compares what they leave
// behind. A table row holds the starting tag texts, a function that assembles the code, and the
// expected tags, messages and host calls; one loop takes the rows through set-up, loading, a
// single run and the comparison. A second test uses a fixed time for the date and clock commands,
// where the US flag and the tags carry over from one run to the next. In both tests the tags are
// set and the code is loaded before the script runs.
struct Case {
    // The defaults let a row stop after its tags. Leaving out messages and calls is still an
    // expectation, since both lists are compared whole: such a row fails if the run reports
    // anything or makes a journalled call. A row that needs the gate open has to pass both lists,
    // even empty, to reach the last argument.
    Case(const char* caseName, Values tagsBefore, std::function<void(Asm&)> assemble, Values tagsAfter,
         std::vector<std::string> expectedMessages = {}, std::vector<std::string> expectedCalls = {},
         bool gate = false)
        : name(caseName), before(std::move(tagsBefore)), code(std::move(assemble)), after(std::move(tagsAfter)),
          messages(std::move(expectedMessages)), calls(std::move(expectedCalls)), gateOpen(gate)
    {
    }

    const char* name;
    std::vector<std::pair<std::uint32_t, std::string>> before;
    // Called once per run of the table with an empty assembler, to which it appends the row's
    // code.
    std::function<void(Asm&)> code;
    // Only the tags named here are checked, so a side effect on another tag goes unnoticed unless
    // the row lists it.
    std::vector<std::pair<std::uint32_t, std::string>> after;
    std::vector<std::string> messages;
    std::vector<std::string> calls; // the host's journal without the enter and leave commands
    bool gateOpen = false;
};

// Builds the whole message, number and script name included, because the texts are compared for
// equality and not by a part of them.
std::string Error(const std::string& detail) { return "17: Error in script 'MY SCRIPT (" + detail + ")' !"; }

// The table is built at the first call and kept for the rest of the process, so the returned
// reference stays valid.
const std::vector<Case>& Cases()
{
    // Assign takes the destination tag, a group and an operation code, then its operands; Command
    // takes group and code, then its arguments. Assign(Bool, 1, 7) with 5 and 3 thus stores 5 > 3.
    // The destination decides how constants convert: in the first row -1 becomes 0 for the bool,
    // and 0 > 0 is false, where a wrapped -1 would be huge and give true. Where a run must stop, a
    // SetTag placed after the failing command shows by its tag staying 0 that nothing more ran.
    static const std::vector<Case> cases = {
        {"constants -1 > 0 compared in the bool destination's unsigned domain",
         {},
         [](Asm& a) { a.Assign(Bool, 1, 7).Signed(-1).Signed(0).Assign(S32, 1, 7).Signed(-1).Signed(0).End(); },
         {{Bool, "0"}, {S32, "0"}}},
        {"constants of each kind convert as a value of their kind, in the destination's domain",
         {{TextA, "seven"}, {S32b, "5"}},
         [](Asm& a) {
             // The largest unsigned value is limited to the signed maximum 9223372036854775807,
             // and adding -1 gives the expected ...806. Taken over bit by bit it would be -1, and
             // the sum -2.
             a.Assign(S64, 1, 57).Unsigned(std::numeric_limits<std::uint64_t>::max()).Signed(-1);
             // In the unsigned destination -5 becomes 0, so 7 + 0 stays 7. The double keeps the
             // sign: -3 + 5 = 2.
             a.Assign(U64, 1, 57).Unsigned(7).Signed(-5).Assign(Double, 1, 57).Signed(-3).Unsigned(5);
             // The same operands give different results: U8 holds 0, and -1 becomes 0 as well for
             // the bool but stays -1 for the signed tag.
             a.Assign(Bool, 1, 18).Signed(-1).Tag(U8).Assign(S16, 1, 18).Signed(-1).Tag(U8);
             // 0.5 + 2 gives 2.5 with no rounding of the fraction. The text constant is number 7
             // of the host's names, "seven", which equals the text in TextA.
             a.Assign(Double2, 1, 57).Double(0.5).Signed(2).Assign(S32, 1, 9).Tag(TextA).TextConstant(7);
             // S32b must keep the 5 it was given. The row expects no message either, so an operand
             // whose tag is missing is passed over silently, unlike the missing tag of the clock
             // command further down.
             a.Assign(S32b, 1, 18).Signed(-1).Tag(Missing).End(); // a missing tag: nothing written
         },
         {{S64, "9223372036854775806"}, {U64, "7"}, {Double, "2"}, {Bool, "0"}, {S16, "1"}, {Double2, "2.5"},
          {S32, "1"}, {S32b, "5"}}},
        {"5 > 3 into a bool",
         {},
         [](Asm& a) { a.Assign(Bool, 1, 7).Signed(5).Signed(3).End(); },
         {{Bool, "1"}}},
        {"division and modulo by 0 give 0 and the run goes on",
         {{S32, "7"}, {S32b, "9"}},
         [](Asm& a) { a.Assign(S32, 1, 66).Tag(S32).Signed(0).Assign(S32b, 1, 79).Tag(S32b).Signed(0).SetTag(S16, 1).End(); },
         {{S32, "0"}, {S32b, "0"}, {S16, "1"}}},
        {"the most negative value divided by -1 gives itself, modulo -1 gives 0",
         {{S64, "-9223372036854775808"}, {S64b, "-9223372036854775808"}},
         [](Asm& a) { a.Assign(S64, 1, 66).Tag(S64).Signed(-1).Assign(S64b, 1, 79).Tag(S64b).Signed(-1).End(); },
         {{S64, "-9223372036854775808"}, {S64b, "0"}}},
        {"-2.5 rounded: -3 into an integer, -3.0 into a double",
         {{Double, "-2.5"}},
         [](Asm& a) { a.Assign(S16, 1, 70).Tag(Double).Assign(Double2, 1, 70).Tag(Double).End(); },
         {{S16, "-3"}, {Double2, "-3"}}},
        {"2^62 x 4 wraps to 0",
         {{S64, "4611686018427387904"}, {S64b, "4"}},
         [](Asm& a) { a.Assign(S64, 1, 62).Tag(S64).Tag(S64b).End(); },
         {{S64, "0"}}},
        {"2 to the power of 10 into an unsigned 16-bit tag",
         {},
         [](Asm& a) { a.Assign(U16, 1, 85).Signed(2).Signed(10).End(); },
         {{U16, "1024"}}},
        {"-1 AND -1 into a signed tag is negative, so false; 6 AND 3 true",
         {},
         [](Asm& a) { a.Assign(S32, 1, 31).Signed(-1).Signed(-1).Assign(S32b, 1, 31).Signed(6).Signed(3).End(); },
         {{S32, "0"}, {S32b, "1"}}},
        {"code 10 reads no operands: the next bytes are the next command",
         {},
         [](Asm& a) { a.Assign(S32, 1, 10).SetTag(S16, 5).End(); },
         {{S16, "5"}, {S32, "0"}}},
        {"running bit 8 up within 4 bits wraps to 1; down from 1 wraps to 8",
         {{U16, "8"}, {U8, "1"}},
         [](Asm& a) { a.Command(2, 7).Tag(U16).Byte(4).Command(2, 8).Tag(U8).Byte(4).End(); },
         {{U16, "1"}, {U8, "8"}}},
        {"-8 >> 40 in a signed 8-bit tag keeps the sign; 64 << 3 truncates to 0",
         {{S8, "-8"}, {S16, "64"}},
         [](Asm& a) { a.Command(2, 13).Tag(S8).Byte(40).Command(2, 12).Tag(S16).Byte(70).End(); },
         {{S8, "-1"}, {S16, "0"}}},
        {"64-bit shifts by 64 or more",
         {{S64, "-8"}, {U64, "12"}},
         [](Asm& a) { a.Command(2, 13).Tag(S64).Byte(200).Command(2, 12).Tag(U64).Byte(64).End(); },
         {{S64, "-1"}, {U64, "0"}}},
        {"NAND 0x00FF with 0x0F0F gives 0xFFF0",
         {{U16, "255"}},
         [](Asm& a) { a.Command(2, 22).Tag(U16).Quad(0x0F0F).End(); },
         {{U16, "65520"}}},
        {"NOT on a float is refused and stops the run",
         {{Float, "2"}},
         [](Asm& a) { a.Command(2, 26).Tag(Float).SetTag(S16, 1).End(); },
         {{Float, "2"}, {S16, "0"}},
         {Error("Command < ?? >  Group < Tag >  - Command: 26")}},
        {"bit numbers above 63 read false and write nothing",
         {{U64, "18446744073709551615"}, {Bool, "1"}},
         [](Asm& a) { a.Assign(Bool, 2, 27).Tag(U64).Byte(64).Command(2, 5).Tag(U64).Byte(200).End(); },
         {{Bool, "0"}, {U64, "18446744073709551615"}}},
        {"the gate ends the run while system value 112 is false",
         {},
         [](Asm& a) { a.Gate().SetTag(S16, 1).End(); },
         {{S16, "0"}}},
        {"the gate passes once system value 112 is true",
         {},
         [](Asm& a) { a.Gate().SetTag(S16, 1).End(); },
         {{S16, "1"}},
         {},
         {},
         true},
        {"text comparison: case folded and exact",
         {{TextA, "Abc"}, {TextB, "aBC"}},
         [](Asm& a) { a.Assign(Bool, 6, 3).Tag(TextA).Tag(TextB).Assign(S16, 6, 4).Tag(TextA).Tag(TextB).Assign(U8, 1, 8).Tag(TextA).Tag(TextB).End(); },
         {{Bool, "1"}, {S16, "0"}, {U8, "0"}}},
        {"PlcText 2 appends a number's text",
         {{TextA, "AB"}, {S32, "12"}},
         [](Asm& a) { a.Command(6, 2).Tag(TextA).Tag(S32).Command(6, 0).Tag(TextB).Long(7).End(); },
         {{TextA, "AB12"}, {TextB, "T1.7"}}},
        {"group byte 4 is a group without handler",
         {},
         [](Asm& a) { a.Command(4, 2).End(); },
         {},
         {Error("Group < ?? >  Group < Time >  - Command: 2")}},
        {"an undefined tag-state operation writes false and stops",
         {{Bool, "1"}},
         [](Asm& a) { a.Assign(Bool, 2, 99).SetTag(S16, 1).End(); },
         {{Bool, "0"}, {S16, "0"}},
         {Error("Operand < ?? > Group < Tag >  - Command: 99")}},
        {"a jump outside the code stops the run",
         {},
         [](Asm& a) { a.JumpBy(1000).End(); },
         {},
         {Error("Jump < ?? >  Group < Intern >  - Command: 2")}},
        {"code without End stops at its end",
         {},
         [](Asm& a) { a.SetTag(S16, 3); },
         {{S16, "3"}},
         {Error("Code < ?? >  Group < Tag >  - Command: 0")}},
        {"an operand cut off by the end of the code",
         {},
         [](Asm& a) { a.Command(2, 0).Byte(4); },
         {},
         {Error("Code < ?? >  Group < Tag >  - Command: 0")}},
        {"a run-away loop ends at the step limit",
         {},
         [](Asm& a) {
             const Asm::Label top = a.NewLabel();
             // Each pass takes two steps, the increment and the jump, so the limit of 1000 set by
             // the test stops the loop with U32 at 500. The report names the jump, command 2 of
             // the group Intern.
             a.Mark(top).Increment(U32).Jump(top);
         },
         {{U32, "500"}},
         {Error("Step limit < 1000 >  Group < Intern >  - Command: 2")}},
        {"Standard 86 with a tag holding 65535 reports and keeps the screen",
         {{S32, "65535"}},
         [](Asm& a) { a.ChangeScreenByTag(S32).ChangeScreenByTag(S32b).End(); },
         {},
         {"16: Execution of function ScreenChangeVar has failed (Invalid screen id 65535) !"},
         {"ReadTag(4)", "ReadTag(19)", "ChangeScreen(2,0)"}},
        {"the conditional skip: a zero condition takes the jump",
         {{S32, "0"}, {S32b, "5"}},
         [](Asm& a) {
             // Both jumps go forward, so each label is used before Mark gives it a place.
             const Asm::Label skipped = a.NewLabel();
             const Asm::Label taken = a.NewLabel();
             // S32 is 0, so the first jump is taken and S16 stays 0. S32b is 5, so the second one
             // is not taken and U8 becomes 1.
             a.IfZeroJump(S32, skipped).SetTag(S16, 1).Mark(skipped).IfZeroJump(S32b, taken).SetTag(U8, 1).Mark(taken).End();
         },
         {{S16, "0"}, {U8, "1"}}},
        {"SpecFunc with a name-table argument of kind 10 and an empty one of kind 1",
         {},
         [](Asm& a) { a.Command(5, 0).Word(0x0123).Byte(9).Byte(10).Word(4).Long(7).Byte(1).Word(0).End(); },
         {},
         {},
         {"SF(291,10:seven,0:,9)"}},
        {"SpecFunc 4353 tells the screens about the conversion",
         {},
         [](Asm& a) { a.Command(5, 0).Word(4353).Byte(0).Byte(9).Word(2).Word(1).Byte(9).Word(0).End(); },
         {},
         {},
         {"SF(4353,1:,0:,0)", "ConversionChanged"}},
        {"recipe load and the loaded condition, true once",
         {},
         [](Asm& a) { a.Command(3, 2).Word(4).Assign(Bool, 3, 0).Word(4).Assign(U8, 3, 0).Word(4).End(); },
         {{Bool, "1"}, {U8, "0"}},
         {},
         {"LoadEntry(4,65535)"}},
        {"user management: a login; a mismatch in creating a user",
         {{TextA, "anna"}, {TextB, "Secret"}, {S32, "1"}},
         [](Asm& a) { a.Command(7, 0).Tag(TextA).Tag(TextB).Command(7, 2).Tag(TextA).Tag(TextA).Tag(TextB).Tag(S32).End(); },
         {},
         {"42: Cannot confirm new password: not matching"},
         {"Login(anna,Secret)"}},
        {"pop-ups open by id and at a position; the close step is posted",
         {},
         [](Asm& a) {
             // The journal shows just the id of this pop-up. The three flag bytes still have to be
             // read in full, or the next command would start in the wrong place.
             a.Command(1, 73).Word(5).Byte(1).Byte(0).Byte(1);
             // Each coordinate has a byte of its own in front of it. The last three bytes, 1, 0
             // and 1, show up as 110 in the journal, so the two are not to be matched digit by
             // digit.
             a.Command(1, 75).Word(6).Byte(0).Word(10).Byte(0).Word(20).Byte(1).Byte(0).Byte(1).Command(1, 74).End();
         },
         {},
         {},
         {"OpenPopup(5)", "OpenPopupAt(6,10,20,110)", "PopupCloseStep"}},
        {"clock commands with a missing tag report it and write nothing",
         {},
         [](Asm& a) { a.Command(2, 28).Tag(U8).Tag(U8).Tag(U8).Tag(U8).Tag(Missing).Tag(U16).SetTag(S16, 1).End(); },
         {{U8, "0"}, {S16, "0"}},
         {Error("Tag < ?? > Group < Tag >  - Command: 28")}},
        {"a script changes screens and closes pop-ups in the next frame step",
         {},
         [](Asm& a) { a.ChangeScreen(3, 1).Command(1, 76).Command(1, 77).Assign(U16, 1, 69).End(); },
         {{U16, "1"}},
         {},
         {"ChangeScreen(3,1)", "CloseTopPopup", "CloseAllPopups"}},
    };
    return cases;
}

class InterpreterTable : public ScriptFixture {};

// The host's names, screens and recipes are set once for the whole table, while tags, code, gate,
// journal and messages are set anew for each row. A row that changes the host's own data can
// therefore affect the rows after it. The checks are EXPECTs, so a failing row does not keep the
// others from running.
TEST_F(InterpreterTable, EveryCase)
{
    // Read by two rows: the text constant compared with TextA, and the SpecFunc argument of kind
    // 10, which arrives as "seven".
    host.names[7] = "seven";
    host.screens = {2};
    host.recipes.loadedRecipes = {4};
    Set(S32b, "2");
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        MakeTags();
        // Has to follow MakeTags, which puts the tags back to their starting values, and to
        // precede the row's own tags, which may replace it. The row for Standard 86 relies on it:
        // its second command changes to screen 2.
        Set(S32b, "2");
        for (const auto& [id, text] : c.before) {
            Set(id, text);
        }
        Asm code;
        c.code(code);
        LoadOne(code.Code());
        // Bounds every row, so a wrong jump ends in a report instead of hanging the test.
        runtime->SetStepLimit(1000);
        host.gate->SetFromBool(c.gateOpen);
        // Cleared after the tags are set and the code is loaded, so that what is compared comes
        // from the run alone.
        host.journal.clear();
        messages.Clear();
        runtime->RunEventScript(0, false);
        for (const auto& [id, text] : c.after) {
            EXPECT_EQ(Text(id), text) << "tag " << id;
        }
        EXPECT_EQ(messages.Texts(), c.messages);
        std::vector<std::string> calls;
        // The order of the remaining calls is kept and counts in the comparison.
        for (const std::string& call : host.journal) {
            if (call != "Enter" && call != "Leave") {
                calls.push_back(call);
            }
        }
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(InterpreterTable, DateAndTimeTextsFollowTheUsFlag)
{
    // The expected texts show this UTC time unshifted, 14:07:09.
    const ManualTime time(1709647629000); // 2024-03-05 14:07:09 UTC
    LoadOne(Asm().DateTimeText(12, TextA).DateTimeText(10, TextB).End().Code());
    // The flag holds for the whole process, so the test sets it itself before the first run
    // instead of relying on what ran earlier.
    KTN::Utility::DateTime::SetProcessUsFormat(false);
    runtime->RunEventScript(0, false);
    EXPECT_EQ(Text(TextA), "05-03-2024 14-07-09");
    EXPECT_EQ(Text(TextB), "05-03-2024");
    KTN::Utility::DateTime::SetProcessUsFormat(true);
    // The same loaded code runs again with only the flag changed, so the format is chosen when the
    // command runs and not when the script is loaded.
    runtime->RunEventScript(0, false);
    // Put back at once, so that neither the rest of this test nor a later one sees the US format.
    KTN::Utility::DateTime::SetProcessUsFormat(false);
    EXPECT_EQ(Text(TextA), "2024-03-05 02-07-09 PM");

    // Command 28 fills its six tags in the order hour, minute, second, day, month, year. The year
    // goes to U16 because 2024 does not fit into 8 bits.
    LoadOne(Asm().Command(2, 28).Tag(U8).Tag(S8).Tag(S16).Tag(S32).Tag(U32).Tag(U16).Command(2, 29).Tag(S64)
                .Command(2, 33).Tag(U64).End()
                .Code());
    runtime->RunEventScript(0, false);
    EXPECT_EQ(Text(U8) + ":" + Text(S8) + ":" + Text(S16) + " " + Text(S32) + "." + Text(U32) + "." + Text(U16),
              "14:7:9 5.3.2024");
    // 5 March is day 31 + 29 + 5 = 65 of a year that began on a Monday. The 64 days before it make
    // 9 full weeks and 1 day, hence week 10 and the second weekday.
    EXPECT_EQ(Text(S64), "10") << "ISO week";
    EXPECT_EQ(Text(U64), "2") << "Tuesday, Monday being 1";

    // 31 February goes to the clock unchanged; its refusal is reported and the run goes on.
    Set(U8, "31");
    Set(S8, "2");
    Set(S16, "2024");
    // This command takes its tags as day, month, year.
    LoadOne(Asm().Command(2, 31).Tag(U8).Tag(S8).Tag(S16).SetTag(S32, 5).End().Code());
    messages.Clear();
    runtime->RunEventScript(0, false);
    // An ASSERT, because the next line reads the first message and must not do so on an empty
    // list.
    ASSERT_EQ(messages.Texts().size(), 1u);
    // rfind from position 0 finds the text only at the very start. The reason that follows it is
    // left unchecked.
    EXPECT_EQ(messages.Texts()[0].rfind("1: Setting time failed: ", 0), 0u) << messages.Texts()[0];
    EXPECT_EQ(Text(S32), "5");
}

} // namespace
} // namespace ScriptTest
