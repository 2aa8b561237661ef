// The pop-up stack of the screen manager: dialogs read from their files and keyboards read by the
// keyboard reader, stacked and shown over the current screen, closed in their fixed order with
// their scripts and the requester told; pop-ups asked for during a transition wait for its end;
// a file that cannot be read leaves the stack as it was.

#include "objects/popups/SubscribedComposite35.h"
#include "platform/logger/LogCapture.h"
#include "screens/PopupDialog.h"
#include "tests/screens/PopupTestSupport.h"
#include "utility/Logging.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

// Drives the screen manager through a fixture that has already shown a start screen and made a
// requester on it. Tests open and close pop-ups through the fixture's helpers and the manager,
// then compare up to three records: the ids read back from the stack, the journal in which
// requesters and keyboards note what they were told, and the list of scripts the project ran.
// Opening a pop-up writes to these records too, so tests that check a later step clear the journal
// or the script list just before it.
constexpr std::uint16_t kDialog = 100;
constexpr std::uint16_t kOtherDialog = 101;
constexpr std::uint16_t kScriptedDialog = 102;
// The dialog's open script is this number plus one, so opening the scripted dialog runs 6 and
// closing it runs 5.
constexpr std::uint16_t kCloseScript = 5;
constexpr std::uint16_t kKeyboard = 65100;

// The project, the journal, the keyboard reader and the message recorder come from the base
// classes, so they exist before the constructor body uses them.
class PopupsTest : public testing::Test, public PopupJournal, public ScreensFixture {
protected:
    PopupsTest() : ScreensFixture(1)
    {
        project.AddScreen(1);
        project.AddScreen(2);
        AddDialogScreen(project, kDialog);
        AddDialogScreen(project, kOtherDialog);
        AddDialogScreen(project, kScriptedDialog, kCloseScript);
        // Without a reader every keyboard request ends in "open failed", as the test of unreadable
        // files shows by taking it away again.
        Manager().SetKeyboardReader(&keyboards);
        Manager().ShowStartScreen();
        // Has to follow ShowStartScreen, because the requester is created on the current screen.
        requester = new JournalRequester(Manager().GetCurrentScreen(), journal, "button");
    }

    void OpenDialog(std::uint16_t id, bool replace = false)
    {
        Manager().OpenPopup(requester, id, 0, false, false, replace, 0, 0, 0);
    }
    void OpenKeyboard(std::uint16_t id = kKeyboard)
    {
        KeyboardRequest request;
        request.screenId = id;
        // The same object asks for the keyboard and receives its value, so journal lines of both
        // roles would carry the name "button".
        request.requester = &requester->Common();
        request.target = &requester->Common();
        Manager().OpenKeyboardWithOptions(request);
    }
    // The ids of the pop-ups, bottom first.
    std::vector<std::uint16_t> Stack()
    {
        std::vector<std::uint16_t> ids;
        for (std::size_t i = 0; i < Manager().GetPopupCount(); ++i) {
            ids.push_back(dynamic_cast<SubscribedControl*>(Manager().GetPopupAt(i))->GetId());
        }
        return ids;
    }
    // The index of a kit child of the manager (drawing order), -1 when it is none.
    int Layer(const CGUIObject* object)
    {
        // Children are drawn in list order, so a higher index means further in front. The pointer
        // is only compared, not followed, which lets a test ask about a control that may have been
        // deleted.
        const auto& children = Manager().GetChildren();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == object) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Belongs to the screen it was created on; a test that goes on opening pop-ups after a screen
    // change can point it at a new requester there.
    JournalRequester* requester = nullptr;
};

} // namespace

