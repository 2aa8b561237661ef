// Object actions: the tag writes (toggle, alternate, set, shift, bit write), the special-function
// call as the operator, and the actions that post a command for the screen manager (keyboard,
// pop-up, posted command).

#include "objects/actions/ClickableObjectBase.h"
#include "objects/actions/ScreenActions.h"
#include "objects/actions/ServiceActions.h"
#include "objects/actions/TagActions.h"
#include "objects/core/PageHelpers.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagValue.h"
#include "tests/objects/actions/ButtonsTestSupport.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ButtonsTest::RunKitCommands;

// One table row. The tag and the action are made by factories, so each row works on a fresh tag;
// the action gets a plain pointer to it, and the tag stays owned by the loop that runs the row.
// Both values are written and read as unsigned 64-bit numbers, whatever the tag's type.
struct ButtonsTagActionCase {
    const char* what;
    std::function<std::unique_ptr<TagValue>()> makeTag;
    std::function<std::unique_ptr<ObjectAction>(TagValue*)> makeAction;
    uint64_t before;
    uint64_t after;
};

// The initial 0 does not matter, since the loop writes the row's before value over it.
std::unique_ptr<TagValue> ButtonsTagU8() { return MakeNumericValueU8(0); }
std::unique_ptr<TagValue> ButtonsTagS8() { return MakeNumericValueS8(0); }

// Builds a factory for shift actions. The lambda copies width, wrap and left, because it is called
// long after these parameters are gone.
std::function<std::unique_ptr<ObjectAction>(TagValue*)> ButtonsShift(uint16_t width, bool wrap, bool left)
{
    return [=](TagValue* tag) { return std::make_unique<TagBitShiftAction>(tag, width, wrap, left); };
}

// The shift rows fix these rules: from 0, a left shift starts at bit 0 and a right shift at the
// top bit; at the end, the bit goes round only when wrapping, otherwise the value stays. The top
// of a signed 8-bit tag is 64, not 128, as its sign bit is left out. A right shift starts from the
// lowest set bit alone: 6 has bits 1 and 2 set, bit 1 moves to bit 0, and the result is 1, not 3.
TEST(ButtonsTagActionTest, EachRunWritesTheExpectedValue)
{
    // Bit 40 lies beyond 32 bits, so a mask built in a 32-bit type would fail these rows: 0x5 with
    // bit 40 set is 0x10000000005, and toggling again gives 0x5. In the bit write rows, setting
    // bit 3 of 1 gives 1 + 8 = 9, and clearing bit 0 of 9 gives 8.
    const ButtonsTagActionCase cases[] = {
        {"toggle bit 40 on", [] { return std::unique_ptr<TagValue>(MakeNumericValueU64(0)); },
         [](TagValue* t) { return std::make_unique<TagBitToggleAction>(t, 40); }, 0x5, 0x10000000005},
        {"toggle bit 40 off", [] { return std::unique_ptr<TagValue>(MakeNumericValueU64(0)); },
         [](TagValue* t) { return std::make_unique<TagBitToggleAction>(t, 40); }, 0x10000000005, 0x5},
        {"left from 0", ButtonsTagU8, ButtonsShift(8, false, true), 0, 1},
        {"left from 1", ButtonsTagU8, ButtonsShift(8, false, true), 1, 2},
        {"left from 64", ButtonsTagU8, ButtonsShift(8, false, true), 64, 128},
        {"left from the top, wrapping", ButtonsTagU8, ButtonsShift(8, true, true), 128, 1},
        {"left from the top, not wrapping", ButtonsTagU8, ButtonsShift(8, false, true), 128, 128},
        {"signed: left from its top", ButtonsTagS8, ButtonsShift(8, true, true), 64, 1},
        {"right from 0", ButtonsTagU8, ButtonsShift(8, false, false), 0, 128},
        {"signed: right from 0", ButtonsTagS8, ButtonsShift(8, false, false), 0, 64},
        {"right from 1, wrapping", ButtonsTagU8, ButtonsShift(8, true, false), 1, 128},
        {"right from 1, not wrapping", ButtonsTagU8, ButtonsShift(8, false, false), 1, 1},
        {"right: only the lowest bit counts", ButtonsTagU8, ButtonsShift(8, false, false), 6, 1},
        {"width 0 is refused", ButtonsTagU8, ButtonsShift(0, true, true), 6, 6},
        {"width 0 is refused to the right", ButtonsTagU8, ButtonsShift(0, true, false), 0, 0},
        {"alternate from 0", ButtonsTagU8,
         [](TagValue* t) { return std::make_unique<TagValueAlternateAction>(t, 0, 0, 1); }, 0, 1},
        {"alternate from 1", ButtonsTagU8,
         [](TagValue* t) { return std::make_unique<TagValueAlternateAction>(t, 0, 0, 1); }, 1, 0},
        {"set a bit", ButtonsTagU8, [](TagValue* t) { return std::make_unique<TagBitWriteAction>(t, false, true, 3); }, 1, 9},
        {"clear a bit", ButtonsTagU8, [](TagValue* t) { return std::make_unique<TagBitWriteAction>(t, false, false, 0); }, 9,
         8},
    };
    for (const ButtonsTagActionCase& c : cases) {
        std::unique_ptr<TagValue> tag = c.makeTag();
        tag->SetFromUInt64(c.before);
        // The action is a temporary that ends with this statement, so the tag it points to
        // outlives it.
        c.makeAction(tag.get())->Execute(0, 0);
        EXPECT_EQ(tag->AsUInt64(), c.after) << c.what;
    }
}

