// The keyboard functions on the keyboard on top: which operation each key runs, what happens
// without a keyboard, switching keyboards and layouts, the list and the cursor.

#include "RegistryFixture.h"

#include "specialfunctions/KeyboardKeys.h"

#include "tags/StringTagValue.h"

namespace {

using SfTest::Journal;

// Tests press a key and compare the whole journal. Press() runs the key and then the posted
// commands, so direct effects and queued ones such as a close appear in one list, in the order
// they happened.
class KeyboardFunctionsTest : public SfTest::RegistryFixture {
protected:
    KeyboardFunctionsTest() { Build(); }

    Journal Press(std::uint16_t id, const SF::Argument& first = {}, SF::ScreenObject* caller = nullptr)
    {
        // Cleared first, so the result covers this press alone.
        journal.clear();
        // Parameter -1 and operator mode stand for a key pressed on the screen; the caller matters
        // to keys that change their own button.
        Run(id, first, SF::ModeOperator, -1, caller);
        RunPostedCommands();
        return journal;
    }
};

// A key, its argument 1 and the exact calls it must cause on an open keyboard.
struct KeyCase {
    std::uint16_t id;
    SF::Argument first;
    Journal expected;
};

class KeyOperationTest : public KeyboardFunctionsTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyOperationTest, RunsItsOperationOnTheKeyboardOnTop)
{
    screens.open = true;
    EXPECT_EQ(Press(GetParam().id, GetParam().first), GetParam().expected) << std::hex << GetParam().id;
}

SF::Argument Word(std::uint32_t value) { return SF::Argument::FromValue(9, value); }

// Several ids are told apart by their numbers. 0x0688 to 0x068B repeat 0x0488 to 0x048B with the
// last IncDec number 1 instead of 0. 0x0630 and 0x0639 enter their low byte as the character, 0x30
// = 48 and 0x39 = 57. 0x04AC enters 0xA4C3 = 42179. The closing setters 0x04A9 and 0x04AA first
// set the entry and then commit it under 0x0483, not under their own id.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyOperationTest,
    testing::Values(KeyCase{0x041C, {}, {"Sign"}}, KeyCase{0x0420, {}, {"Space"}}, KeyCase{0x0480, {}, {"Clear"}},
                    KeyCase{0x0485, {}, {"Backspace"}}, KeyCase{0x0488, {}, {"IncDec(0,1,0)"}},
                    KeyCase{0x0489, {}, {"IncDec(0,0,0)"}}, KeyCase{0x048A, {}, {"IncDec(1,1,0)"}},
                    KeyCase{0x048B, {}, {"IncDec(1,0,0)"}}, KeyCase{0x0688, {}, {"IncDec(0,1,1)"}},
                    KeyCase{0x0689, {}, {"IncDec(0,0,1)"}}, KeyCase{0x068A, {}, {"IncDec(1,1,1)"}},
                    KeyCase{0x068B, {}, {"IncDec(1,0,1)"}},
                    KeyCase{0x04A7, Word(1234), {"SetLimitCheck(1)", "SetValue(1234)"}},
                    KeyCase{0x04A8, SF::Argument::FromText(0, "abc"), {"SetString(abc)"}},
                    KeyCase{0x04A9, Word(5), {"SetLimitCheck(1)", "SetValue(5)", "CloseKeyboard(1,0x0483,65535)"}},
                    KeyCase{0x04AA, SF::Argument::FromText(0, "x"), {"SetString(x)", "CloseKeyboard(1,0x0483,65535)"}},
                    KeyCase{0x04AC, SF::Argument::FromValue(25, 0x00A4C3), {"EnterChar(42179)"}},
                    KeyCase{0x0608, {}, {"SyncBackspace"}}, KeyCase{0x062D, {}, {"SyncSign"}},
                    KeyCase{0x0630, {}, {"SyncChar(48)"}}, KeyCase{0x0639, {}, {"SyncChar(57)"}},
                    KeyCase{0x0680, {}, {"SyncClear"}}, KeyCase{0x04A1, {}, {"ToggleKeyboardPosition"}},
                    KeyCase{0x04A2, {}, {"ToggleKeyboardPosition"}}));

// The keyboard is left closed on purpose. Each key must cope with that and leave no trace,
// including in the posted commands.
TEST_F(KeyboardFunctionsTest, WithoutAKeyboardKeysDoNothing)
{
    for (const std::uint16_t id : std::initializer_list<std::uint16_t>{0x041C, 0x0420, 0x0480, 0x0485, 0x0488, 0x068B,
                                                                       0x04AC, 0x0630, 0x04A1, 0x04A7, 0x04A8, 0x04C9,
                                                                       0x0490, 0xFF01, 0x0482}) {
        EXPECT_TRUE(Press(id).empty()) << std::hex << id;
    }
}