TEST_F(PopupsTest, KeyboardOpensOverADialogAndBothAreOnTheStack)
{
    OpenDialog(kDialog);
    ASSERT_EQ(Stack(), std::vector<std::uint16_t>{kDialog});
    auto* dialog = dynamic_cast<PopupDialog*>(Manager().GetTopDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisibleInTree());
    EXPECT_EQ(dialog->GetRequester(), requester);
    // The anchor rectangle is compared with the requester's absolute position, not the one
    // relative to its parent.
    EXPECT_EQ(dialog->GetAnchorRect().GetX1(), requester->GetAbsRect().GetX1()) << "anchored at its requester";
    EXPECT_EQ(dialog->GetName(), "Dialog 100");

    OpenKeyboard();
    EXPECT_EQ(Stack(), (std::vector<std::uint16_t>{kDialog, kKeyboard}));
    ASSERT_NE(keyboards.last, nullptr);
    EXPECT_EQ(Manager().GetTopKeyboard(), keyboards.last);
    // GetTopDialog looks past the keyboard lying above, whereas GetTopPopup further down returns
    // the keyboard itself.
    EXPECT_EQ(Manager().GetTopDialog(), dialog) << "a keyboard sits on its dialog";
    EXPECT_TRUE(keyboards.last->IsVisibleInTree());
    EXPECT_GT(Layer(keyboards.last), Layer(dialog)) << "drawn above the dialog";
    ASSERT_NE(Manager().GetPopups().Blocker(), nullptr);
    EXPECT_TRUE(Manager().GetPopups().Blocker()->IsVisibleInTree()) << "a modal keyboard shades what is below";
    // The blocker lies between: above what it shades but under the keyboard, which must stay
    // usable.
    EXPECT_GT(Layer(keyboards.last), Layer(Manager().GetPopups().Blocker()));
    EXPECT_EQ(keyboards.files.back(), project.GetSystemScreenFilePath(kKeyboard));
    EXPECT_EQ(keyboards.openings.back().target, &requester->Common());

    EXPECT_TRUE(Manager().IsAnyPopupOpen());
    EXPECT_EQ(Manager().GetTopPopup(), keyboards.last);
    // Two pop-ups occupy the indexes 0 and 1; the first index past the end gives null.
    EXPECT_EQ(Manager().GetPopupAt(2), nullptr);
    // The requester hears of the keyboard before it is open, and the keyboard's own note follows
    // once it is. For the dialog there is a single note.
    EXPECT_EQ(journal, (Journal{"button: dialog opened", "button: keyboard opening 65100", "keyboard 65100: after open"}));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(PopupsTest, CloseAllClosesTheDialogOverAKeyboardFirstThenDropsTheKeyboardsValue)
{
    // The keyboard goes first so that the dialog ends up above it, the reverse of the previous
    // test.
    OpenKeyboard();
    OpenDialog(kScriptedDialog);
    ASSERT_EQ(Stack(), (std::vector<std::uint16_t>{kKeyboard, kScriptedDialog}));
    journal.clear();
    project.scripts.clear();
    const std::size_t children = Manager().GetChildren().size();

    Manager().CloseAllPopups();
    EXPECT_TRUE(Stack().empty());
    // The upper pop-up goes first: here the dialog, in the screen change test below the keyboard,
    // which lies on top there.
    EXPECT_EQ(journal, (Journal{"button: dialog closed", "keyboard 65100: discard"}));
    EXPECT_EQ(project.scripts, std::vector<std::uint16_t>{kCloseScript});
    // Only one child fewer although two pop-ups closed: the keyboard remains a child of the
    // manager, hidden, so that it can be shown again.
    EXPECT_EQ(Manager().GetChildren().size(), children - 1) << "the dialog was deleted";
    EXPECT_EQ(Manager().GetLoads().FindCachedPopup(kKeyboard, 3), keyboards.last) << "the cache keeps the keyboard";
    EXPECT_TRUE(keyboards.last->Invisible);
    // The blocker object outlives the last pop-up and is merely hidden, hence no null check.
    EXPECT_FALSE(Manager().GetPopups().Blocker()->IsVisibleInTree());
}

TEST_F(PopupsTest, KeyboardComesFromTheTableOrOpensWithTheProjectsDefaults)
{
    KeyboardChoice tableEntry;
    tableEntry.screenId = 65103;
    tableEntry.options = {7, 1, 0, 1, 1, 0};
    project.keyboardTable[3] = tableEntry;
    project.keyboardDefaults = {4, 0, 1, 0, 1, 1};
    // With the table, n is the key of an entry and 3 leads to screen 65103; without it, n is the
    // screen id itself. The two sources differ in placement, 7 against 4, and give opposite values
    // for option0, option2 and option4, so an opening built from the wrong source fails its row.
    const struct {
        bool useTable;
        std::uint32_t n;
        std::uint16_t screen;
        std::uint8_t placement;
        bool option0, option2, option4, option5;
    } cases[] = {{true, 3, 65103, 7, false, true, true, false}, {false, 65104, 65104, 4, true, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Manager().OpenKeyboardForObject(c.useTable, c.n, &requester->Common(), &requester->Common(), nullptr, 9);
        ASSERT_EQ(Stack(), std::vector<std::uint16_t>{c.screen});
        const KeyboardOpening& opening = keyboards.openings.back();
        EXPECT_EQ(opening.screenWord, c.screen);
        EXPECT_EQ(opening.placement, c.placement);
        EXPECT_EQ(opening.option0, c.option0);
        EXPECT_EQ(opening.option2, c.option2);
        EXPECT_EQ(opening.option4, c.option4);
        EXPECT_EQ(opening.option5, c.option5);
        // The last argument reaches the reader unchanged from either source.
        EXPECT_EQ(opening.extra, 9);
        Manager().CloseAllPopups();
    }
    // Two openings by now, each of which read one file, so the same number also serves for the
    // comparison with the list of files below.
    const std::size_t read = keyboards.openings.size();
    // Only key 3 was entered, so key 4 finds nothing and the request ends before the reader is
    // called.
    Manager().OpenKeyboardForObject(true, 4, &requester->Common(), &requester->Common(), nullptr, 0);
    EXPECT_EQ(keyboards.openings.size(), read) << "no such keyboard in the table";
    EXPECT_TRUE(Stack().empty());

    // Another layout goes into the keyboard on top.
    Manager().SwitchKeyboardLayout(65105);
    EXPECT_EQ(keyboards.files.size(), read) << "no keyboard open";
    OpenKeyboard();
    Manager().SwitchKeyboardLayout(65105);
    // The new layout is looked up like a keyboard of its own, by the path of the system screen
    // with that id.
    EXPECT_EQ(keyboards.files.back(), project.GetSystemScreenFilePath(65105));
}

TEST_F(PopupsTest, ClosingIdDecidesWhetherTheKeyboardTakesOverItsValue)
{
    const struct {
        std::uint16_t closingId;
        // Three ids make the keyboard commit and two make it discard. With 1100 it is told
        // neither, yet it still closes, which is why the empty stack is checked for every row.
        const char* expected;
    } cases[] = {{1195, "commit"}, {1155, "commit"}, {1167, "commit"}, {1156, "discard"},
                 {1051, "discard"}, {1100, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closingId);
        OpenKeyboard();
        journal.clear();
        Manager().CloseKeyboard(false, c.closingId, 0xFFFF);
        EXPECT_TRUE(Stack().empty());
        EXPECT_EQ(journal, c.expected ? Journal{std::string("keyboard 65100: ") + c.expected} : Journal{});
    }
}

TEST_F(PopupsTest, KeyboardThatRefusesOrClosesWhenAPopupOpens)
{
    keyboards.closesWhenPopupOpens = true;
    OpenKeyboard();
    journal.clear();
    OpenDialog(kDialog);
    EXPECT_EQ(Stack(), std::vector<std::uint16_t>{kDialog}) << "dropped for the dialog";
    // The dialog is opened and its requester told before the keyboard gives way, so for a moment
    // both exist.
    EXPECT_EQ(journal, (Journal{"button: dialog opened", "keyboard 65100: discard"}));

    keyboards.closesWhenPopupOpens = false;
    OpenKeyboard();
    // The refusal stops the whole closing: the dialog beneath stays open as well, although nothing
    // in it objects.
    keyboards.last->canClose = false;
    Manager().CloseAllPopups();
    EXPECT_EQ(Stack(), (std::vector<std::uint16_t>{kDialog, kKeyboard})) << "an entry not accepted keeps it open";
}

TEST_F(PopupsTest, PopupAskedForDuringATransitionIsShownAtItsEnd)
{
    project.transitions = true;
    project.transitionMs = 400;
    ASSERT_EQ(Manager().ChangeScreen(2, 2, false, false), 1);
    // The first requester was created on the start screen, which this change leaves, so the
    // pop-ups get one made after the change.
    requester = new JournalRequester(Manager().GetCurrentScreen(), journal, "button");
    OpenDialog(kDialog);
    OpenKeyboard();
    // The pop-ups are read and stacked at once; only showing them waits. Code that asks the stack
    // during a transition therefore already finds them.
    ASSERT_EQ(Stack(), (std::vector<std::uint16_t>{kDialog, kKeyboard}));
    EXPECT_FALSE(Manager().GetTopDialog()->IsVisibleInTree());
    EXPECT_FALSE(keyboards.last->IsVisibleInTree());

    // One step over the full 400 ms set above brings the transition to its end.
    Step(400);
    EXPECT_FALSE(Manager().IsChangePending());
    EXPECT_TRUE(Manager().GetTopDialog()->IsVisibleInTree());
    EXPECT_TRUE(keyboards.last->IsVisibleInTree());
    // Last in the list means in front of everything, including the screens that took part in the
    // transition.
    EXPECT_EQ(Layer(keyboards.last), static_cast<int>(Manager().GetChildren().size()) - 1);
}

TEST_F(PopupsTest, PopupClosedBeforeTheTransitionEndsIsNotShownAtItsEnd)
{
    project.transitions = true;
    ASSERT_EQ(Manager().ChangeScreen(2, 2, false, false), 1);
    OpenDialog(kDialog);
    // The dialog is stacked but not yet shown, so closing it must also withdraw the showing that
    // waits for the end of the transition.
    Manager().CloseTopDialog();
    Step(project.transitionMs);
    EXPECT_FALSE(Manager().IsChangePending());
    EXPECT_TRUE(Stack().empty());
    // Nothing but the new screen may be visible; the old one has gone with the transition.
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{2});
}

TEST_F(PopupsTest, ReplaceFlagOnTheSameScreenDoesNothingOnAnotherReplacesTheDialog)
{
    OpenDialog(kDialog);
    SubscribedControl* first = Manager().GetTopDialog();
    journal.clear();
    OpenDialog(kDialog, true);
    // Same object, not merely the same id: the dialog was neither closed nor read again, and the
    // empty journal confirms that its requester heard nothing.
    EXPECT_EQ(Manager().GetTopDialog(), first);
    EXPECT_EQ(Stack(), std::vector<std::uint16_t>{kDialog});
    EXPECT_TRUE(journal.empty());

    // Another dialog for nobody in particular replaces it for the first one's requester.
    Manager().OpenPopup(nullptr, kOtherDialog, 0, false, false, true, 0, 0, 0);
    EXPECT_EQ(Stack(), std::vector<std::uint16_t>{kOtherDialog});
    EXPECT_EQ(dynamic_cast<PopupDialog*>(Manager().GetTopDialog())->GetRequester(), requester);
    // The old dialog's closing is reported before the new one's opening, both to the requester
    // that was carried over.
    EXPECT_EQ(journal, (Journal{"button: dialog closed", "button: dialog opened"}));
}

TEST_F(PopupsTest, DialogClosingItselfFromItsCloseScriptIsClosedOnce)
{
    OpenDialog(kScriptedDialog);
    EXPECT_EQ(project.scripts, std::vector<std::uint16_t>{kCloseScript + 1}) << "its open script ran";
    project.scripts.clear();
    journal.clear();
    project.onScript = [this](std::uint16_t script) {
        // The open script comes through this callback as well, so the number has to be checked.
        // When the dialog is opened again below, script 6 runs past this lambda without closing
        // anything.
        if (script == kCloseScript) {
            Manager().CloseTopDialog();
        }
    };
    // The close script runs inside this call, and its callback asks for the same close again. A
    // dialog that was not yet marked as closing would run script 5 and tell its requester a second
    // time, or recurse without end.
    Manager().CloseTopDialog();
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(project.scripts, std::vector<std::uint16_t>{kCloseScript});
    EXPECT_EQ(journal, Journal{"button: dialog closed"});

    // Closing every pop-up from that script ends too.
    OpenDialog(kScriptedDialog);
    project.onScript = [this](std::uint16_t script) {
        if (script == kCloseScript) {
            Manager().CloseAllPopups();
        }
    };
    Manager().CloseAllPopups();
    EXPECT_TRUE(Stack().empty());
}

TEST_F(PopupsTest, KeyboardClosedAgainFromItsScriptsIsClosedOnce)
{
    OpenKeyboard();
    keyboards.last->SetCloseScript(7);
    journal.clear();
    // Runs for both scripts of the outer close, and asks each time for a commit, since 1195 is one
    // of the committing ids. A nested close that took effect would show up in the journal as
    // "commit".
    project.onScript = [this](std::uint16_t) { Manager().CloseKeyboard(false, 1195, 0xFFFF); };
    Manager().CloseKeyboard(false, 1156, 8);
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(journal, Journal{"keyboard 65100: discard"}) << "once, as the first close asked";
    // The script passed to the close call, 8, runs before the keyboard's own close script, 7.
    EXPECT_EQ(project.scripts, (std::vector<std::uint16_t>{8, 7}));
}

TEST_F(PopupsTest, UnreadablePopupFileIsReportedAndLeavesTheStack)
{
    // The id gets a name in the project but no file, so the lookup succeeds and only the reading
    // fails.
    project.AddNameOnly(110);
    OpenDialog(kDialog);
    SubscribedControl* open = Manager().GetTopDialog();
    const std::size_t children = Manager().GetChildren().size();
    journal.clear();

    // With the replace flag the old dialog must survive too, so the new one has to be read before
    // the old one is closed.
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        const std::size_t before = messages.Messages().size();
        OpenDialog(110, replace);
        const auto posted = messages.Messages();
        ASSERT_EQ(posted.size(), before + 1);
        EXPECT_EQ(posted.back().id, 2u);
        EXPECT_EQ(posted.back().text, "Can't find or read from file '" + project.GetScreenFilePath(110) + "' !");
        EXPECT_EQ(Stack(), std::vector<std::uint16_t>{kDialog});
        EXPECT_EQ(Manager().GetTopDialog(), open) << "the dialog stays open";
        // An unchanged count shows that no partly built dialog is left among the manager's
        // children.
        EXPECT_EQ(Manager().GetChildren().size(), children);
    }
    EXPECT_TRUE(journal.empty()) << "a dialog's requester is not told";

    keyboards.unreadable.insert(kKeyboard);
    OpenKeyboard();
    // Two ways to fail with the same outcome: first a file the reader cannot read, then no reader
    // at all.
    Manager().SetKeyboardReader(nullptr);
    OpenKeyboard(65101);
    EXPECT_EQ(Stack(), std::vector<std::uint16_t>{kDialog});
    // Unlike a dialog's requester, the one of a keyboard has already been told of the opening, so
    // it must also hear that the opening failed.
    EXPECT_EQ(journal, (Journal{"button: keyboard opening 65100", "button: open failed",
                                "button: keyboard opening 65101", "button: open failed"}));
}

