// Button records and action pictures read through the screen object factory: the button's
// special function with its arguments, the actions chosen by function id, the compact form of
// keyboard screens, the date-time buttons' permission, and what the action pictures ask of the
// screen manager.

#include "objects/actions/ActionServiceInterfaces.h"
#include "objects/actions/ButtonReaders.h"
#include "objects/actions/ClickableObjectBase.h"
#include "objects/actions/SerializedButton.h"
#include "objects/actions/TrendButtonLinksAbs.h"
#include "objects/containers/SubScreenRegistry.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "objects/style/FrameStyles.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/objects/actions/ButtonsTestSupport.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

namespace Records = ProjectWriter::ScreenRecords;

namespace {

using ButtonsTest::RunKitCommands;
using ObjectsTest::kPx;

// In pixels; the first test expects the same numbers times kPx as the object's place on the
// screen.
constexpr ProjectWriter::PixelRect kButtonBox{10, 10, 60, 40};

// The defaults 11 and 22 differ from each other, so mixed-up arguments do not go unnoticed.
Records::ButtonRecord ButtonsFunction(uint16_t id, uint32_t first = 11, uint32_t second = 22)
{
    Records::ButtonRecord record;
    record.functionId = id;
    record.argument1 = first;
    record.argument2 = second;
    return record;
}

// Notes list commands alone, with the argument only where the caller says there is one. List
// controls are dropped, so a button that used one by mistake would show as a lacking command.
class ButtonsReadersLists final : public UserListsAbs {
public:
    void RunListCommand(std::uint16_t functionId, std::uint32_t argument, bool withArgument, CGUIObject*) override
    {
        calls.push_back(std::to_string(functionId) + (withArgument ? " " + std::to_string(argument) : ""));
    }
    void RunListControl(std::uint16_t, std::uint16_t, std::uint32_t) override {}
    std::uint16_t CurrentUserScreen(int) const override { return 0; }
    std::vector<std::string> calls;
};

// The value is null until a test sets one, and has to be set before the screen is read for the
// button to show it. The pointer handed out stays the property of this class.
class ButtonsReadersPrinters final : public PrinterChoiceAbs {
public:
    void RunButtonCommand(CGUIObject*) override { ++commands; }
    DisplayableValue* GetValue() override { return value.get(); }
    void SetText(const std::string& text) override { texts.push_back(text); }
    int commands = 0;
    std::unique_ptr<DisplayableValue> value;
    std::vector<std::string> texts;
};

// Knows a single block, 7, and answers null for any other id. It hands out the same object each
// time, so a test can check by address that a button is bound to this state and not to a copy.
class ButtonsReadersGraphBlocks final : public GraphBlocksAbs {
public:
    TagValue* FindGraphData(std::uint16_t id) override { return id == 7 ? state.get() : nullptr; }
    std::unique_ptr<TagValue> state = MakeNumericValueU16(1);
};

// Shares its state under key 801 only. The button becomes a further owner, as the state is handed
// out as a shared pointer.
class ButtonsReadersTrendLinks final : public TrendButtonLinksAbs {
public:
    void LinkButton(std::uint32_t, PictureObject&, std::uint32_t, std::uint16_t) override {}
    void Clear() override {}
    std::shared_ptr<TagValue> AutoScrollValue(std::uint32_t key) override { return key == 801 ? state : nullptr; }
    std::shared_ptr<TagValue> state = std::shared_ptr<TagValue>(MakeNumericValueU16(0));
};

// Writes a screen, reads it through the factory and taps what comes out. Each service that an
// action may call is a recorder in the fixture, so a test can see both what was called and what
// was left alone.
class ButtonsReadersTest : public testing::Test {
protected:
    ButtonsReadersTest()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        RegisterButtonReaders(readers);
        screen.Settings().kind = 1;
    }
    ~ButtonsReadersTest() override
    {
        // Commands still waiting in the shared handler are dropped here, before the members and
        // with them the objects of the screen are destroyed.
        CGUICommandHandler::GetInstance().Clear();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    // Reads the written screen (id 3) and answers its first object as a clickable object.
    ClickableObjectBase* Read(bool compact = false)
    {
        const std::string path = (dir / "Screen_3.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path));
        ObjectReadEnvironment environment;
        environment.actions.specialFunctions = &registry;
        environment.actions.screenManager = &manager;
        environment.actions.screens = &screens;
        environment.actions.userLists = &userLists;
        environment.actions.printers = &printers;
        environment.actions.graphBlocks = &graphBlocks;
        environment.actions.trendButtons = &trendLinks;
        environment.subScreens = &subScreens;
        ScreenObjectFactory factory(readers, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
        // Has to be set before the read, since it decides in which form the button records of the
        // stream are taken.
        reader.CompactButtons().enabled = compact;
        EXPECT_TRUE(reader.Read(stream));
        auto container = reader.TakeContainer();
        // The previous screen goes at this point, and pointers to its objects with it.
        read.reset(dynamic_cast<SubscribedControl*>(container.release()));
        // Nothing readable gives null, which the tests check for before they go on.
        if (!read || read->GetNumberOfChildren() == 0) {
            return nullptr;
        }
        return dynamic_cast<ClickableObjectBase*>(read->GetChild(0));
    }

    // A press followed by a click, so actions on either of the two run. Actions that go through
    // the command handler need RunKitCommands afterwards.
    static void Tap(ClickableObjectBase& object)
    {
        object.OnButtonDown(20 * kPx, 20 * kPx);
        object.DoClick(20 * kPx, 20 * kPx);
    }

    ObjectsTest::TagTable tags;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ObjectReaderTable readers;
    ProjectWriter::ScreenFile screen;
    ButtonsTest::RecordingRegistry registry;
    ButtonsTest::RecordingScreenManager manager;
    ButtonsTest::RecordingActionScreens screens;
    ButtonsReadersLists userLists;
    ButtonsReadersPrinters printers;
    ButtonsReadersGraphBlocks graphBlocks;
    ButtonsReadersTrendLinks trendLinks;
    SubScreenRegistry subScreens;
    // Destroyed before the other members because it is declared last. Page buttons take themselves
    // out of subScreens when they go, so the registry must outlive them.
    std::unique_ptr<SubscribedControl> read;
};

// The press alone must not call anything. The click then makes one call, which carries the button
// as the caller, the operator's mode and -1 as the parameter.
TEST_F(ButtonsReadersTest, ButtonRunsItsFunctionOnReleaseAsTheOperator)
{
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(150, 11, 22), 0, {}));
    ClickableObjectBase* button = Read();
    ASSERT_NE(button, nullptr);
    // The record holds pixels and the object kit units, so the reader has to scale the box.
    EXPECT_EQ(button->GetAbsRect(), CGUIRect(10 * kPx, 10 * kPx, 60 * kPx, 40 * kPx));

    button->OnButtonDown(20 * kPx, 20 * kPx);
    EXPECT_TRUE(registry.calls.empty());
    button->DoClick(20 * kPx, 20 * kPx);
    ASSERT_EQ(registry.calls.size(), 1u);
    const ButtonsTest::FunctionCall& call = registry.calls[0];
    EXPECT_EQ(call.id, 150);
    EXPECT_EQ(call.first, 11u);
    EXPECT_EQ(call.second, 22u);
    EXPECT_EQ(call.firstText, "");
    EXPECT_EQ(call.caller, button);
    EXPECT_EQ(call.mode, SF::ModeOperator);
    EXPECT_EQ(call.parameter, -1);
}

// Two ids are mapped to another function, 182 to 181 and 232 to 231, and one tap calls it twice.
// With the arguments 1 and 2 the calls are 181 with 1, 2 and then 181 with 2, 1.
TEST_F(ButtonsReadersTest, ScriptButtonsSwapTheirArgumentsOnRelease)
{
    const std::pair<uint16_t, uint16_t> pairs[] = {{182, 181}, {232, 231}};
    for (const auto& [button, script] : pairs) {
        // A new file for each pair, so that the first object is the button of this pair.
        screen = ProjectWriter::ScreenFile();
        screen.Settings().kind = 1;
        registry.calls.clear();
        screen.Add(Records::Button(kButtonBox, ButtonsFunction(button, 1, 2), 0, {}));
        ClickableObjectBase* object = Read();
        ASSERT_NE(object, nullptr);
        Tap(*object);
        ASSERT_EQ(registry.calls.size(), 2u) << button;
        EXPECT_EQ(registry.calls[0].id, script);
        EXPECT_EQ(registry.calls[0].first, 1u);
        EXPECT_EQ(registry.calls[0].second, 2u);
        EXPECT_EQ(registry.calls[1].id, script);
        EXPECT_EQ(registry.calls[1].first, 2u);
        EXPECT_EQ(registry.calls[1].second, 1u);
    }
}

TEST_F(ButtonsReadersTest, HelpButtonIsDrawnWithFrameStyleFive)
{
    ProjectWriter::ObjectRecord& record = screen.Add(Records::Button(kButtonBox, ButtonsFunction(0xFFFE), 0, {}));
    // The record asks for style 1, so the 5 found below can only have been put there by the
    // reader.
    record.Header().frameStyle = 1;
    ClickableObjectBase* button = Read();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->Common().GetFrameStyle(), nullptr);
    EXPECT_EQ(button->Common().GetFrameStyle()->StyleType(), 5);
}

