// The keyboard as a pop-up screen: a hidden-text entry stays masked except while the reveal key
// is held and never reaches a log in the clear; the position the operator moved a keyboard to is
// kept in AppState; a keyboard screen file is read into the keyboard its keys register with.

#include "KeyboardTestSupport.h"

#include "communication/CommunicationDirectory.h"
#include "controls/keyboards/KeyboardScreenReader.h"
#include "controls/keyboards/TextKeyboardScreens.h"
#include "objects/pictures/PictureObject.h"
#include "objects/reading/ObjectReaderTable.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenObjectTypes.h"
#include "shell/AppStateStore.h"
#include "shell/Configuration.h"
#include "tags/StringTagValue.h"
#include "tags/UserLoggerAbs.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenFile.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <string>
#include <vector>

namespace {

using namespace KeyboardTest;

// Every tag change line the user action log would write.
class RecordingUserLog final : public UserLoggerAbs {
public:
    // Installs itself as the user log for as long as the object lives. The destructor clears the
    // slot again, so no later change is sent to a destroyed recorder.
    RecordingUserLog() { Install(this); }
    ~RecordingUserLog() override { Install(nullptr); }
    // Answers yes so that callers which ask first do write their lines; otherwise an empty list
    // would prove nothing about masking.
    bool IsLoggingTagChanges() const override { return true; }
    // The new value comes first in the parameters but the line is written old to new, the same way
    // round as for string tags.
    void LogTagChange(DisplayableValue& newValue, DisplayableValue& oldValue) override
    {
        lines.push_back(oldValue.GetText() + " -> " + newValue.GetText());
    }
    void LogStringTagChange(const StringTagValue&, const std::string& oldText, const std::string& newText) override
    {
        lines.push_back(oldText + " -> " + newText);
    }

    std::vector<std::string> lines;
};

class KeyboardPasswordTest : public KeyboardFixture {
protected:
    // Gives the tag a known old text that must not show up in the log later. The write helper is
    // shared by the whole process, so the destructor takes it out again for the tests that follow.
    KeyboardPasswordTest()
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
        password.SetFromString("old");
    }
    ~KeyboardPasswordTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }

    // What the entry child would show: the display text through the keyboard's mask.
    std::string EntryShown() const { return keyboard->GetShownText(true, keyboard->GetDisplayText()); }

    // The keyboard is opened twice on purpose. The first opening creates it with its target, and
    // password mode can be set only on that target, so a second opening is needed for an entry
    // that starts with the mode on. The log is emptied last, so that it holds only what the test
    // itself causes.
    void OpenPassword()
    {
        OpenOn(password);
        target->SetPasswordMode(true, false);
        keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
        log.lines.clear();
    }

    StringTagValue password{16, DataModel::StrEncoding::Utf8};
    RecordingUserLog log;
    TestSupport::MessageRecorder messages;
};

// Pressing and releasing the reveal key both call ToggleReveal, so the state depends on the calls
// coming in pairs. A covering pop-up or the end of an entry may swallow the release, and the test
// leaves the key pressed in both situations to show that the mask comes back regardless.
TEST_F(KeyboardPasswordTest, TheEntryShowsOnlyWhileTheRevealKeyIsHeld)
{
    OpenPassword();
    Type("s3cret");
    EXPECT_EQ(EntryShown(), "******") << "one star for each typed character";
    keyboard->ToggleReveal(); // pressed
    EXPECT_EQ(EntryShown(), "s3cret");
    keyboard->ToggleReveal(); // released
    EXPECT_EQ(EntryShown(), "******");

    keyboard->ToggleReveal();
    keyboard->NotifyCovered();
    EXPECT_EQ(EntryShown(), "******") << "a pop-up over the keyboard masks it again";
    // Revealed again and left so, which means the single star after reopening comes from the reset
    // and not from a toggle.
    keyboard->ToggleReveal();
    keyboard->EndEntry();
    keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(keyboard->GetShownText(true, "x"), "*") << "the next entry starts masked";
}