// The return value tells a refused shift from one that ran. Widths 0 and 65 and a null tag are
// refused, while 16 is accepted for a 16-bit tag.
TEST(ButtonsTagActionTest, ZeroWidthShiftReportsThatItDidNothing)
{
    auto tag = MakeNumericValueU16(4);
    EXPECT_FALSE(TagBitShiftAction(tag.get(), 0, true, true).Execute(0, 0));
    EXPECT_FALSE(TagBitShiftAction(tag.get(), 65, true, false).Execute(0, 0));
    // Checked before the valid shift below, which changes the tag.
    EXPECT_EQ(tag->AsUInt64(), 4u);
    EXPECT_TRUE(TagBitShiftAction(tag.get(), 16, true, true).Execute(0, 0));
    EXPECT_FALSE(TagBitShiftAction(nullptr, 8, true, true).Execute(0, 0));
}

// The constant is cut to the tag's size and then read as signed. For 16 bits, 0x12348001 leaves
// 0x8001, which is 32769 - 65536 = -32767. A 32-bit tag keeps the whole pattern.
TEST(ButtonsTagActionTest, SetValueWritesTheLowPartAsASignedNumberOfTheTagsSize)
{
    auto s16 = MakeNumericValueS16(0);
    TagSetValueAction(s16.get(), 0x12348001).Execute(0, 0);
    EXPECT_EQ(s16->AsInt64(), -32767);

    auto u32 = MakeNumericValueU32(0);
    TagSetValueAction(u32.get(), 0x12348001).Execute(0, 0);
    EXPECT_EQ(u32->AsUInt64(), 0x12348001u);
}

class ButtonsScreenActionTest : public testing::Test {
protected:
    // Drops commands that a test left in the singleton queue. The destructor body runs before the
    // members are destroyed, so screens still exists while commands holding a pointer to it are
    // released.
    ~ButtonsScreenActionTest() override { CGUICommandHandler::GetInstance().Clear(); }

    ObjectsTest::TagTable tags;
    ObjectsTest::DirectBinder binder;
    ButtonsTest::RecordingActionScreens screens;
};

// One action serves both directions: its first run opens the keyboard and its next run closes it.
// Each run only posts a command, so the recorder sees nothing until the commands are run.
TEST_F(ButtonsScreenActionTest, KeyboardActionOpensThenCancelsItsKeyboard)
{
    ClickableObjectBase target(nullptr, &binder, CGUIRect(0, 0, 10 * ObjectsTest::kPx, 10 * ObjectsTest::kPx), nullptr, false, false);
    KeyboardOptions options;
    options.placement = 2;
    options.option4 = 1;
    KeyboardAction action(&screens, &target.Common(), 65010, options);

    action.Execute(0, 0);
    EXPECT_TRUE(screens.calls.empty()) << "runs in the next frame step";
    RunKitCommands();
    EXPECT_EQ(screens.calls, std::vector<std::string>{"keyboard 65010"});
    EXPECT_EQ(screens.lastOptions, options);

    action.Execute(0, 0);
    RunKitCommands();
    EXPECT_EQ(screens.calls.back(), "close keyboard 0 1156 65535");

    // The id 0xFFFF stands for no keyboard: the number of calls stays at the two made before.
    KeyboardAction none(&screens, &target.Common(), 0xFFFF, options);
    none.Execute(0, 0);
    RunKitCommands();
    EXPECT_EQ(screens.calls.size(), 2u);
}

