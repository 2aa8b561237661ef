// The screen manager reads keyboards with the keyboard screens' own reader: a keyboard opened
// from its file is a keyboard screen on top of the pop-up stack, its keys read in the compact
// form, and the GUI commands reach it.

#include "communication/CommunicationDirectory.h"
#include "controls/keyboards/KeyboardScreenBase.h"
#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ClickableObjectBase.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tests/screens/PopupTestSupport.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace ScreensTest;

namespace {

// Opens keyboards through the real screen manager, from a keyboard file that the fixture builds
// before it shows the start screen. A test opens the keyboard, types with EnterCharacter and ends
// with CloseKeyboard, whose first argument says whether the entry is taken over into the value.
// The value tests build on the same fixture and add a number with limits. Keyboards refer to
// target objects and values by pointer, so much of the checking is about which object an open or
// reused keyboard is bound to.
constexpr std::uint16_t kOpeningKeyboard = 65150;
constexpr std::uint16_t kOpeningDialog = 120;

// An object that owns the value a keyboard edits for it, as a value field does.
class OwnValueObject final : public ScreenObjectBase {
public:
    explicit OwnValueObject(CGUICompositeObject* parent)
        : ScreenObjectBase(parent, nullptr),
          value(std::make_unique<DisplayableValue>(MakeNumericValueDouble(5), false, std::uint8_t{0}))
    {
    }
    // Goes with the object, so a keyboard still bound to it after that would hold a dangling
    // pointer.
    std::unique_ptr<DisplayableValue> value;
};

// The special functions a key runs: their ids and first arguments.
class OpeningFunctionsRecorder final : public SF::SpecialFunctionsAbs {
public:
    int Execute(std::uint16_t id, const SF::Argument& first, const SF::Argument&, SF::ScreenObject*, int,
                std::int16_t) override
    {
        // Keeps the id and the first argument; the second argument, the object and the rest are
        // not recorded.
        calls.emplace_back(id, first.Value());
        return 1;
    }
    // Reports completion at once, so a caller that waits for it can go on. These calls are not
    // added to the record.
    int ExecuteFromPlc(std::uint16_t, const SF::Argument&, const SF::Argument&, std::int16_t, SF::Completion done) override
    {
        if (done) {
            done();
        }
        return 0;
    }
    bool IsAllowed(std::uint16_t, int) const override { return true; }

    std::vector<std::pair<std::uint16_t, std::uint32_t>> calls;
};

class KeyboardOpeningTest : public testing::Test, public ScreensFixture {
protected:
    KeyboardOpeningTest() : ScreensFixture(1)
    {
        project.AddScreen(1);
        ProjectWriter::ScreenFile file;
        // The centring test works with this size, 200 by 120 pixels.
        file.Settings().rect = {0, 0, 200, 120};
        file.Settings().kind = 6;
        ProjectWriter::ScreenRecords::ButtonRecord key;
        // The id and the argument come back unchanged when the key is clicked, which the special
        // function test checks.
        key.functionId = 1190;
        key.argument1 = '7';
        file.Add(ProjectWriter::ScreenRecords::Button({10, 10, 60, 40}, key, 0, {}));
        project.AddScreenFile(kOpeningKeyboard, std::move(file));
        // Comes last, since screen 1 has to exist before it can be shown. Tests can then use the
        // current screen as a parent from their first line.
        Manager().ShowStartScreen();
    }

    // Gives null both for an empty stack and for a pop-up of another type, so a non-null result
    // also proves that the keyboard screens' own reader made it.
    KeyboardScreenBase* TopKeyboard()
    {
        return dynamic_cast<KeyboardScreenBase*>(Manager().GetTopPopup());
    }
    // Opens the keyboard for the object and its value, the object asking.
    void OpenFor(OwnValueObject& object)
    {
        KeyboardRequest request;
        request.screenId = kOpeningKeyboard;
        request.requester = &object.Common();
        request.target = &object.Common();
        request.value = object.value.get();
        Manager().OpenKeyboardWithOptions(request);
    }
};

TEST_F(KeyboardOpeningTest, AKeyboardFileOpensAsAKeyboardScreenWithItsKeys)
{
    Manager().OpenKeyboardWithDefaults(kOpeningKeyboard, nullptr, nullptr, nullptr, nullptr);
    KeyboardScreenBase* keyboard = TopKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetId(), kOpeningKeyboard);
    EXPECT_EQ(keyboard->GetNumberOfChildren(), 1u) << "the key of the file";
    EXPECT_EQ(Manager().GetTopKeyboard(), keyboard);