// With reveal state 0 the mask shows one star per character. With state 1 it is four stars whether
// one or twelve characters were typed, so it gives away nothing about the length.
TEST_F(KeyboardPasswordTest, TheMaskFollowsTheTypedLengthUnlessARevealModeHasNoIndicator)
{
    OpenPassword();
    // The two-byte row splits its literal because a hex escape takes in every hex digit that
    // follows: written in one piece, the b would become part of the escape.
    const struct {
        const char* typed;
        std::uint16_t revealState;
        const char* shown;
    } cases[] = {
        {"", 0, ""},
        {"abcdefghijkl", 0, "************"},
        {"\xc3\xa4" "b", 0, "**"}, // a two-byte character is one star
        {"abcdefghijkl", 1, "****"},
        {"a", 1, "****"},
    };
    for (const auto& c : cases) {
        keyboard->SetRevealState(c.revealState);
        EXPECT_EQ(keyboard->GetShownText(true, c.typed), c.shown) << c.typed << " reveal " << c.revealState;
        // The first argument says whether the text is the entry. Any other text of the keyboard
        // passes through unmasked in every reveal state.
        EXPECT_EQ(keyboard->GetShownText(false, c.typed), c.typed) << "not an entry text";
    }
}

// One backspace after abc empties the entry instead of leaving ab, since the operator could not
// see which characters remain. The entry pw12 then reaches the tag in the clear, while the change
// line holds neither the new nor the old text.
TEST_F(KeyboardPasswordTest, AHiddenEntryIsClearedByBackspaceAndLoggedMasked)
{
    OpenPassword();
    Type("abc\b");
    EXPECT_EQ(keyboard->GetDisplayText(), "") << "a hidden entry that cannot be seen is cleared";
    Type("pw12");
    ASSERT_TRUE(keyboard->Accept(true));
    EXPECT_EQ(password.ToString(), "pw12");
    // Exactly one line: the change must still be logged, only masked. An absent line would satisfy
    // the searches below without showing anything.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].find("pw12"), std::string::npos) << log.lines[0];
    EXPECT_EQ(log.lines[0].find("old"), std::string::npos) << log.lines[0];
    for (const std::string& text : messages.Texts()) {
        EXPECT_EQ(text.find("pw12"), std::string::npos) << text;
    }
}

// Counts what the opener is told.
class CountingCompletion final : public KeyboardCompletion {
public:
    void Accepted() override { ++accepted; }
    void Cancelled() override { ++cancelled; }
    int accepted = 0;
    int cancelled = 0;
};

// Follows the order of calls for closing: CanClose, then ReleaseFocus, then CommitEntry or
// DiscardEntry. An entry of 250 against a limit of 100 is clamped and refused once so the operator
// can see the changed number, and the second request goes through with 100. The opener is told
// once for each way of closing.
TEST_F(KeyboardPasswordTest, ThePopupStackClosesTheKeyboardInItsOrder)
{
    NumericValue<std::int16_t>& tag = MakeTag<std::int16_t>(1, 0, 100);
    CountingCompletion opener;
    OpenOn(tag);
    // Opened again with the opener passed in, so that it is the one told how the entry ends.
    keyboard->Open(&display, target.get(), nullptr, &opener, nullptr);
    Type("250");
    EXPECT_FALSE(keyboard->CanClose(true)) << "clamped to 100: stays open";
    EXPECT_TRUE(keyboard->CanClose(true));
    keyboard->ReleaseFocus();
    EXPECT_FALSE(keyboard->IsEntryActive());
    keyboard->CommitEntry();
    EXPECT_EQ(tag.GetValue(), 100);
    EXPECT_EQ(opener.accepted, 1);

    keyboard->Open(&display, target.get(), nullptr, &opener, nullptr);
    Type("7");
    EXPECT_TRUE(keyboard->CanClose(false)) << "a cancel closes without writing";
    keyboard->ReleaseFocus();
    keyboard->DiscardEntry();
    // The 7 is dropped and the tag keeps the 100 from the first round, so a cancel leaves no trace
    // in the value.
    EXPECT_EQ(tag.GetValue(), 100);
    EXPECT_EQ(opener.cancelled, 1);
}

// An AppState kept in memory.
class MemoryAppState final : public AppStateStore {
protected:
    // Reports success without storing anything, so the settings exist only as long as the object.
    bool Write() override { return true; }
};

TEST_F(KeyboardPasswordTest, AMovedKeyboardKeepsItsPositionInAppState)
{
    auto store = std::make_unique<MemoryAppState>();
    // Taken before the store is moved into the configuration. Moving the pointer does not move the
    // object, so the reference stays good while config lives.
    AppStateStore& state = *store;
    Configuration config(ConfigurationSource{}, std::move(store));
    PopupPositionMap positions;
    services.positions = &positions;
    services.config = &config;
    // Screen id 100 is no system id, so kind 22 decides and the code is 65009. That code, not the
    // 100, is the key for the saved position.
    OpenOn(MakeTag<std::int16_t>(0, 0, 10), 0, 0, 100, 22);
    keyboard->PlaceForOpening(0, 0, 5);
    keyboard->SetXPos(40 * kPx);
    keyboard->SetYPos(30 * kPx);
    keyboard->EndEntry();
    EXPECT_EQ(state.GetText("General.KeyboardPos65009"), "40 30") << "kept under the keyboard code";
    ASSERT_TRUE(positions.contains(65009));
    // The same position is held in two units: the stored text counts pixels, 40 and 30, while the
    // map in memory holds multiples of kPx.
    EXPECT_EQ(positions.at(65009).x, 40 * kPx);
}

