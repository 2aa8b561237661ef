// Buttons of keyboard and dialog screens read in their compact form: keys register with the
// screen's key host, fire by function id, take their captions from the system key texts, the
// user-management dialogs' keys get their list actions, and the dialog's list box record makes a
// list through the dialog list factory.

#include "objects/actions/ActionServiceInterfaces.h"
#include "objects/actions/ButtonReaders.h"
#include "objects/actions/ClickableObjectBase.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/popups/KeyHostAbs.h"
#include "objects/reading/DialogListFactory.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "objects/text/TextHolder.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenDeserializer.h"
#include "project/SysKeyText.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/objects/actions/ButtonsTestSupport.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

namespace Records = ProjectWriter::ScreenRecords;

namespace {

using ObjectsTest::kPx;

// Tap touches at 20,20 pixels, which has to stay inside this box.
constexpr ProjectWriter::PixelRect kKeyBox{10, 10, 60, 40};

// The two default arguments differ, so a reader that mixed them up would be noticed.
Records::ButtonRecord KeyFunction(uint16_t id, uint32_t first = 11, uint32_t second = 22)
{
    Records::ButtonRecord record;
    record.functionId = id;
    record.argument1 = first;
    record.argument2 = second;
    return record;
}

// Notes the registrations as text, in the order in which they arrive while a screen is read. The
// object is kept as a bare pointer for comparing identity, so it is good only until the next
// screen is read.
class RecordingKeyHost final : public KeyHostAbs {
public:
    void RegisterFunctionButton(ScreenObjectInterface& button, std::uint16_t functionId) override
    {
        calls.push_back("function " + std::to_string(functionId));
        last = &button;
    }
    // No object comes with a key value, so last keeps what it had. The registration test leaves
    // such keys out of its identity check for that reason.
    void RegisterKeyValue(std::uint16_t functionId, std::uint16_t value) override
    {
        calls.push_back("value " + std::to_string(functionId) + " " + std::to_string(value));
    }
    void SetListArea(ScreenObjectInterface& listBox) override
    {
        calls.push_back("list area");
        last = &listBox;
    }
    void RegisterPasswordButton(ScreenObjectInterface& button, std::uint16_t screenId) override
    {
        calls.push_back("password " + std::to_string(screenId));
        last = &button;
    }

    std::vector<std::string> calls;
    ScreenObjectInterface* last = nullptr;
};

// Stands in for the user lists and writes each request down as one line, so that a test can
// compare the function, the screen and the argument at once.
class RecordingUserLists final : public UserListsAbs {
public:
    void RunListCommand(std::uint16_t functionId, std::uint32_t argument, bool withArgument,
                        CGUIObject* button) override
    {
        // The argument is written only if the caller says it has one, which keeps "no argument"
        // apart from an argument of 0.
        calls.push_back("command " + std::to_string(functionId) + (withArgument ? " " + std::to_string(argument) : ""));
        lastButton = button;
    }
    void RunListControl(std::uint16_t kind, std::uint16_t screenId, std::uint32_t argument) override
    {
        calls.push_back("control " + std::to_string(kind) + " " + std::to_string(screenId) + " " +
                        std::to_string(argument));
    }
    // Two different answers, so that the recorded screen shows which user screen a key asked for:
    // 500 for 0 and 501 for anything else.
    std::uint16_t CurrentUserScreen(int which) const override { return which == 0 ? 500 : 501; }

    std::vector<std::string> calls;
    CGUIObject* lastButton = nullptr;
};

// Makes the inert list of the do-nothing factory and notes what it was given.
class RecordingDialogLists final : public DialogListFactoryAbs {
public:
    MadeControl CreateDialogListBox(const SerializedItemContext& context, KeyHostAbs* host,
                                    const DialogListRecord& record) override
    {
        // The record is copied, so the test can look at it long after the reader has finished with
        // its own.
        given = record;
        givenHost = host;
        ++made;
        // A real, though inert, control has to come back, because the reader goes on to place it
        // in the screen and the host is told of it.
        return DialogListFactoryNull().CreateDialogListBox(context, host, record);
    }