TEST_F(ButtonsScreenActionTest, PostedPopupHelpAndDeferredScriptCommands)
{
    std::array<std::uint8_t, 32> record{};
    record[0] = 7;
    CGUICommandHandler& commands = CGUICommandHandler::GetInstance();
    commands.AddCommand(CGUICommandPtr(new PopupStepCommand(&screens)));
    commands.AddCommand(CGUICommandPtr(new ShowHelpCommand(&screens, 12, record)));
    // Three commands are queued but only two calls are expected, as the one with kNoHelp runs
    // without reaching the screens.
    commands.AddCommand(CGUICommandPtr(new ShowHelpCommand(&screens, ShowHelpCommand::kNoHelp, record)));
    record[0] = 9; // copied when built
    RunKitCommands();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"popup step", "help record 12 7"}));

    std::vector<std::string> runs;
    // The call is made in two steps, so it takes two Process calls: a command posted while Process
    // runs waits for the next one. Both lambdas hold runs by reference, so the second step has to
    // run before this test ends.
    DeferredServiceCall::Post([&](std::uint16_t id, std::uint8_t flag) {
        runs.push_back("script " + std::to_string(id) + " " + std::to_string(flag));
    }, 4, 1, [&] { runs.push_back("done"); });
    commands.Process();
    EXPECT_TRUE(runs.empty()) << "the first step only posts the second";
    commands.Process();
    EXPECT_EQ(runs, (std::vector<std::string>{"script 4 1", "done"}));
}

// A posted pop-up or printer text runs in the next frame step; without a screen or a value the
// command runs and does nothing.
class ButtonsPrinterChoice final : public PrinterChoiceAbs {
public:
    void RunButtonCommand(CGUIObject*) override {}
    // The pointer stays owned by value and is null until a test fills it in, which is the state
    // without a chosen printer.
    DisplayableValue* GetValue() override { return value.get(); }
    void SetText(const std::string& text) override { texts.push_back(text); }
    std::unique_ptr<DisplayableValue> value;
    std::vector<std::string> texts;
};

TEST_F(ButtonsScreenActionTest, PostedPopupAndPrinterTextActOnlyWithAScreenOrAValue)
{
    // 0xFFFF is the id for no screen. Execute still returns true and posts a command for it, hence
    // two pending commands, but only 40 leads to a call.
    for (const std::uint16_t id : {std::uint16_t{0xFFFF}, std::uint16_t{40}}) {
        PopupRequest request;
        request.screenId = id;
        // The action is gone at the end of each pass, before its command runs, so the command
        // cannot depend on it.
        PopupCommandAction popup(&screens, nullptr, request);
        EXPECT_TRUE(popup.Execute(0, 0));
    }
    EXPECT_EQ(CGUICommandHandler::GetInstance().GetPendingCount(), 2u);
    RunKitCommands();
    EXPECT_EQ(screens.calls, std::vector<std::string>{"popup 40"});

    ButtonsPrinterChoice printer;
    // Constructing the helper already posts a command, so the text is refreshed once without any
    // call to Execute. That first command finds no value and writes nothing.
    DisplayTextHelper helper(&printer);
    EXPECT_EQ(CGUICommandHandler::GetInstance().GetPendingCount(), 1u) << "posted when made";
    RunKitCommands();
    EXPECT_TRUE(printer.texts.empty()) << "no chosen printer: no text";
    // The helper fetches the value through the printer when its command runs, so a value set after
    // construction is picked up by the next Execute.
    printer.value = std::make_unique<DisplayableValue>(MakeNumericValueU32(3), false, 0);
    EXPECT_TRUE(helper.Execute(0, 0));
    EXPECT_TRUE(printer.texts.empty()) << "runs in the next frame step";
    RunKitCommands();
    EXPECT_EQ(printer.texts, std::vector<std::string>{"3"});
}

