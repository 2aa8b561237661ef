// The keyboard-close command: accepting or cancelling the entry, the user-management dialogs
// and the script of 0x04AB.

#include "RegistryFixture.h"

namespace {

// Closing is a two-step affair here: the pressed key queues a command, and the frame step carries
// it out. The shared journal holds the calls that reached the fake screens, users and scripts, in
// order, so a test can tell both what ran and what ran first.
class CloseKeyboardTest : public SfTest::RegistryFixture {
protected:
    CloseKeyboardTest() { Build(); }

    // Presses the closing key with argument 1 = script, then lets the frame step run.
    std::vector<std::string> Close(std::uint16_t id, std::uint16_t screenId, std::uint32_t script = 0)
    {
        // The screen id decides how the close is treated: 65001 acts as a plain value keyboard,
        // while the ids from 65104 up used here are user-management dialogs with a result to
        // apply.
        screens.target.screenId = screenId;
        journal.clear();
        // The answer is 1 even in the tests where the dialog later refuses its result: it reports
        // that the key was taken, not that anything closed.
        EXPECT_EQ(Run(id, SF::Argument::FromValue(9, script)), 1);
        EXPECT_TRUE(journal.empty()) << "closed inside the key's own handling";
        RunPostedCommands();
        return journal;
    }
};

// One key press on one screen with the full journal it must leave. In CloseKeyboard(a,id,script)
// the first number is 1 when the entry is committed and 0 when it is discarded.
struct CloseCase {
    std::uint16_t id;
    std::uint16_t screenId;
    std::vector<std::string> expected;
};

class CloseKeyboardCaseTest : public CloseKeyboardTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseKeyboardCaseTest, ClosesAsTheIdAndTheDialogSay)
{
    screens.open = true;
    // Script 7 is passed for each id, so the 65535 expected for ids other than 0x04AB shows that
    // they drop the argument instead of running it.
    EXPECT_EQ(Close(GetParam().id, GetParam().screenId, 7), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, CloseKeyboardCaseTest,
    testing::Values(
        // A value keyboard: the accepting ids commit, the cancelling ones discard; 0x04AB runs its script.
        CloseCase{0x0483, 65001, {"CloseKeyboard(1,0x0483,65535)"}},
        CloseCase{0x048F, 65001, {"CloseKeyboard(1,0x048F,65535)"}},
        CloseCase{0x04AB, 65001, {"CloseKeyboard(1,0x04AB,7)"}},
        CloseCase{0x041B, 65001, {"CloseKeyboard(0,0x041B,65535)"}},
        CloseCase{0x0484, 65001, {"CloseKeyboard(0,0x0484,65535)"}},
        // User-management dialogs apply their result and close without committing an entry.
        CloseCase{0x0483, 65104, {"LoginWithEnteredValues", "CloseKeyboard(0,0x0483,65535)", "ClearSelection(0)"}},
        CloseCase{0x0483, 65107,
                  {"SubmitEnteredValues", "ApplyChangePasswordDialogForced", "CloseKeyboard(0,0x0483,65535)",
                   "ClearSelection(0)"}},
        CloseCase{0x0483, 65114, {"ApplyChangePasswordDialog(0)", "CloseKeyboard(0,0x0483,65535)", "ClearSelection(0)"}},
        CloseCase{0x048F, 65110, {"ApplyNewUserDialog", "CloseKeyboard(0,0x048F,65535)", "ClearSelection(0)"}},
        CloseCase{0x0483, 65111, {"DeleteSelectedUser", "CloseKeyboard(0,0x0483,65535)", "ClearSelection(0)"}},
        CloseCase{0x0483, 65113, {"UnlockSelectedUser", "CloseKeyboard(0,0x0483,65535)", "ClearSelection(0)"}},
        CloseCase{0x04AB, 65125, {"ApplyChangeGroupDialog", "CloseKeyboard(0,0x04AB,7)", "ClearSelection(0)"}},
        CloseCase{0x0484, 65110, {"CloseKeyboard(0,0x0484,65535)", "ClearSelection(0)"}}));

// A refused result must stop the sequence at the refusing step: no CloseKeyboard and no
// ClearSelection follow. For 65107 the refusal comes at SubmitEnteredValues, so the forced
// password change does not start either. The keyboard is opened once, as none of the three presses
// closes it.
TEST_F(CloseKeyboardTest, RefusedDialogResultKeepsTheDialogOpen)
{
    screens.open = true;
    users.refuse = true;
    EXPECT_EQ(Close(0x0483, 65104), std::vector<std::string>{"LoginWithEnteredValues"});
    EXPECT_EQ(Close(0x0483, 65108), std::vector<std::string>{"ApplyChangePasswordDialog(0)"});
    EXPECT_EQ(Close(0x04AB, 65107, 7), std::vector<std::string>{"SubmitEnteredValues"});
    EXPECT_TRUE(screens.open);
}

// The login itself succeeds, so its dialog closes, but script 7 must wait for the new password. It
// travels with PostPasswordChangeDialog(7), and the close is therefore made under 0x0483 with
// 65535 although 0x04AB was pressed; otherwise the script would run before the password was
// changed.
TEST_F(CloseKeyboardTest, LoginThatMustChangeThePasswordOpensThatDialogInsteadOfTheScript)
{
    screens.open = true;
    users.passwordChangeDue = true;
    EXPECT_EQ(Close(0x04AB, 65112, 7),
              (std::vector<std::string>{"LoginWithEnteredValues", "PostPasswordChangeDialog(7)",
                                        "CloseKeyboard(0,0x0483,65535)", "ClearSelection(1)"}));
}

// The logout has to come before the close when a change is still due, or the user would stay
// logged in with the old password. With nothing due, the same dialog is simply cancelled.
TEST_F(CloseKeyboardTest, CancellingADuePasswordChangeLogsTheUserOut)
{
    screens.open = true;
    users.passwordChangeDue = true;
    EXPECT_EQ(Close(0x041B, 65127),
              (std::vector<std::string>{"LogoutCurrentUser", "CloseKeyboard(0,0x041B,65535)", "ClearSelection(0)"}));
    // The first close shut the fake keyboard, so it is opened again for the second case.
    screens.open = true;
    users.passwordChangeDue = false;
    EXPECT_EQ(Close(0x0484, 65127), (std::vector<std::string>{"CloseKeyboard(0,0x0484,65535)", "ClearSelection(0)"}));
}

// The password results end later (their hash runs off the GUI thread): the dialog closes only
// then, and only while it is still the one open; a second close meanwhile starts nothing.
TEST_F(CloseKeyboardTest, APasswordResultClosesItsDialogWhenItEnds)
{
    screens.open = true;
    // With deferred set, the fake users keep the result open until EndPending() delivers it: true
    // for accepted, false for refused.
    users.deferred = true;
    EXPECT_EQ(Close(0x0483, 65104), std::vector<std::string>{"LoginWithEnteredValues"});
    EXPECT_TRUE(screens.open);
    // The second press still reaches the users but is turned down as busy. It must not replace the
    // waiting result, which is why EndPending(true) below gives exactly one close.
    users.busy = true;
    EXPECT_EQ(Close(0x0483, 65104), std::vector<std::string>{"LoginWithEnteredValues busy"});
    users.busy = false;
    journal.clear();
    users.EndPending(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"CloseKeyboard(0,0x0483,65535)", "ClearSelection(0)"}));

    // Refused: the dialog stays with its entries.
    screens.open = true;
    Close(0x0483, 65108);
    journal.clear();
    users.EndPending(false);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(screens.open);

    // The dialog went while the hash ran: the login still holds, nothing else is closed, and the
    // password change it needs still opens.
    users.passwordChangeDue = true;
    Close(0x04AB, 65104, 7);
    screens.open = false;
    journal.clear();
    users.EndPending(true);
    EXPECT_EQ(journal, std::vector<std::string>{"PostPasswordChangeDialog(7)"});
}