TEST_F(PopupsTest, ScreenChangeClosesThePopups)
{
    OpenDialog(kDialog);
    OpenKeyboard();
    journal.clear();
    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(journal, (Journal{"keyboard 65100: discard", "button: dialog closed"}));
}

TEST_F(PopupsTest, PopUpLineIsWrittenOnlyWhenTheStateChanges)
{
    lq::Logger::LogCapture capture;
    LogSetup log("x.log", "Test", "PopUp");
    capture.Clear();
    const auto popUpLines = [&capture] {
        std::vector<std::string> lines;
        for (const std::string& line : capture.Lines()) {
            if (const auto at = line.find("[PopUp]: "); at != std::string::npos) {
                // Nine is the length of the "[PopUp]: " mark, so only the text behind it is kept,
                // with its line break.
                lines.push_back(line.substr(at + 9));
            }
        }
        return lines;
    };
    Step();
    EXPECT_TRUE(popUpLines().empty()) << "nothing open from the start is no change";
    OpenDialog(kDialog);
    OpenKeyboard();
    // The state is compared in the step, not when a pop-up opens: both openings end up in one
    // line, and the second step adds none because nothing changed.
    Step();
    Step();
    Manager().CloseAllPopups();
    Step();
    EXPECT_EQ(popUpLines(), (std::vector<std::string>{"HS OFF | MS OFF | MD ON Dialog 100(100) | KB ON (65100) | \n",
                                                      "HS OFF | MS OFF | PU OFF | \n"}));
    lq::Logger::Filter::ClearForTest();
}

