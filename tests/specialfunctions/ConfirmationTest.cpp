// Asking the operator before acting: a function that asks is registered ahead of the runtime's
// own, the answer keys run it again.

#include "RegistryFixture.h"

#include "specialfunctions/ConfirmationAnswers.h"

namespace {

constexpr std::uint16_t AskingId = 0x0801;
constexpr std::uint16_t DialogKeyboard = 4;

// Follows one function through both of its runs. Ask() makes it request a confirmation, which
// stores the call and opens the dialog; Answer() then runs the stored call again, and this time
// the request lets it act or stops it for good. What was really done ends up in acted.
class ConfirmationTest : public SfTest::RegistryFixture {
protected:
    ConfirmationTest()
    {
        // Saves recipe entry n (argument 1) after a confirmation on keyboard 4, unless the
        // caller's argument 2 says no confirmation is needed.
        early.emplace_back(AskingId, [this](const SF::Call& call) {
            // Argument 2 equal to 1 turns the confirmation off; a missing or different value asks
            // on keyboard 4.
            const std::uint16_t keyboard = call.second.Value() == 1 ? SF::NoConfirmation : DialogKeyboard;
            // True means that the function must not act in this run. The id, caller and both
            // arguments are handed over because the later rerun has to repeat exactly this call.
            if (SF::RequestConfirmation(confirmation, keyboard, call.id, call.caller, call.first, call.second)) {
                return 1;
            }
            acted.push_back(call.first.Value());
            return 1;
        });
        Build();
        // Points into the registry, so it can be filled in only after Build() and has to be
        // renewed after another Build().
        confirmation = {{&screens, &users, &scripts}, &registry->GetPendingConfirmation()};
    }

    void Ask(std::uint32_t entry) { Run(AskingId, SF::Argument::FromValue(9, entry)); }
    // Presses answer key `key` (its functor's own answer), then lets the frame step run.
    int Answer(std::uint16_t key, std::uint32_t script = 0)
    {
        // Keys not named here count as Cancel, for example 0x048D.
        const SF::AnswerKey::Answer answer = key == 0x04AF || key == 0x04C0   ? SF::AnswerKey::Answer::Yes
                                             : key == 0x048E || key == 0x04C1 ? SF::AnswerKey::Answer::Ok
                                                                              : SF::AnswerKey::Answer::Cancel;
        const SF::Argument first = SF::Argument::FromValue(9, script);
        const SF::Argument second;
        SF::Completion none;
        // The functor is called directly because the registry does not pass its answer on, and the
        // answer is what differs between Yes and Ok.
        const int result = SF::AnswerKey(registry.get(), &scripts, answer)(
            SF::Call{key, first, second, nullptr, -1, SF::ModeOperator, &none});
        RunPostedCommands();
        return result;
    }