// The button is still read as a clickable object and takes the tap, but it calls no special
// function.
TEST_F(ButtonsReadersTest, TrendGraphButtonsGetNoAction)
{
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(3073), 0, {}));
    ClickableObjectBase* button = Read();
    ASSERT_NE(button, nullptr);
    Tap(*button);
    EXPECT_TRUE(registry.calls.empty());
}

TEST_F(ButtonsReadersTest, CompactKeysFireOnPressWhereTheyMoveAndKeepInView)
{
    ProjectWriter::ObjectRecord& record = screen.Add(Records::Button(kButtonBox, ButtonsFunction(1186), 0, {}));
    // Changed in the first key's record only. The second key is written as it stands and must
    // answer that it does not keep its parent in view.
    record.Body().PutU8(13, 0x03);
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(1190), 0, {}));
    ClickableObjectBase* key = Read(true);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->IsKeepParentInView());
    Tap(*key);
    // One tap and two calls: this key fires twice, like the same id in a keyboard screen.
    EXPECT_EQ(registry.calls.size(), 2u);

    auto* plain = dynamic_cast<ClickableObjectBase*>(read->GetChild(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsKeepParentInView());
    Tap(*plain);
    // The count carries on from the first key, so 3 means that the plain key added a single call.
    ASSERT_EQ(registry.calls.size(), 3u);
    EXPECT_EQ(registry.calls[2].id, 1190);
}