// Calls the setters as the PLC does, with an acknowledgement, to see who ends up responsible for
// it. A plain setter leaves it with the caller; a closing one moves it into the close it posts.
TEST_F(KeyboardFunctionsTest, SettersAnswerZeroWithoutAKeyboardAndTheirCloseStillRuns)
{
    const SF::KeyboardClosing closing{&screens, &users, &scripts};
    const SF::Argument first = SF::Argument::FromText(5, "x");
    const SF::Argument second;
    for (const bool closeAfter : {false, true}) {
        int acknowledged = 0;
        // Both setters below share this completion. In the closing round the first takes it and
        // the second finds it empty, so the two posted closes acknowledge once in total.
        SF::Completion done = [&] { ++acknowledged; };
        const SF::Call call{0x04A7, first, second, nullptr, 0, SF::ModePlc, &done};
        EXPECT_EQ(SF::SetKeyboardValue(closing, closeAfter)(call), 0);
        EXPECT_EQ(SF::SetKeyboardString(closing, closeAfter)(call), 0);
        // The closing variants took the acknowledgement along to their close.
        EXPECT_EQ(static_cast<bool>(done), !closeAfter);
        // The acknowledgement arrives even though there is no keyboard to close; otherwise the PLC
        // would wait forever.
        RunPostedCommands();
        EXPECT_EQ(acknowledged, closeAfter ? 1 : 0);
    }
    EXPECT_TRUE(journal.empty());
    screens.open = true;
    int acknowledged = 0;
    SF::Completion done = [&] { ++acknowledged; };
    const SF::Call call{0x04A8, first, second, nullptr, 0, SF::ModePlc, &done};
    // The same call answers 1 once a keyboard is open to take the text.
    EXPECT_EQ(SF::SetKeyboardString(closing, false)(call), 1);
}

TEST_F(KeyboardFunctionsTest, SwitchingKeyboardsNeedsAnEditedValueOfTheRightKind)
{
    SfTest::FakeScreenObject field;
    // A numeric value: keys that need a string must refuse it, and those for numbers must open
    // their keyboard.
    field.binding = std::make_unique<DisplayableValue>(MakeNumericValueS32(5), false, 0);
    screens.open = true;

    // Nothing edited: the keyboard on top is not attached to a value.
    EXPECT_TRUE(Press(0x0101).empty());
    screens.target.edited = &field;
    EXPECT_EQ(Press(0x01C8), Journal{});
    EXPECT_EQ(Press(0x0102), Journal{"OpenKeyboardForObject(0,65002)"});
    EXPECT_EQ(Press(0x0107), Journal{"OpenKeyboardForObject(0,65001)"});
    EXPECT_EQ(Press(0x0109), Journal{"OpenKeyboardForObject(0,65009)"});
    EXPECT_EQ(Press(0x017A, SF::Argument::FromValue(9, 3)), Journal{"OpenKeyboardForObject(1,3)"});
    // The field is still the edited one but no longer has a value behind it, so the type check
    // fails and neither key opens a keyboard.
    field.binding.reset();
    EXPECT_EQ(Press(0x017A, SF::Argument::FromValue(9, 3)), Journal{});
    EXPECT_EQ(Press(0x0105), Journal{});

    // One message for each refused press, in order: 0x0101 with nothing edited, 0x01C8 on a
    // number, then 0x017A and 0x0105 on the field without a value. The successful presses add
    // none.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{
                                    "No value selected to perform action",
                                    "Selected value needs to be a string to perform action",
                                    "Selected value needs to be a string to perform action",
                                    "Selected value needs to be numeric to perform action",
                                }));
    EXPECT_EQ(messages.Messages()[0].id, 1u);
}

// The reverse of the numeric case: with a string behind the field, 0x01C8 opens its keyboard and
// the numeric key 0x0106 is refused with a message.
TEST_F(KeyboardFunctionsTest, AlphanumericKeyboardOpensForAString)
{
    SfTest::FakeScreenObject field;
    field.binding = std::make_unique<DisplayableValue>(CreateLocalStringValue(20, DataModel::StrEncoding::Utf8), false, 0);
    screens.open = true;
    screens.target.edited = &field;
    EXPECT_EQ(Press(0x01C8), Journal{"OpenKeyboardForObject(0,65203)"});
    EXPECT_EQ(Press(0x0106), Journal{});
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Selected value needs to be numeric to perform action"});
}

// The key pressed, the keyboard screen on top at that moment and the screen that must be shown
// next.
struct LayoutCase {
    std::uint16_t id;
    std::uint16_t current;
    std::uint16_t shown;
};

class LayoutTest : public KeyboardFunctionsTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, ShowsTheLayoutOfTheOtherCapsOrAltState)
{
    screens.open = true;
    screens.target.screenId = GetParam().current;
    screens.keyboardTable = {64000, 64001, 64002};
    // Argument 1 is 2 in each case, but it counts only on a project keyboard, where it picks entry
    // 2 of the table, 64002. System keyboards ignore it.
    EXPECT_EQ(Press(GetParam().id, SF::Argument::FromValue(9, 2)),
              Journal{"PostShowScreenId(" + std::to_string(GetParam().shown) + ")"});
}