    SF::ConfirmationHandle confirmation;
    std::vector<std::uint32_t> acted;
};

TEST_F(ConfirmationTest, AskingOpensTheDialogAndActsOnlyAfterYes)
{
    Ask(12);
    EXPECT_TRUE(acted.empty());
    EXPECT_EQ(journal, std::vector<std::string>{"PostOpenKeyboard(4)"});
    EXPECT_EQ(registry->GetPendingConfirmation().id, AskingId);

    screens.open = true; // the dialog is up
    journal.clear();
    EXPECT_EQ(Answer(0x04AF), 0); // Yes answers 0
    EXPECT_EQ(acted, std::vector<std::uint32_t>{12});
    // The dialog closes without accepting, under the asking id.
    EXPECT_EQ(journal, std::vector<std::string>{"CloseKeyboard(0,0x0801,65535)"});
    // The state must go back to NoAnswer, or the next request would take the old Yes for its own
    // and act without asking.
    EXPECT_EQ(registry->GetPendingConfirmation().state, SF::PendingConfirmation::NoAnswer);
}

// Presses the keys through the registry instead of calling the functor. The expected journal also
// fixes the order: the key's script is started before the dialog closes.
TEST_F(ConfirmationTest, RegisteredAnswerKeysRerunThePendingFunction)
{
    Ask(12);
    screens.open = true;
    Run(0x04C0, SF::Argument::FromValue(9, 9)); // Yes, then script 9
    RunPostedCommands();
    EXPECT_EQ(acted, std::vector<std::uint32_t>{12});
    Ask(13);
    screens.open = true;
    Run(0x04C2); // Cancel, then script 0
    RunPostedCommands();
    EXPECT_EQ(acted, std::vector<std::uint32_t>{12});
    EXPECT_EQ(journal, (std::vector<std::string>{"PostOpenKeyboard(4)", "RunEventScript(9,0)",
                                                 "CloseKeyboard(0,0x0801,65535)", "PostOpenKeyboard(4)",
                                                 "RunEventScript(0,0)", "CloseKeyboard(0,0x0801,65535)"}));
}

TEST_F(ConfirmationTest, OkAnswersWhatTheRerunAnsweredAndScriptVariantsRunTheirScript)
{
    Ask(3);
    screens.open = true;
    journal.clear();
    // Ok passes on the 1 that the rerun function returned, where Yes answered 0 for the same kind
    // of run.
    EXPECT_EQ(Answer(0x04C1, 9), 1);
    EXPECT_EQ(acted, std::vector<std::uint32_t>{3});
    EXPECT_EQ(journal, (std::vector<std::string>{"RunEventScript(9,0)", "CloseKeyboard(0,0x0801,65535)"}));
}

TEST_F(ConfirmationTest, CancelClosesTheDialogAndDoesNothing)
{
    Ask(12);
    screens.open = true;
    journal.clear();
    EXPECT_EQ(Answer(0x048D), 1);
    EXPECT_TRUE(acted.empty());
    EXPECT_EQ(journal, std::vector<std::string>{"CloseKeyboard(0,0x0801,65535)"});
    // The next request asks again.
    Ask(13);
    EXPECT_TRUE(acted.empty());
    EXPECT_EQ(journal.back(), "PostOpenKeyboard(4)");
}

// There is one pending call and no queue. The dialog is opened for both requests, but the answer
// reaches entry 13 alone and entry 12 is lost.
TEST_F(ConfirmationTest, SecondRequestReplacesThePendingOne)
{
    Ask(12);
    Ask(13);
    EXPECT_EQ(journal, (std::vector<std::string>{"PostOpenKeyboard(4)", "PostOpenKeyboard(4)"}));
    screens.open = true;
    Answer(0x048E);
    EXPECT_EQ(acted, std::vector<std::uint32_t>{13});
}

TEST_F(ConfirmationTest, FunctionWithoutConfirmationActsAtOnce)
{
    // Argument 2 is left out, so entry 5 asks and is not saved. Entry 6 below carries the 1 and
    // acts at once, although the request for 5 is still unanswered.
    Run(AskingId, SF::Argument::FromValue(9, 5), SF::ModeOperator);
    registry->Execute(AskingId, SF::Argument::FromValue(9, 6), SF::Argument::FromValue(9, 1), nullptr,
                      SF::ModeOperator, -1);
    EXPECT_EQ(acted, std::vector<std::uint32_t>{6});
}

TEST_F(ConfirmationTest, AnswerBeforeAnyRequestReportsTheMissingFunctionAndTheNextRequestStillAsks)
{
    // With no request made so far, the pending id is still 0xffff. The rerun looks for that
    // function, finds none, and the answer is 0 with a message.
    EXPECT_EQ(Answer(0x048E), 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "The function < 0xffff > is not supported !");
    EXPECT_EQ(Answer(0x04C1, 9), 0); // no script either
    EXPECT_EQ(Answer(0x04AF), 0);

    // Without a request of its own the next function must not take that answer for its own.
    Ask(12);
    EXPECT_TRUE(acted.empty());
    EXPECT_EQ(journal, std::vector<std::string>{"PostOpenKeyboard(4)"});
}

// Finishing a request resets its state but keeps the stored call, so a second Yes runs entry 12
// once more.
TEST_F(ConfirmationTest, AnswerAgainAfterAFinishedRequestRerunsTheStoredCall)
{
    Ask(12);
    Answer(0x04AF);
    Answer(0x04AF);
    EXPECT_EQ(acted, (std::vector<std::uint32_t>{12, 12}));
}

TEST_F(ConfirmationTest, RerunIsCheckedAgainstTheOperatorsPermission)
{
    SF::PermissionMap scriptOnly;
    // The asking function is granted to scripts alone, while the Ok key is granted to the
    // operator. A script may therefore start the request, but the answer reruns it in the
    // operator's name and is refused.
    SF::SpecialFunctions::AddPermission(scriptOnly, AskingId, SF::ModeScript);
    SF::SpecialFunctions::AddPermission(scriptOnly, 0x048E, SF::ModeOperator);
    Build(scriptOnly);
    // The handle still refers to the registry of the first Build(), so it is taken anew.
    confirmation = {{&screens, &users, &scripts}, &registry->GetPendingConfirmation()};
    Run(AskingId, SF::Argument::FromValue(9, 12), SF::ModeScript, 0);
    EXPECT_EQ(Answer(0x048E), 0);
    EXPECT_TRUE(acted.empty());
}

} // namespace