// The date-time buttons open their keyboard themselves; they set the device clock, so the
// operator needs the right to run the button's function as for any other.
TEST_F(ButtonsReadersTest, DateTimeButtonOpensItsKeyboardOnlyWithThePermission)
{
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(146), 0, {}));
    ClickableObjectBase* button = Read();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->Common().GetTagRef(), nullptr);

    // With nothing allowed by name either, this refuses each function, 146 included.
    registry.allowAll = false;
    Tap(*button);
    // Opening goes through the command handler. Without this step the list would be empty even if
    // the button had wrongly asked for the keyboard.
    RunKitCommands();
    EXPECT_TRUE(screens.calls.empty());

    registry.allowed = {146};
    Tap(*button);
    RunKitCommands();
    EXPECT_EQ(screens.calls, std::vector<std::string>{"keyboard 65006"});
    // The keyboard edits the value that the button itself is bound to, so both show the same time.
    EXPECT_EQ(screens.lastValue, button->Common().GetTagRef());
    EXPECT_TRUE(registry.calls.empty()) << "the keyboard, not the function, sets the clock";
}

// The tap only leaves a command behind and the change happens when commands run. The screen that
// holds the picture is thus not replaced in the middle of its own touch handling.
TEST_F(ButtonsReadersTest, ScreenChangePictureChangesToItsTargetInTheNextFrameStep)
{
    screen.Add(Records::ScreenChangePicture(kButtonBox, 7, 2, 0, {}));
    ClickableObjectBase* picture = Read();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Common().GetReleaseTarget(), 7u);
    Tap(*picture);
    EXPECT_TRUE(manager.changes.empty());
    RunKitCommands();
    EXPECT_EQ(manager.changes, (std::vector<std::pair<uint16_t, uint8_t>>{{7, 2}}));
}