// A key of a keyboard screen file: a picture that registers as the entry display.
class TestEntryKey final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    // Reads nothing from the stream, so a record with an empty body is enough for it. The key host
    // is null when the object is not being read into a keyboard, and then the picture is placed
    // without being registered.
    ScreenObjectInterface* Deserialize(ProjectStream&) override
    {
        auto* picture = new ImageObject(Context().parent, Context().tagBinder, Header());
        Place(picture->Common(), *picture, true);
        if (Environment().keyHost != nullptr) {
            Environment().keyHost->RegisterFunctionButton(picture->Common(), 1185);
        }
        return &picture->Common();
    }
};

class KeyboardReaderTest : public KeyboardFixture {
protected:
    // Each Button record in a file is turned into a TestEntryKey here, which is how the tests get
    // keys that register.
    KeyboardReaderTest()
    {
        // Files are opened by their own path, not under a device root.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        readers.Add<TestEntryKey>(ScreenObjectType::Button);
    }
    // No value at all removes the setting, whereas the empty path used during the test is itself a
    // setting.
    ~KeyboardReaderTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Writes a screen file with the given kind and number of equal keys. The name is built from
    // the kind alone, so a second call with the same kind replaces the earlier file, and a test
    // can tell from the key count whether the file was read again.
    std::filesystem::path Write(std::uint8_t kind, int keys)
    {
        ProjectWriter::ScreenFile file;
        file.Settings().rect = {0, 0, 200, 120};
        file.Settings().kind = kind;
        for (int i = 0; i < keys; ++i) {
            file.Add(ProjectWriter::ScreenRecords::Raw(ScreenObjectType::Button, {10, 10, 60, 40}, {}));
        }
        const std::filesystem::path path = dir / ("Keyboard_" + std::to_string(kind) + ".mgf");
        ProjectWriter::WriteFileBytes(path.string(), file.Build());
        return path;
    }

    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ObjectReaderTable readers;
};

// Follows one keyboard from the file to a bound key. The key registers with its keyboard while it
// is being read, and after opening, reloading and entering a character it holds a helper. Reading
// layout 65201 into the same keyboard changes its id and leaves one child, so keys are replaced
// and not added up.
TEST_F(KeyboardReaderTest, KeysOfTheFileRegisterWithTheKeyboardTheyAreReadInto)
{
    KeyboardScreenReader reader(readers, ObjectReadEnvironment{});
    NumericValue<std::int32_t>& tag = MakeTag<std::int32_t>(5, 0, 100);
    DisplayableValue value(&tag, 0, nullptr, 0, 0);
    KeyboardOpening opening;
    opening.screenWord = 65200;
    opening.value = &value;
    std::unique_ptr<SubscribedControl> read = reader.ReadKeyboard(&display, nullptr, Write(6, 1), opening);
    auto* typed = dynamic_cast<TypedKeyboardScreen*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetValueTypeCode(), TagTypeInt32) << "the class of the edited value's type";
    ASSERT_EQ(typed->GetNumberOfChildren(), 1u);
    typed->Open(&display, &value, nullptr, nullptr, nullptr);
    // Loads the tag's value into the entry before the first key, so the typed 7 acts on a keyboard
    // that already has something to show.
    typed->ReloadFromTarget();
    typed->EnterCharacter(U'7');
    auto* key = dynamic_cast<ImageObject*>(typed->GetChild(0));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->Common().HasHelper()) << "the entry display is bound to the keyboard";

    // Another layout replaces the keys; the registrations of the old ones go with them.
    ASSERT_TRUE(reader.ReadLayoutInto(*typed, nullptr, Write(6, 1), 65201));
    EXPECT_EQ(typed->GetId(), 65201);
    ASSERT_EQ(typed->GetNumberOfChildren(), 1u);
    typed->RefreshSubscribers();
    typed->EnterCharacter(U'8');
    EXPECT_TRUE(dynamic_cast<ImageObject&>(*typed->GetChild(0)).Common().HasHelper());

    // With no value the type code in the opening decides the class. Without this the reader would
    // go on using the 32-bit tag.
    opening.value = nullptr;
    opening.valueTypeCode = TagTypeBool;
    read = reader.ReadKeyboard(&display, nullptr, Write(6, 0), opening);
    ASSERT_NE(dynamic_cast<BoolKeyboardScreen*>(read.get()), nullptr) << "without a value: the type the opener gave";
    EXPECT_TRUE(messages.Texts().empty());
    read.reset();
}