TEST_F(PopupsTest, APopupTheScreenCacheLetsGoIsDeletedOnlyOnceItIsClosed)
{
    OpenKeyboard();
    SubscribedControl* open = Manager().GetTopKeyboard();
    ASSERT_NE(open, nullptr);
    // A keyboard that was never opened stands in the cache beside the open one. It is made
    // invisible, as closing leaves a keyboard.
    auto* closed = new SubscribedControl(&Manager(), nullptr, CGUIRect(0, 0, kPx, kPx), 65101, SubscribedControl::kKeyboard);
    closed->SetInvisible(true);
    Manager().GetLoads().AddPopup(kKeyboard, 3, open);
    Manager().GetLoads().AddPopup(65101, 3, closed);

    Manager().GetLoads().ClearCache();
    Manager().GetLoads().ReleaseDiscarded();
    EXPECT_EQ(Manager().GetTopKeyboard(), open) << "the open keyboard stays";
    EXPECT_EQ(Layer(closed), -1) << "the closed one went";
    // The cache has forgotten the keyboard although it is still on the stack, so from here on
    // closing is what ends its use.
    EXPECT_EQ(Manager().GetLoads().FindCachedPopup(kKeyboard, 3), nullptr);

    Manager().CloseKeyboard(false, 1156, 0xFFFF);
    EXPECT_TRUE(Stack().empty());
}