// An object built with its last argument true ignores touches, so OnButtonDown returns false.
// Creating the entry action ends that state, and for this reason a second creation is refused.
TEST_F(ButtonsScreenActionTest, ObjectForSpecialFunctionsGetsTheKeyboardOfItsValueOnDemand)
{
    struct EntryCase {
        DisplayableValue* value;
        const char* keyboard;
    };
    // The keyboard follows from the value: a numeric value opens 65010, an object without a value
    // opens 65011.
    const EntryCase cases[] = {
        {new DisplayableValue(MakeNumericValueS32(5), false, 0), "keyboard 65010"},
        {nullptr, "keyboard 65011"},
    };
    for (const EntryCase& entry : cases) {
        // The recorder belongs to the fixture and would still hold the call of the previous row.
        screens.calls.clear();
        ClickableObjectBase object(nullptr, &binder, CGUIRect(0, 0, 10, 10), entry.value, false, true);
        EXPECT_FALSE(object.OnButtonDown(0, 0));
        ASSERT_TRUE(object.CreateEntryActionOnDemand(&screens));
        EXPECT_FALSE(object.IsTouchIgnored());
        object.Fire(1);
        RunKitCommands();
        EXPECT_EQ(screens.calls, std::vector<std::string>{entry.keyboard});
        EXPECT_EQ(screens.lastOptions.placement, 2);
        EXPECT_FALSE(object.CreateEntryActionOnDemand(&screens)) << "only while touches are ignored";
    }
}

// The command has three holders here: the action and its two posts. Dropping the action leaves the
// posts, so the command stays alive until both have run.
TEST_F(ButtonsScreenActionTest, PostedCommandLivesUntilTheActionAndEveryPostReleasedIt)
{
    // Reports through references to the test's locals, as the command itself may already be
    // deleted when the test looks at the results.
    struct CountedCommand final : CGUICommand {
        CountedCommand(int& runs, bool& gone) : m_runs(runs), m_gone(gone) {}
        ~CountedCommand() override { m_gone = true; }
        void Do() override { ++m_runs; }
        int& m_runs;
        bool& m_gone;
    };
    int runs = 0;
    bool gone = false;
    auto action = std::make_unique<PostedCommandAction>(new CountedCommand(runs, gone));
    action->Execute(0, 0);
    action->Execute(0, 0);
    // Releases only the action's hold; gone must stay false because the queue still needs the
    // command twice.
    action.reset();
    EXPECT_FALSE(gone);
    RunKitCommands();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(gone);
}

// A held object that goes runs its release action (a bit set on press is cleared), but never one
// that would hand the vanished object to a later frame step.
TEST_F(ButtonsScreenActionTest, GoingHeldObjectPostsNothingThatRefersToIt)
{
    auto bit = MakeNumericValueU8(1);
    auto clearing = std::make_unique<ClickableObjectBase>(nullptr, &binder, CGUIRect(0, 0, 10, 10), nullptr, false,
                                                          false);
    clearing->SetReleaseAction(std::make_unique<TagBitWriteAction>(bit.get(), false, false, 0));
    // The press makes the object held, so destroying it has a release action to run. The bit
    // starts at 1 and must read 0 afterwards.
    clearing->OnButtonDown(0, 0);
    clearing.reset();
    EXPECT_EQ(bit->AsUInt64(), 0u);

    auto opener = std::make_unique<ClickableObjectBase>(nullptr, &binder, CGUIRect(0, 0, 10, 10), nullptr, false,
                                                        false);
    // This release action would post a command with a pointer to the object's Common(). The object
    // is destroyed before any command runs, so the queue has to stay empty.
    opener->SetReleaseAction(std::make_unique<KeyboardAction>(&screens, &opener->Common(), 65010, KeyboardOptions{}));
    opener->OnButtonDown(0, 0);
    opener.reset();
    EXPECT_FALSE(CGUICommandHandler::GetInstance().HasPendingCommands());
}

// The flags work in opposite directions: 0x00 gives an animated pop-up without a frame, while 0x03
// takes the animation away and adds the frame. A null pop-up makes Execute return false and adds
// no call.
TEST_F(ButtonsScreenActionTest, PopupFlagsSelectAnimationAndFrame)
{
    CGUIObject popup(nullptr, 0, 0, 10, 10);
    ShowPopupAction(&screens, &popup, 2, 0x00, nullptr).Execute(0, 0);
    ShowPopupAction(&screens, &popup, 1, 0x03, nullptr).Execute(0, 0);
    EXPECT_FALSE(ShowPopupAction(&screens, nullptr, 1, 0, nullptr).Execute(0, 0));
    RunKitCommands();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"show popup 2 animated", "show popup 1 framed"}));
}