// Layouts are kept under their code. The file is rewritten with three keys before 65200 is asked
// for again, so getting one key back shows that the kept layout was used.
TEST_F(KeyboardReaderTest, ALayoutShownBeforeComesBackWithoutBeingReadAgain)
{
    KeyboardScreenReader reader(readers, ObjectReadEnvironment{});
    NumericValue<std::int32_t>& tag = MakeTag<std::int32_t>(5, 0, 100);
    DisplayableValue value(&tag, 0, nullptr, 0, 0);
    KeyboardOpening opening;
    opening.screenWord = 65200;
    opening.value = &value;
    std::unique_ptr<SubscribedControl> read = reader.ReadKeyboard(&display, nullptr, Write(6, 1), opening);
    auto* kept = dynamic_cast<KeyboardScreenBase*>(read.get());
    ASSERT_NE(kept, nullptr);
    // Remembered as a plain pointer to compare identity later: the same address means the key was
    // set aside with its layout and not built anew.
    CGUIObject* firstKey = kept->GetChild(0);

    ASSERT_TRUE(reader.ReadLayoutInto(*kept, nullptr, Write(6, 2), 65201));
    EXPECT_EQ(kept->GetNumberOfChildren(), 2u);
    ASSERT_TRUE(reader.ReadLayoutInto(*kept, nullptr, Write(6, 3), 65200));
    ASSERT_EQ(kept->GetNumberOfChildren(), 1u) << "the kept keys, not the file's three";
    EXPECT_EQ(kept->GetChild(0), firstKey);
    kept->Open(&display, &value, nullptr, nullptr, nullptr);
    kept->ReloadFromTarget();
    kept->EnterCharacter(U'7');
    EXPECT_TRUE(dynamic_cast<ImageObject&>(*firstKey).Common().HasHelper()) << "its registration came back with it";
    // The directory has to be switched along with the keys. If the objects of both layouts stayed
    // listed, this would be three.
    EXPECT_EQ(kept->GetDirectory().ObjectsOf(ScreenObjectType::Button).size(), 1u);
    read.reset();
}

// A screen of kind 0 and a missing file both yield null, and each leaves one message, so a caller
// needs to test only the pointer.
TEST_F(KeyboardReaderTest, AScreenThatIsNoKeyboardIsRefused)
{
    KeyboardScreenReader reader(readers, ObjectReadEnvironment{});
    KeyboardOpening opening;
    EXPECT_EQ(reader.ReadKeyboard(&display, nullptr, Write(0, 1), opening), nullptr);
    EXPECT_EQ(reader.ReadKeyboard(&display, nullptr, dir / "missing.mgf", opening), nullptr);
    EXPECT_EQ(messages.Texts().size(), 2u);
}

TEST_F(KeyboardReaderTest, TheDirectEntryKeyboardsAreBuiltWithoutAFile)
{
    KeyboardScreenReader reader(readers, ObjectReadEnvironment{});
    NumericValue<std::int32_t>& tag = MakeTag<std::int32_t>(5, 0, 100);
    DisplayableValue value(&tag, 0, nullptr, 0, 0);
    KeyboardOpening opening;
    opening.value = &value;
    // These three codes never need the file, which the missing path proves. Each still becomes a
    // full keyboard object, only without keys.
    for (const int id : {65010, 65011, 65012}) {
        opening.screenWord = static_cast<std::uint16_t>(id);
        std::unique_ptr<SubscribedControl> built = reader.ReadKeyboard(&display, nullptr, dir / "missing.mgf", opening);
        ASSERT_NE(dynamic_cast<KeyboardScreenBase*>(built.get()), nullptr) << id;
        EXPECT_EQ(built->GetNumberOfChildren(), 0u) << id;
        EXPECT_EQ(built->GetWidth(), 0) << id << ": no area of its own, so it blocks no touches";
    }
    EXPECT_TRUE(messages.Texts().empty()) << "a missing file is no fault for these";

    opening.screenWord = 65009;
    // The same missing path now gives null and the first message. The list was empty just before,
    // so that message comes from this call.
    EXPECT_EQ(reader.ReadKeyboard(&display, nullptr, dir / "missing.mgf", opening), nullptr);
    EXPECT_EQ(messages.Texts().size(), 1u) << "every other keyboard needs its file";
}

} // namespace