// The four letter layouts behave like two switches counted from 65200, one worth 1 and the other
// worth 2. 0x0482 and 0x04A3 flip the 1, so 65202 becomes 65203; 0x0481, 0x04AE, 0x04C4 and 0x04C6
// flip the 2, so 65203 becomes 65201. Pressing the same kind of key twice returns to the first
// layout.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    testing::Values(LayoutCase{0x0482, 65200, 65201}, LayoutCase{0x04A3, 65201, 65200},
                    LayoutCase{0x0482, 65202, 65203}, LayoutCase{0x0482, 65203, 65202},
                    LayoutCase{0x0481, 65200, 65202}, LayoutCase{0x04AE, 65202, 65200},
                    LayoutCase{0x04C4, 65203, 65201}, LayoutCase{0x04C6, 65201, 65203},
                    // Another system keyboard falls back to the small letters.
                    LayoutCase{0x0482, 65001, 65201}, LayoutCase{0x0481, 65204, 65201},
                    // A project keyboard shows keyboard-table entry n (argument 1).
                    LayoutCase{0x0482, 120, 64002}, LayoutCase{0x04C4, 64999, 64002}));

TEST_F(KeyboardFunctionsTest, LayoutKeyOnAProjectKeyboardWithAnUnknownEntryShowsNothing)
{
    screens.open = true;
    screens.target.screenId = 120;
    // An entry that the table does not have still posts a request, with 65535 in place of a screen
    // id.
    EXPECT_EQ(Press(0x0482, SF::Argument::FromValue(9, 7)), Journal{"PostShowScreenId(65535)"});
}

TEST_F(KeyboardFunctionsTest, ListKeysMoveTheSelectionAndTakeItsText)
{
    screens.open = true;
    // A keyboard without a list still answers 1, but nothing is moved or redrawn.
    EXPECT_EQ(registry->Execute(0x0490, {}, {}, nullptr, SF::ModeOperator, -1), 1);
    EXPECT_TRUE(journal.empty());
    screens.target.hasList = true;
    // The selection has to move first, since the text taken into the entry at the end is that of
    // the newly selected line.
    EXPECT_EQ(Press(0x0490), (Journal{"SelectPrevious", "Invalidate", "UpdateSelectedText"}));
    EXPECT_EQ(Press(0x0491), (Journal{"SelectNext", "Invalidate", "UpdateSelectedText"}));
    EXPECT_EQ(Press(0x0492), (Journal{"PageUp", "Invalidate", "UpdateSelectedText"}));
    EXPECT_EQ(Press(0x0493), (Journal{"PageDown", "Invalidate", "UpdateSelectedText"}));
}

// The fake entry starts at cursor 4 with word borders at 2 and 9, so the word keys have to land on
// exactly these positions. The remaining keys go to 0 and to 65535.
TEST_F(KeyboardFunctionsTest, CursorKeysMoveOnlyAnEntryWithACursor)
{
    screens.open = true;
    screens.target.cursor = 4;
    screens.target.previousWord = 2;
    screens.target.nextWord = 9;
    EXPECT_TRUE(Press(0x04CB).empty()); // a numeric field has no cursor

    screens.target.hasCursor = true;
    EXPECT_EQ(Press(0x04C9), (Journal{"SetCursor(2)", "ClearSelection", "Redraw"}));
    EXPECT_EQ(Press(0x04CA), (Journal{"SetCursor(9)", "ClearSelection", "Redraw"}));
    EXPECT_EQ(Press(0x04CC), (Journal{"SetCursor(65535)", "ClearSelection", "Redraw"}));
    screens.target.hasSelection = true;
    EXPECT_EQ(Press(0x04CB), (Journal{"SetCursor(0)", "Redraw"}));
    // The press before left the cursor at 0, so there is no move and no needless redraw.
    EXPECT_TRUE(Press(0x04CB).empty()); // already there
}

// The entry is toggled on each press, whether or not the button can show it. The button's page
// changes only when it has a second one.
TEST_F(KeyboardFunctionsTest, RevealPasswordTogglesTheEntryAndTheButtonsPage)
{
    SfTest::FakeScreenObject button;
    screens.open = true;
    EXPECT_EQ(Press(0xFF01, {}, &button), Journal{"ToggleReveal"});
    EXPECT_EQ(button.page, 0);
    // With two pages the button alternates between 0 and 1, keeping its picture in step with the
    // entry.
    button.pages = 2;
    Press(0xFF01, {}, &button);
    EXPECT_EQ(button.page, 1);
    Press(0xFF01, {}, &button);
    EXPECT_EQ(button.page, 0);
}

// The keyboard is open, so the 0 comes from who is calling and not from a missing entry. A script
// or the PLC must not uncover a password that the operator is typing, and the refusal is silent:
// no journal entry and no message.
TEST_F(KeyboardFunctionsTest, RevealPasswordIsRefusedToScriptsAndThePlc)
{
    screens.open = true;
    EXPECT_EQ(Run(0xFF01, {}, SF::ModeScript, 1), 0);
    EXPECT_EQ(registry->ExecuteFromPlc(0xFF01, {}, {}, 1, {}), 0);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(messages.Messages().empty());
}

} // namespace