    DialogListRecord given;
    KeyHostAbs* givenHost = nullptr;
    int made = 0;
};

// Writes a screen file, reads it back through the real stream, factory and deserializer, and
// touches the objects that come out. The services around them are recorders owned by the fixture.
class ButtonsKeyboardTest : public testing::Test {
protected:
    ButtonsKeyboardTest()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        // The members are initialised before this body runs, so the readers share the very list
        // factory that the tests look into afterwards.
        RegisterKeyboardButtonReaders(readers, lists);
        screen.Settings().kind = 1;
        // Three texts are known, but only the first is expected to show up. The other two are
        // there so that an empty caption means the text was passed over, not that it was lacking.
        keyTexts.AddKeyText(1190, "Del");
        keyTexts.AddKeyText(1192, "Set");
        keyTexts.AddKeyText(1280, "No");
    }
    ~ButtonsKeyboardTest() override
    {
        // The command handler is shared by the process. What a test left in it has to go before
        // the screen's objects, which are destroyed with the members after this body.
        CGUICommandHandler::GetInstance().Clear();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    // Reads the written keyboard screen (id 3) and answers its objects.
    std::vector<CGUIObject*> Read()
    {
        // The 3 in the name matches the screen id given to the deserializer below, which is also
        // the 3 in the expected "password 3".
        const std::string path = (dir / "Screen_3.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path));
        // The environment is a local and holds pointers. What they point to are members of the
        // fixture, so the keys can still reach the registry and the lists when they are tapped
        // after this method has returned.
        ObjectReadEnvironment environment;
        environment.actions.specialFunctions = &registry;
        environment.actions.userLists = withLists ? &userLists : nullptr;
        environment.keyHost = &host;
        environment.keyTexts = &keyTexts;
        // Three different values, so that the dialog list test can tell in which field of the
        // record each one arrives.
        environment.dialogItemSource = 77;
        environment.dialogOption1 = 1;
        environment.dialogOption2 = 2;
        ScreenObjectFactory factory(readers, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
        EXPECT_TRUE(reader.Read(stream));
        auto container = reader.TakeContainer();
        // Taking the new screen destroys the one read before, so object pointers from an earlier
        // call are no longer valid.
        read.reset(dynamic_cast<SubscribedControl*>(container.release()));
        std::vector<CGUIObject*> objects;
        // If the container is missing or of another type, the list stays empty. ReadKey turns that
        // into null, and the tests stop there instead of following it.
        for (uint32_t i = 0; read && i < read->GetNumberOfChildren(); ++i) {
            objects.push_back(read->GetChild(i));
        }
        return objects;
    }

    ClickableObjectBase* ReadKey(const Records::ButtonRecord& key)
    {
        // Starting from a new file keeps each case to one record; otherwise the first object would
        // remain the key of the first case. The kind has to be set again because the old settings
        // go with the old file.
        screen = ProjectWriter::ScreenFile();
        screen.Settings().kind = 1;
        screen.Add(Records::Button(kKeyBox, key, 0, {ProjectWriter::ItemPage{}}));
        const std::vector<CGUIObject*> objects = Read();
        return objects.empty() ? nullptr : dynamic_cast<ClickableObjectBase*>(objects[0]);
    }

    // The kit's plain tap: a press and a click, with no separate up. A key with both a press and a
    // release action thus runs two functions.
    static void Tap(ClickableObjectBase& key)
    {
        key.OnButtonDown(20 * kPx, 20 * kPx);
        key.DoClick(20 * kPx, 20 * kPx);
    }

    ObjectsTest::TagTable tags;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ObjectReaderTable readers;
    std::shared_ptr<RecordingDialogLists> lists = std::make_shared<RecordingDialogLists>();
    ProjectWriter::ScreenFile screen;
    ButtonsTest::RecordingRegistry registry;
    RecordingKeyHost host;
    RecordingUserLists userLists;
    bool withLists = true;
    SysKeyText keyTexts;
    // Declared last and therefore destroyed first, while the host, the registry and the lists that
    // its keys were given still exist.
    std::unique_ptr<SubscribedControl> read;
};

// Registering and firing are independent. 1183 and 2082 register but run nothing, 1186 runs
// without registering, and 1185 does both. A count of 2 means that one tap fires twice. For 1195
// the host gets the low 16 bits of the argument, 0x10007 giving 7, while the function still
// receives the whole number.
TEST_F(ButtonsKeyboardTest, KeysRegisterWithTheHostAndFireByFunctionId)
{
    const struct {
        uint16_t id;
        uint32_t first;
        std::vector<std::string> host;
        std::size_t runs;
    } cases[] = {
        {1183, 11, {"function 1183"}, 0},
        {2082, 11, {"function 2082"}, 0},
        {1185, 11, {"function 1185"}, 2},
        {1186, 11, {}, 2},
        {1195, 0x10007, {"value 1195 7"}, 1},
        {0xFF01, 11, {"password 3"}, 2},
        {1190, 11, {}, 1},
    };
    for (const auto& c : cases) {
        // The keys register while they are being read, so the recorders have to be emptied before
        // ReadKey and not before the tap.
        host.calls.clear();
        host.last = nullptr;
        registry.calls.clear();
        ClickableObjectBase* key = ReadKey(KeyFunction(c.id, c.first));
        ASSERT_NE(key, nullptr) << c.id;
        EXPECT_EQ(host.calls, c.host) << c.id;
        // Looking for "value" at position 0 only is a test for how the entry begins.
        if (!c.host.empty() && c.host[0].rfind("value", 0) != 0) {
            EXPECT_EQ(host.last, &key->Common()) << "the key itself is registered: " << c.id;
        }
        Tap(*key);
        // The count is checked first, since the loop below would pass without a word on an empty
        // list.
        ASSERT_EQ(registry.calls.size(), c.runs) << c.id;
        for (const ButtonsTest::FunctionCall& call : registry.calls) {
            EXPECT_EQ(call.id, c.id);
            EXPECT_EQ(call.first, c.first);
            EXPECT_EQ(call.second, 22u);
        }
    }
}

// Where the screen comes from depends on the key. 1176 and 1179 ask for the current user screens,
// 501 and 500, while 1177 and 1208 use fixed numbers. 1209 takes it from the low 16 bits of its
// first argument, 0x20005 giving 5, and so passes its second argument, 22, as the argument.
TEST_F(ButtonsKeyboardTest, UserManagementKeysRunTheirListControl)
{
    const struct {
        uint16_t id;
        uint32_t first;
        uint32_t second;
        const char* expected;
    } cases[] = {
        {1176, 11, 22, "control 1176 501 11"},
        {1177, 11, 22, "control 1177 65123 11"},
        {1179, 11, 22, "control 1179 500 11"},
        {1208, 11, 22, "control 1208 65126 11"},
        {1209, 0x20005, 22, "control 1209 5 22"},
    };
    for (const auto& c : cases) {
        userLists.calls.clear();
        registry.calls.clear();
        ClickableObjectBase* key = ReadKey(KeyFunction(c.id, c.first, c.second));
        ASSERT_NE(key, nullptr) << c.id;
        Tap(*key);
        // The whole list is compared, so a control run on the press and again on the release would
        // fail here.
        EXPECT_EQ(userLists.calls, std::vector<std::string>{c.expected}) << c.id;
        EXPECT_TRUE(registry.calls.empty()) << "the list control, not a special function: " << c.id;
    }

    // From here the environment carries a null pointer for the lists. The key must still be read
    // and be harmless to tap.
    withLists = false;
    ClickableObjectBase* key = ReadKey(KeyFunction(1177));
    ASSERT_NE(key, nullptr);
    // The last case of the loop left its entry here, so without this the check for an empty list
    // would fail.
    userLists.calls.clear();
    Tap(*key);
    EXPECT_TRUE(userLists.calls.empty()) << "without user lists the key does nothing";
    EXPECT_TRUE(registry.calls.empty());
}

// The first argument is the code that is looked up: 1190 shows "Del" with 1190 but nothing with
// 4242. 0x441 needs no entry in the table; its low byte 0x41 is the character code of "A".
TEST_F(ButtonsKeyboardTest, KeyboardKeysTakeTheirCaptionFromTheSystemKeyTexts)
{
    const struct {
        uint16_t id;
        uint32_t first;
        const char* text;
    } cases[] = {
        {1190, 1190, "Del"},
        {0x441, 0, "A"},
        // The string keys show their argument's name text, here the empty text of an unnamed one.
        {1192, 1192, ""},
        // Outside the keyboard block the caption stays the record's.
        {1280, 1280, ""},
        // A code the key texts do not know leaves the caption.
        {1190, 4242, ""},
    };
    for (const auto& c : cases) {
        ClickableObjectBase* key = ReadKey(KeyFunction(c.id, c.first));
        ASSERT_NE(key, nullptr) << c.id;
        // The caption is taken to be the last item of the first page, and the cast makes sure that
        // it is a text at all.
        auto* text = dynamic_cast<TextHolder*>(key->Common().LastItemOfPage(0));
        ASSERT_NE(text, nullptr) << c.id;
        EXPECT_EQ(text->GetText(), c.text) << c.id << " " << c.first;
    }
}

TEST_F(ButtonsKeyboardTest, DialogListBoxReadsItsStylesAndNoPagesAndBecomesTheHostsListArea)
{
    ProjectWriter::ItemPage page;
    // The two colours are different in each channel, so a swapped order would show: red 1, green
    // 2, blue 3 and alpha 255 must arrive as 0xFF010203, with alpha on top.
    page.picture.colour1 = {1, 2, 3, 255};
    page.text.colour2 = {9, 8, 7, 255};
    // Two item pages are written although the list box is to end up with no items. They must not
    // appear as children of the list or disturb the record after it.
    ProjectWriter::ObjectRecord& record = screen.Add(Records::Button(kKeyBox, KeyFunction(1172), 5, {page, page}));
    record.Header().frameStyle = 4;
    // An ordinary key behind the list box shows that the reader stands at the right place again
    // after the first record.
    screen.Add(Records::Button(kKeyBox, KeyFunction(1190, 1190), 0, {ProjectWriter::ItemPage{}}));
    const std::vector<CGUIObject*> objects = Read();
    ASSERT_EQ(objects.size(), 2u);
    // Stops the test if the factory was not asked, because the record compared below would then be
    // an empty one.
    ASSERT_EQ(lists->made, 1);
    EXPECT_EQ(lists->givenHost, &host);
    EXPECT_EQ(lists->given.control.background, 0xFF010203u);
    EXPECT_EQ(lists->given.text.textColour, 0xFF090807u);
    EXPECT_EQ(lists->given.frameStyle, 4);
    EXPECT_EQ(lists->given.itemSource, 77u);
    EXPECT_EQ(lists->given.option1, 1);
    EXPECT_EQ(lists->given.option2, 2);
    EXPECT_EQ(host.calls, std::vector<std::string>{"list area"});
    auto* list = dynamic_cast<ScreenObjectBase*>(objects[0]);
    ASSERT_NE(list, nullptr);
    // The host must receive the control that the factory made, as this is the object that stands
    // in the screen.
    EXPECT_EQ(host.last, &list->Common());
    EXPECT_EQ(list->Common().ItemCount(), 0u) << "the list box reads no item pages";
    EXPECT_NE(dynamic_cast<ClickableObjectBase*>(objects[1]), nullptr) << "the next record reads as usual";
}

} // namespace