// Which page of its item pages an object shows when it is read: the screen-change picture of the
// current screen, the pop-up picture of its own screen and a switching button that is on are marked.
TEST_F(ButtonsReadersTest, MarkedObjectsComeUpOnTheirSecondPage)
{
    // The internal tag has to exist before the read, because the page is chosen while the object
    // is made. 0x10000D7 lies in the bucket of 0x100 ids that starts at 0x1000000.
    TagRegistry::Instance().AppendBucket(0x1000000, 0x100);
    TagRegistry::Instance().SetValue(0x10000D7, TagRegistry::ValueWord::Owned(MakeNumericValueBool(true)));
    // Makes 7 the current screen, so of the two screen-change pictures the one to 7 is marked and
    // the one to 8 is not.
    manager.current = 7;
    const std::vector<ProjectWriter::ItemPage> pages(2);
    Records::PopupRecord own;
    // The id under which Read reads the screen, which makes this pop-up the picture's own screen.
    own.screenId = 3;
    screen.Add(Records::ScreenChangePicture(kButtonBox, 7, 0, 0, pages));
    screen.Add(Records::ScreenChangePicture(kButtonBox, 8, 0, 0, pages));
    screen.Add(Records::PopupPicture(kButtonBox, own, 0, pages));
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(133), 0, pages));
    ASSERT_NE(Read(), nullptr);
    // In the order of the records: the current screen, another screen, the own pop-up, and the
    // switching button whose tag is true.
    const uint32_t expected[] = {1, 0, 1, 1};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        auto* object = dynamic_cast<ClickableObjectBase*>(read->GetChild(i));
        ASSERT_NE(object, nullptr) << i;
        EXPECT_EQ(object->Common().PageCount(), 2u) << i;
        EXPECT_EQ(object->Common().CurrentPage(), expected[i]) << i;
    }
}

TEST_F(ButtonsReadersTest, HelpPictureAsksForItsEntryUnlessItHasNone)
{
    screen.Add(Records::HelpPicture(kButtonBox, 9, 0, {}));
    // 0xFFFF stands for no entry. Both pictures are tapped, yet a single request is expected, and
    // it must come from the first one.
    screen.Add(Records::HelpPicture(kButtonBox, 0xFFFF, 0, {}));
    ClickableObjectBase* picture = Read();
    ASSERT_NE(picture, nullptr);
    Tap(*picture);
    Tap(*dynamic_cast<ClickableObjectBase*>(read->GetChild(1)));
    RunKitCommands();
    EXPECT_EQ(screens.calls, std::vector<std::string>{"help 9"});
    EXPECT_EQ(screens.lastRequester, picture);
}

TEST_F(ButtonsReadersTest, MessageScreenPictureLoadsItsScreenHiddenAndShowsItOnRelease)
{
    CGUIObject messageScreen(nullptr, 0, 0, 10, 10);
    // The screen is loaded while the picture is read, so it has to be there before Read.
    screens.messageScreen = &messageScreen;
    screen.Add(Records::MessageScreenPicture(kButtonBox, 12, 2, 0x02, 0, {}));
    ClickableObjectBase* picture = Read();
    ASSERT_NE(picture, nullptr);
    // Hidden by the read alone, before any tap.
    EXPECT_TRUE(messageScreen.Invisible);
    Tap(*picture);
    RunKitCommands();
    // The two entries come from different moments: the loading from the read, the showing from the
    // tap and the commands after it.
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"load message 12", "message 2 overlay dim"}));
}