    Manager().CloseKeyboard(false, 1156, 0xFFFF);
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
}

TEST_F(KeyboardOpeningTest, OnlyObjectsOfTheShownScreensCountAsInside)
{
    CGUIObject* outside = new CGUIObject(&root, 0, 0, 10 * 65536, 10 * 65536);
    EXPECT_FALSE(Manager().IsClickableInside(outside));
    EXPECT_FALSE(Manager().IsClickableInside(nullptr));
    // The start screen's own objects are drawn shapes, not clickable ones.
    ASSERT_NE(Manager().GetCurrentScreen(), nullptr);
    // Guards the GetChild(0) below: without a child the last check would prove nothing.
    ASSERT_GT(Manager().GetCurrentScreen()->GetNumberOfChildren(), 0u);
    EXPECT_FALSE(Manager().IsClickableInside(Manager().GetCurrentScreen()->GetChild(0)));
}

TEST_F(KeyboardOpeningTest, AKeyboardForAnObjectOfADialogClosesWithTheDialog)
{
    AddDialogScreen(project, kOpeningDialog);
    Manager().OpenPopup(nullptr, kOpeningDialog, 0, false, false, false, 0, 0, 0);
    SubscribedControl* dialog = Manager().GetTopDialog();
    ASSERT_NE(dialog, nullptr);
    // Made as a child of the dialog, so it is deleted together with it.
    auto* field = new OwnValueObject(dialog);
    OpenFor(*field);
    KeyboardScreenBase* keyboard = TopKeyboard();
    ASSERT_NE(keyboard, nullptr);
    // Leaves an entry begun but not taken over at the moment the dialog closes.
    keyboard->EnterCharacter(U'7');

    // The dialog goes (with the object and its value) while its keyboard is still open.
    Manager().CloseTopDialog();
    // Two pop-ups were open and one close removes both, because the keyboard's target belonged to
    // the dialog.
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
    EXPECT_EQ(Manager().GetTopKeyboard(), nullptr);
    // Enter afterwards finds no keyboard that could write into the value that went.
    Manager().CloseKeyboard(true, 1195, 0xFFFF);
    EXPECT_EQ(Manager().GetPopupCount(), 0u);

    // A keyboard over a dialog for an object of the main screen stays, bound to its value.
    auto* own = new OwnValueObject(Manager().GetCurrentScreen());
    Manager().OpenPopup(nullptr, kOpeningDialog, 0, false, false, false, 0, 0, 0);
    OpenFor(*own);
    ASSERT_NE(TopKeyboard(), nullptr);
    EXPECT_EQ(TopKeyboard()->GetTargetValue(), own->value.get());
    Manager().CloseTopDialog();
    // Here the dialog is taken from beneath the keyboard: two pop-ups become one, since the target
    // lives on the main screen.
    ASSERT_EQ(Manager().GetPopupCount(), 1u);
    EXPECT_EQ(Manager().GetTopKeyboard(), TopKeyboard());
    Manager().CloseKeyboard(false, 1156, 0xFFFF);
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
}