// Two results follow each other here. The first EndPending(true) confirms the user's own password
// and starts the forced change; the dialog stays open until the second one ends that change.
TEST_F(CloseKeyboardTest, TheOwnPasswordIsProvedBeforeTheForcedChangeStarts)
{
    screens.open = true;
    users.deferred = true;
    EXPECT_EQ(Close(0x0483, 65107), std::vector<std::string>{"SubmitEnteredValues"});
    journal.clear();
    users.EndPending(true);
    EXPECT_EQ(journal, std::vector<std::string>{"ApplyChangePasswordDialogForced"});
    journal.clear();
    users.EndPending(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"CloseKeyboard(0,0x0483,65535)", "ClearSelection(0)"}));
}

TEST_F(CloseKeyboardTest, APlcWaitsForThePasswordResult)
{
    screens.open = true;
    screens.target.screenId = 65110;
    users.deferred = true;
    bool answered = false;
    // The last argument is the acknowledgement to the PLC. It has to travel with the pending
    // dialog result, because running the posted command alone does not yet mean that the user was
    // created.
    registry->ExecuteFromPlc(0x0483, SF::Argument::FromValue(9, 0), SF::Argument::FromValue(9, 0), 0,
                             [&answered] { answered = true; });
    RunPostedCommands();
    EXPECT_FALSE(answered) << "answered before the new user was made";
    users.EndPending(true);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(screens.open);
}

// No test step opens a keyboard, so there is nothing to commit or discard. The script of 0x04AB
// still runs, whereas 0x0483 ignores the same argument 7.
TEST_F(CloseKeyboardTest, WithoutAKeyboardOnlyTheScriptOf04ABRuns)
{
    EXPECT_EQ(Close(0x04AB, 65001, 7), std::vector<std::string>{"RunEventScript(7,0)"});
    EXPECT_TRUE(Close(0x0483, 65001, 7).empty());
}

// Runs the command directly, without registry or frame step. The refusing users turn the login of
// dialog 65104 down, which must leave the dialog open just as a wrong entry would.
TEST(CloseKeyboardRefusingUsersTest, DialogsAreRefusedWithoutAUserManagement)
{
    SfTest::Journal journal;
    SfTest::FakeScreens screens(journal);
    screens.open = true;
    screens.target.screenId = 65104;
    SF::UserDialogsRefusing users;
    SF::ScriptRunnerNull scripts;
    SF::CloseKeyboardCommand command({&screens, &users, &scripts}, 0x0483, 0);
    command.Do();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(screens.open);
}

} // namespace