// A picture that would open the very screen it stands on, 3, comes up disabled. One for another
// screen opens it and passes on its settings.
TEST_F(ButtonsReadersTest, PopupPictureOpensItsPopupOrIsMarkedOnItsOwnScreen)
{
    Records::PopupRecord own;
    own.screenId = 3;
    Records::PopupRecord other;
    other.screenId = 40;
    other.placement = 5;
    // 0x0A has bits 1 and 3 set, which arrive as options 1 and 3 while option 0 stays off.
    other.flags = 0x0A;
    other.rangeLow = 100;
    other.rangeHigh = 200;
    other.dialogParameter = 9;
    screen.Add(Records::PopupPicture(kButtonBox, own, 0, {}));
    screen.Add(Records::PopupPicture(kButtonBox, other, 0, {}));
    ClickableObjectBase* marked = Read();
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->Disabled);

    auto* opener = dynamic_cast<ClickableObjectBase*>(read->GetChild(1));
    ASSERT_NE(opener, nullptr);
    EXPECT_FALSE(opener->Disabled);
    Tap(*opener);
    // The request is carried out here; the tap has only left the command.
    RunKitCommands();
    EXPECT_EQ(screens.calls, std::vector<std::string>{"popup 40"});
    EXPECT_EQ(screens.lastRequester, opener);
    EXPECT_EQ(screens.lastPopup.placement, 5);
    EXPECT_FALSE(screens.lastPopup.options[0]);
    EXPECT_TRUE(screens.lastPopup.options[1]);
    EXPECT_TRUE(screens.lastPopup.options[3]);
    EXPECT_EQ(screens.lastPopup.rangeLow, 100);
    EXPECT_EQ(screens.lastPopup.rangeHigh, 200);
    EXPECT_EQ(screens.lastPopup.dialogParameter, 9);
}

// Most ids have one fixed tag and no mask. For 2893 the tag depends on both arguments, and the
// mask picks the bit that is left over from words of 32: 33 gives bit 1, a mask of 2, and 255
// gives bit 31. Both tags fit 0x1000092 + 8 * first + second / 32.
TEST(ButtonsStatusTagTest, SwitchingFunctionsShowTheirInternalTag)
{
    struct StatusCase {
        uint16_t id;
        uint32_t first, second;
        uint32_t tag;
        uint32_t mask;
    };
    const StatusCase cases[] = {
        {102, 0, 0, 0x1000010, 0},    {129, 0, 0, 0x10000D5, 0},   {2846, 0, 0, 0x1000004, 0},
        {2850, 0, 0, 0x1000004, 0},   {2853, 0, 0, 0x1000007, 0},  {2881, 0, 0, 0x1000009, 0},
        {2889, 3, 0, 0x1000015, 0},   {2893, 1, 33, 0x100009B, 2}, {2893, 7, 255, 0x10000D1, 0x80000000},
    };
    for (const StatusCase& c : cases) {
        const auto status = StatusTagOfButton(c.id, c.first, c.second);
        ASSERT_TRUE(status) << c.id;
        EXPECT_EQ(status->tagId, c.tag) << c.id;
        EXPECT_EQ(status->bitMask, c.mask) << c.id;
    }
    // The first argument may be 7 at most here. With 8 there is no answer, rather than a tag that
    // belongs to something else.
    EXPECT_FALSE(StatusTagOfButton(2893, 8, 0)) << "device index beyond the table";
    EXPECT_FALSE(StatusTagOfButton(150, 0, 0));
}

TEST_F(ButtonsReadersTest, SwitchingButtonIsBoundToItsInternalTagWhenItExists)
{
    TagRegistry::Instance().AppendBucket(0x1000000, 0x100);
    auto owned = MakeNumericValueBool(true);
    // Taken before the value is moved into the registry, as the pointer in owned is empty
    // afterwards. It serves to prove that the button is bound to this very object.
    TagValue* offline = owned.get();
    TagRegistry::Instance().SetValue(0x1000004, TagRegistry::ValueWord::Owned(std::move(owned)));
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(2850), 0, {}));
    // No value was put into the registry for this button. It must still be read as a clickable
    // object, just without a tag.
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(2816), 0, {}));
    ClickableObjectBase* bound = Read();
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(bound->Common().GetTagRef(), nullptr);
    EXPECT_EQ(bound->Common().GetTagRef()->GetValue(), offline);
    EXPECT_TRUE(bound->Common().HasHelper());

    auto* missing = dynamic_cast<ClickableObjectBase*>(read->GetChild(1));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Common().GetTagRef(), nullptr);
    // Showing a state does not replace the action: the bound button still calls its function.
    Tap(*bound);
    ASSERT_EQ(registry.calls.size(), 1u);
    EXPECT_EQ(registry.calls[0].id, 2850);
}