TEST_F(KeyboardOpeningTest, OnlyAClickableObjectOfAShownScreenIsToldOfItsKeyboard)
{
    Journal journal;
    FakeKeyboardReader reader(journal);
    // Replaces the manager's own reader, so that the requester and target of each opening can be
    // looked at.
    Manager().SetKeyboardReader(&reader);
    auto* button = new ClickableObjectBase(Manager().GetCurrentScreen(), nullptr, CGUIRect(0, 0, 10 * kPx, 10 * kPx),
                                           nullptr, false, false);
    // Clickable like the first button, but its parent is the root and not a shown screen, so only
    // its place differs.
    auto* elsewhere = new ClickableObjectBase(&root, nullptr, CGUIRect(0, 0, 10 * kPx, 10 * kPx), nullptr, false, false);
    auto* plain = new JournalRequester(Manager().GetCurrentScreen(), journal, "plain");
    const struct {
        const char* what;
        ScreenObjectCommon* requester;
        bool passed;
    } cases[] = {{"a button of the screen", &button->Common(), true},
                 {"a button of no shown screen", &elsewhere->Common(), false},
                 {"an object that takes no touches", &plain->Common(), false},
                 {"none", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Manager().OpenKeyboard(false, 65100, c.requester, &button->Common(), false, 0, 0, nullptr);
        ASSERT_FALSE(reader.openings.empty());
        // The keyboard opens in every case; a requester that does not qualify is replaced by null
        // and does not stop the opening.
        EXPECT_EQ(reader.openings.back().requester, c.passed ? c.requester : nullptr);
        EXPECT_EQ(reader.openings.back().target, &button->Common()) << "the target is passed on as it is";
        // Closed before the cache is cleared, because a discarded keyboard that is still open
        // would stay until its closing.
        Manager().CloseKeyboard(false, 1156, 0xFFFF);
        // Read anew at the next opening, not taken from the cache.
        Manager().GetLoads().ClearCache();
        Manager().GetLoads().ReleaseDiscarded();
    }
    // With a start position of 0, rfind can match only at the beginning, so 0 means the line
    // starts with "plain". No such line may exist: the plain object is told nothing.
    for (const std::string& line : journal) {
        EXPECT_NE(line.rfind("plain", 0), 0u) << line;
    }
}

TEST_F(KeyboardOpeningTest, KeysRunTheSpecialFunctionsMadeAfterTheManager)
{
    // The runtime makes its special functions after the screen manager, which needs them.
    OpeningFunctionsRecorder functions;
    // Set after the start screen was shown, so the key works only if the manager looks the
    // functions up later and keeps no earlier copy.
    project.readEnvironment.actions.specialFunctions = &functions;
    Manager().OpenKeyboardWithDefaults(kOpeningKeyboard, nullptr, nullptr, nullptr, nullptr);
    KeyboardScreenBase* keyboard = TopKeyboard();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->GetNumberOfChildren(), 1u);
    auto* key = dynamic_cast<ClickableObjectBase*>(keyboard->GetChild(0));
    ASSERT_NE(key, nullptr);

    // The point 20, 20 lies inside the key's rectangle, which starts at 10, 10.
    key->DoClick(20 * kPx, 20 * kPx);
    ASSERT_EQ(functions.calls.size(), 1u);
    // The character arrives as its code, 55 for '7'.
    EXPECT_EQ(functions.calls[0], (std::pair<std::uint16_t, std::uint32_t>{1190, '7'}));
}

// Adds a number from 0 to 100 that starts at 42, and an object on the start screen to edit it for.
// The number is declared before the displayable value that takes its address. The base fixture has
// already shown the start screen when this constructor runs, so the current screen can be the
// parent.
class KeyboardForValueTest : public KeyboardOpeningTest {
protected:
    KeyboardForValueTest()
    {
        setpoint.SetMinimum(0);
        setpoint.SetMaximum(100);
        // Turns the limits on; the clamping of 150 to 100 depends on it.
        setpoint.SetLimitCheck(true);
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
        field = new JournalRequester(Manager().GetCurrentScreen(), journal, "field");
    }
    // The directory is shared by the process, so the helper is taken out again and does not reach
    // later tests.
    ~KeyboardForValueTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }

    Journal journal;
    NumericValue<std::int16_t> setpoint{42};
    DisplayableValue value{&setpoint, 0, nullptr, 0, 0};
    JournalRequester* field = nullptr;
};