// Unlike the screen actions, this one calls the registry inside Execute, so the call is recorded
// without running any commands. An argument carries a number and a text; the checks read the text
// of the first and the number of the second.
TEST_F(ButtonsScreenActionTest, SpecialFunctionRunsAsTheOperatorWithItsCaller)
{
    ButtonsTest::RecordingRegistry registry;
    ClickableObjectBase caller(nullptr, &binder, CGUIRect(0, 0, 10, 10), nullptr, false, false);
    SpecialFunctionAction action(&registry, 300, SF::Argument::FromText(7, "Motor"), SF::Argument::FromText(8, ""),
                                 &caller);
    EXPECT_TRUE(action.Execute(0, 0));
    ASSERT_EQ(registry.calls.size(), 1u);
    EXPECT_EQ(registry.calls[0].id, 300);
    EXPECT_EQ(registry.calls[0].firstText, "Motor");
    EXPECT_EQ(registry.calls[0].second, 8u);
    EXPECT_EQ(registry.calls[0].caller, &caller);
    EXPECT_EQ(registry.calls[0].mode, SF::ModeOperator);
    EXPECT_EQ(registry.calls[0].parameter, -1);

    // A refusal by the registry comes back as the action's own result, the same result as with no
    // registry at all.
    registry.allowAll = false;
    EXPECT_FALSE(action.Execute(0, 0));
    EXPECT_FALSE(SpecialFunctionAction(nullptr, 300, {}, {}, nullptr).Execute(0, 0));
}

// Counts the scale updates a trend graph was asked for.
class ButtonsTrendScale final : public TrendScaleAbs {
public:
    void RequestScaleUpdate(bool forced) override { updates.push_back(forced); }
    std::vector<bool> updates;
};

// The result follows the function, not the graph: the action returns true with a graph and also
// with a null one.
TEST_F(ButtonsScreenActionTest, GraphActionRunsItsFunctionThenAsksTheGraphForItsScales)
{
    ButtonsTest::RecordingRegistry registry;
    ButtonsTrendScale graph;
    SpecialFunctionGraphAction action(&registry, 3080, SF::Argument::FromText(1, ""), SF::Argument::FromText(2, ""),
                                      nullptr, &graph);
    EXPECT_TRUE(action.Execute(0, 0));
    ASSERT_EQ(registry.calls.size(), 1u);
    EXPECT_EQ(registry.calls[0].id, 3080);
    EXPECT_EQ(graph.updates, std::vector<bool>{false}) << "one update, not forced";
    EXPECT_TRUE(SpecialFunctionGraphAction(&registry, 3080, {}, {}, nullptr, nullptr).Execute(0, 0))
        << "without a graph only the function runs";
}

// Each action is built with null services, and Execute has to answer false instead of using them.
// The pending count also covers construction, since DisplayTextHelper posts as soon as it is made
// when it has a printer.
TEST_F(ButtonsScreenActionTest, ActionsOfMissingServicesDoNothing)
{
    std::vector<std::unique_ptr<ObjectAction>> actions;
    actions.push_back(std::make_unique<UserListCommandAction>(nullptr, 1282, 0, false, nullptr));
    actions.push_back(std::make_unique<UserListControlAction>(nullptr, 1177, 65123, 1));
    actions.push_back(std::make_unique<PrinterCommandAction>(nullptr, nullptr));
    actions.push_back(std::make_unique<DisplayTextHelper>(nullptr));
    actions.push_back(std::make_unique<SpecialFunctionGraphAction>(nullptr, 3080, SF::Argument{}, SF::Argument{},
                                                                   nullptr, nullptr));
    for (const auto& action : actions) {
        EXPECT_FALSE(action->Execute(0, 0));
    }
    EXPECT_EQ(CGUICommandHandler::GetInstance().GetPendingCount(), 0u) << "nothing posted for a missing printer choice";
}