TEST_F(ButtonsReadersTest, ButtonsOfOtherSubsystemsReachTheirServices)
{
    // The value has to be there before the read, since the button shows the current choice as soon
    // as it is made.
    printers.value = std::make_unique<DisplayableValue>(MakeNumericValueU16(3), false, 0);
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(1282, 5), 0, {}));
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(1314, 5), 0, {}));
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(800), 0, {}));
    ASSERT_NE(Read(), nullptr);
    // The first text is set by way of the command handler, so it is there only after this step;
    // the number 3 must then appear as "3".
    RunKitCommands();
    ASSERT_FALSE(printers.texts.empty()) << "the printer button shows the choice when made";
    EXPECT_EQ(printers.texts.back(), "3");
    for (uint32_t i = 0; i < read->GetNumberOfChildren(); ++i) {
        auto* button = dynamic_cast<ClickableObjectBase*>(read->GetChild(i));
        ASSERT_NE(button, nullptr);
        Tap(*button);
    }
    // Both list buttons carry 5 in their record, but only 1314 hands it on; 1282 calls without an
    // argument.
    EXPECT_EQ(userLists.calls, (std::vector<std::string>{"1282", "1314 5"}));
    EXPECT_EQ(printers.commands, 1);
    EXPECT_TRUE(registry.calls.empty()) << "their subsystems, not the special functions, act";
}

TEST_F(ButtonsReadersTest, StateButtonsShowTheStateTheyStartAndStop)
{
    // The graph block of the first argument, and a block that does not exist.
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(3099, 7), 0, {}));
    // Block 8 is unknown to the recorder, which answers null. The button is then left without a
    // tag and without a helper instead of being bound to nothing.
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(3099, 8), 0, {}));
    ClickableObjectBase* running = Read();
    ASSERT_NE(running, nullptr);
    ASSERT_NE(running->Common().GetTagRef(), nullptr);
    EXPECT_EQ(running->Common().GetTagRef()->GetValue(), graphBlocks.state.get());
    EXPECT_TRUE(running->Common().HasHelper());
    auto* missing = dynamic_cast<ClickableObjectBase*>(read->GetChild(1));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Common().GetTagRef(), nullptr);
    EXPECT_FALSE(missing->Common().HasHelper());
}

// The first argument, 801, is the key under which the state is found. Comparing addresses shows
// that the button watches the shared state itself, so a change made by the graph reaches it.
TEST_F(ButtonsReadersTest, TheAutoScrollKeyShowsTheStateItSharesWithItsGraph)
{
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(3090, 801), 0, {}));
    ClickableObjectBase* key = Read();
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->Common().GetTagRef(), nullptr);
    EXPECT_EQ(key->Common().GetTagRef()->GetValue(), trendLinks.state.get());
    EXPECT_TRUE(key->Common().HasHelper());
}

// Page buttons wait in the registry under their first argument, here container 5, and by what they
// do: 4608 as next and 4612 as last. The button with 150 carries the same 5 but must not turn up
// in either list.
TEST_F(ButtonsReadersTest, PageButtonsWaitForTheirContainerUntilTheyGo)
{
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(4608, 5), 0, {}));
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(4612, 5), 0, {}));
    screen.Add(Records::Button(kButtonBox, ButtonsFunction(150, 5), 0, {}));
    ClickableObjectBase* next = Read();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(subScreens.PendingButtons(5, SubScreenFunction::Next), std::vector<CGUIObject*>{next});
    EXPECT_EQ(subScreens.PendingButtons(5, SubScreenFunction::Last).size(), 1u);
    // The registry keeps plain pointers, so a button has to take itself out when it is destroyed,
    // or a container that came later would reach for an object that is gone.
    read.reset();
    EXPECT_TRUE(subScreens.PendingButtons(5, SubScreenFunction::Next).empty()) << "a button that went is forgotten";
    EXPECT_TRUE(subScreens.PendingButtons(5, SubScreenFunction::Last).empty());
}

} // namespace