TEST_F(KeyboardForValueTest, TheKeyboardEditsTheValueForItsTargetWherePlaced)
{
    KeyboardOptions centred;
    // Takes effect together with option0, which selects placing by alignment.
    centred.placement = 5;
    centred.option0 = 1; // placed by the alignment
    centred.option5 = 1;
    Manager().OpenKeyboardWithOptions(kOpeningKeyboard, centred, field->Common(), &value);
    KeyboardScreenBase* keyboard = TopKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetModeState(), 1) << "the opening's mode option";
    EXPECT_TRUE(keyboard->IsEntryActive());
    EXPECT_EQ(keyboard->GetEditedObject(), &field->Common());
    EXPECT_TRUE(field->Common().IsSelected()) << "a second touch on the field ends the entry";
    EXPECT_EQ(keyboard->GetDisplayText(), "42") << "it starts from the value";
    // The margin is halved in whole pixels and only then scaled to the kit's units, so the
    // expected value has to keep this order.
    EXPECT_EQ(keyboard->GetRelXPos(), (kWidth - 200) / 2 * kPx);
    EXPECT_EQ(keyboard->GetRelYPos(), (kHeight - 120) / 2 * kPx);

    keyboard->EnterCharacter('1');
    keyboard->EnterCharacter('5');
    keyboard->EnterCharacter('0');
    // Enter: the close that takes the entry over, as the key's special function asks for it.
    Manager().CloseKeyboard(true, 1195, 0xFFFF);
    // The first Enter finds 150 above the maximum of 100. It puts 100 in the display and writes
    // nothing, so the user sees the changed number before a second Enter accepts it.
    ASSERT_EQ(Manager().GetTopKeyboard(), keyboard) << "clamped to the maximum, it stays open";
    EXPECT_EQ(keyboard->GetDisplayText(), "100");
    EXPECT_EQ(setpoint.GetValue(), 42);

    Manager().CloseKeyboard(true, 1195, 0xFFFF);
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
    EXPECT_EQ(setpoint.GetValue(), 100);
    EXPECT_FALSE(field->Common().IsSelected());
}

TEST_F(KeyboardForValueTest, TheCachedKeyboardOpenedAgainEditsTheSecondTargetsValue)
{
    NumericValue<std::int16_t> otherSetpoint{7};
    // Both locals are destroyed before the fixture's manager, so the keyboard bound to them has to
    // be closed before the test ends.
    DisplayableValue otherValue{&otherSetpoint, 0, nullptr, 0, 0};
    auto* otherField = new JournalRequester(Manager().GetCurrentScreen(), journal, "other field");

    Manager().OpenKeyboardWithOptions(kOpeningKeyboard, {}, field->Common(), &value);
    KeyboardScreenBase* first = TopKeyboard();
    ASSERT_NE(first, nullptr);
    // The first character replaces the starting text: '3' over 42 gives 3, not 423, which would be
    // above the maximum and keep the keyboard open.
    first->EnterCharacter('3');
    Manager().CloseKeyboard(true, 1195, 0xFFFF);
    ASSERT_EQ(setpoint.GetValue(), 3);

    Manager().OpenKeyboardWithOptions(kOpeningKeyboard, {}, otherField->Common(), &otherValue);
    KeyboardScreenBase* second = TopKeyboard();
    // Being the same object, it still carries the first opening's state, so target, value and
    // display text all have to be set anew. The checks below look at each of them.
    ASSERT_EQ(second, first) << "the cached keyboard, not a second read";
    EXPECT_EQ(second->GetEditedObject(), &otherField->Common());
    EXPECT_EQ(second->GetDisplayText(), "7") << "it starts from the second value";
    second->EnterCharacter('9');
    Manager().CloseKeyboard(true, 1195, 0xFFFF);
    EXPECT_EQ(otherSetpoint.GetValue(), 9);
    EXPECT_EQ(setpoint.GetValue(), 3) << "the first target is left alone";
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
}

TEST_F(KeyboardForValueTest, CancelLeavesTheValueAsItWas)
{
    Manager().OpenKeyboardWithOptions(kOpeningKeyboard, {}, field->Common(), &value);
    KeyboardScreenBase* keyboard = TopKeyboard();
    ASSERT_NE(keyboard, nullptr);
    keyboard->EnterCharacter('7');
    // With false as first argument the typed 7 is dropped, although it lies within the limits and
    // would have been accepted.
    Manager().CloseKeyboard(false, 1156, 0xFFFF);
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
    EXPECT_EQ(setpoint.GetValue(), 42);
}

} // namespace