// A page item that draws nothing.
class ButtonsPageItem final : public BoundItem {
public:
    explicit ButtonsPageItem(ScreenObjectCommon* owner) : BoundItem(owner, false) {}
    bool Draw(ObjectCanvas&) override { return false; }
};

// The helpers under test set the page in their constructor and again on each Execute. Paged
// supplies an object whose own tag drives them.
class ButtonsPageHelperTest : public testing::Test {
protected:
    // An object with `pages` pages of one item whose own tag holds `value`.
    std::unique_ptr<ClickableObjectBase> Paged(uint32_t pages, uint32_t value)
    {
        auto object = std::make_unique<ClickableObjectBase>(
            nullptr, &binder, CGUIRect(0, 0, 10, 10), new DisplayableValue(MakeNumericValueU32(value), false, 0), false,
            false);
        // With one item to a page, adding a number of items gives exactly that number of pages.
        object->Common().SetPageSize(1);
        for (uint32_t i = 0; i < pages; ++i) {
            object->Common().AddBoundItem(std::make_unique<ButtonsPageItem>(&object->Common()));
        }
        return object;
    }

    ObjectsTest::TagTable tags;
    ObjectsTest::DirectBinder binder;
};

// A value past the end is held at the last page: 7 with three pages gives page 2, as pages count
// from 0.
TEST_F(ButtonsPageHelperTest, PageFollowsTheValueWithinThePagesThereAre)
{
    auto byValue = Paged(3, 7);
    PageFromValueHelper value(byValue->Common());
    EXPECT_EQ(byValue->Common().CurrentPage(), 2u);

    auto byLowest = Paged(4, 0);
    // The lowest set bit gives the page number. For the value 0 no bit is set and the last page is
    // taken, here page 3 of 0 to 3. That leaves three bits for the other pages, which agrees with
    // the width of 3.
    PageFromLowestBitHelper lowest(byLowest->Common(), 4);
    EXPECT_EQ(lowest.GetWidth(), 3);
    EXPECT_EQ(byLowest->Common().CurrentPage(), 3u);
    // 4 has bit 2 as its lowest set bit, so Execute moves to page 2.
    byLowest->Common().GetTagRef()->GetValue()->SetFromUInt64(4);
    lowest.Execute(0, 0);
    EXPECT_EQ(byLowest->Common().CurrentPage(), 2u);

    // 0x20 is bit 5, the bit the helper watches, so the object starts on page 1; a cleared bit
    // would mean page 0.
    auto byBit = Paged(2, 0x20);
    PageFromBitHelper bit(byBit->Common(), 5);
    EXPECT_EQ(byBit->Common().CurrentPage(), 1u);
    // Hidden before the tag changes: the cleared bit would otherwise move the object to page 0.
    // Execute returns false to show that it did nothing.
    byBit->Invisible = true;
    byBit->Common().GetTagRef()->GetValue()->SetFromUInt64(0);
    EXPECT_FALSE(bit.Execute(0, 0));
    EXPECT_EQ(byBit->Common().CurrentPage(), 1u) << "a hidden object keeps its page";
}

} // namespace

namespace {

// Page 1 is the mark for an equal value and page 0 the state without it. The constructor sets the
// page at once, so the table needs no Execute.
TEST_F(ButtonsPageHelperTest, EqualityMarksTheObjectWhoseValueIsTheConstant)
{
    const struct {
        uint32_t pages;
        uint32_t value;
        uint32_t constant;
        uint32_t page;
    } cases[] = {
        {2, 3, 3, 1},
        {2, 2, 3, 0},
        // Without a second page the mark cannot show: the page stays.
        {1, 3, 3, 0},
    };
    for (const auto& c : cases) {
        auto object = Paged(c.pages, c.value);
        PageFromEqualityHelper equality(object->Common(), c.constant);
        EXPECT_EQ(object->Common().CurrentPage(), c.page) << c.pages << " " << c.value << " " << c.constant;
    }
    auto object = Paged(2, 3);
    PageFromEqualityHelper equality(object->Common(), 3);
    // The value moves from 3 to 4 and no longer equals the constant, so Execute has to take the
    // mark away again.
    object->Common().GetTagRef()->GetValue()->SetFromUInt64(4);
    EXPECT_TRUE(equality.Execute(0, 0));
    EXPECT_EQ(object->Common().CurrentPage(), 0u) << "the mark follows the value";
}

} // namespace
