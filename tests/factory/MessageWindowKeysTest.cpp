// The runner the module factory makes hands the message list a maker of picture keys: the
// message-list window's keys show the project's standard pictures 9 to 11, the fatal-error
// window's "OK" is a captioned picture, and a tap on each acts as the plain keys did. A project
// without those pictures keeps the plain keys.

#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "objects/pictures/AnimatedPicture.h"
#include "objects/pictures/PictureObject.h"
#include "objects/text/TextHolder.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUITableView.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectRoot.h"
#include "services/SystemMessageFatalWindow.h"
#include "services/SystemMessageList.h"
#include "services/SystemMessageListWindow.h"
#include "shell/WindowWin.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/TinyBitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The tag table is sized to this id plus one, so it is the table's last valid index.
constexpr uint16_t kConfirmedMessage = 20;
// One pixel in the kit's 16.16 fixed-point units. Key rectangles and sizes come in these units,
// while mouse events take whole pixels, so tests multiply or divide by it: 50 px is 0x320000.
constexpr uint32_t kPx = 0x10000;

// A 2 x 2 grey 24-bit picture.
class MessageWindowKeysTest : public testing::Test {
protected:
    // Lays out the project on disk and then points the root at it. The runner is left to
    // StartRunner, so a test can still add pictures or a key-text file that must exist beforehand.
    MessageWindowKeysTest()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        std::filesystem::create_directories(dir.Path() / "appl" / "lang");
        std::filesystem::create_directories(dir.Path() / "appl" / "bmp");
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before anything reads it. The same holds for the printer file below.
        std::ofstream(dir.Path() / "appl" / "lang" / "Texts_00.xml") << "";
        // The factory's printer reads the project's printer file when the runner starts.
        std::ofstream(dir.Path() / "appl" / "panel.pcl") << "#T1# <LPT1:>\r\n";
        root.SetProjectDirectory(dir.Path().string() + "/");
        root.SetVisualizationName("Local");
        root.SetDisplayWidth(800);
        root.SetDisplayHeight(480);
        // Gives ids 0 to 20 the same neutral entry; the next line then changes byte 4 of entry 20
        // alone.
        root.GetSystemMessageTagTable().entries.resize(kConfirmedMessage + 1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
        root.GetSystemMessageTagTable().entries[kConfirmedMessage][4] = 0x04; // into the confirmation list
    }
    ~MessageWindowKeysTest() override
    {
        // The runner goes before the command queue is cleared, so commands posted during its
        // teardown are dropped too. Queue and device settings are process-wide and would otherwise
        // reach the next test.
        runner.reset();
        CGUICommandHandler::GetInstance().Clear();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    // Pictures 1 to 3 with files; standard pictures 9, 10 and 11 name them.
    void GivePictures()
    {
        // Four images, because the numbers run from 0 to 3 and number 0 is only a placeholder
        // without a file.
        root.SetImageCount(4);
        root.GetImageNameTable().Insert(0, "");
        // The table has 23 entries of four bytes, indexed by standard picture number. For i = 1
        // the loop writes byte (8 + 1) * 4 = 36, the first byte of entry 9; entries that are not
        // written stay zero.
        std::array<uint8_t, 23 * 4> table{};
        for (uint32_t i = 1; i <= 3; ++i) {
            const std::string name = "key" + std::to_string(i) + ".bmp";
            root.GetImageNameTable().Insert(i, name);
            TestSupport::WriteTinyBitmap(dir.Path() / "appl" / "bmp" / name);
            table[(8 + i) * 4] = static_cast<uint8_t>(i);
        }
        root.SetImageIdTable(table.data());
    }

    // Call it after GivePictures where pictures are wanted. It returns void because the ASSERT
    // macros need that. The three entries "plc 1" to "plc 3" go in once the runner exists, and the
    // list shows the newest first, so row 0 is "plc 3".
    void StartRunner()
    {
        auto window = std::make_shared<Wnd::WindowWin>(800, 480, "class", "title", 0, nullptr, false, true);
        runner = std::dynamic_pointer_cast<RunnerGUIImpl>(factory->CreateRunner(root, window));
        ASSERT_NE(runner, nullptr);
        SystemMessageList& list = SystemMessageList::Instance();
        for (uint64_t serial = 1; serial <= 3; ++serial) {
            list.AddToConfirmList(kConfirmedMessage, "plc " + std::to_string(serial), 2, serial);
        }
    }

    // A finger put down and lifted in the middle of the key.
    void Tap(CGUIObject* key)
    {
        // Only the key's rectangle is used; the events carry just a point, so the key must really
        // lie there to react. For a key from 9 to 59 px the middle is (9 + 59) / 2 = 34, computed
        // in fixed point and cut to whole pixels last.
        const CGUIRect box = key->GetAbsRect();
        const int x = static_cast<int>((box.GetX1() + box.GetX2()) / 2 / kPx);
        const int y = static_cast<int>((box.GetY1() + box.GetY2()) / 2 / kPx);
        CGUIEventHandler& events = CGUIEventHandler::GetInstance();
        events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonDown, x, y, true), *runner);
        events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonUp, x, y, false), *runner);
    }

    // Reads the confirmation list in its own order, by index, until GetConfirmEntry reports that
    // there is no such entry. An empty list gives an empty vector.
    static std::vector<std::string> ConfirmTexts()
    {
        std::vector<std::string> texts;
        std::string text;
        int32_t level = 0;
        for (size_t i = 0; SystemMessageList::Instance().GetConfirmEntry(i, text, level); ++i) {
            texts.push_back(text);
        }
        return texts;
    }

    // The order of these members matters: root's initialiser uses factory and the address of
    // rtMode, so both come before it. Destruction runs backwards, so the directory outlives
    // everything that may read from it.
    TestSupport::TempDir dir;
    uint32_t rtMode = 0;
    std::shared_ptr<Factory::VRN> factory = Factory::VRN::Create(0);
    ProjectRoot root{false, true, false, false, factory, nullptr, nullptr, nullptr, &rtMode};
    std::shared_ptr<RunnerGUIImpl> runner;
};

// The kit image the key shows: its one picture item's.
int32_t ShownImage(CGUIObject* key)
{
    // Returns -1 when the key is not a PictureObject or when the last item on its current page is
    // not a picture, so a plain key can't be mistaken for one showing image 0.
    auto* picture = dynamic_cast<PictureObject*>(key);
    if (picture == nullptr) {
        return -1;
    }
    auto* image = dynamic_cast<AnimatedPicture*>(picture->Common().LastItemOfPage(picture->Common().CurrentPage()));
    return image != nullptr ? image->CurrentImage() : -1;
}

} // namespace

// Follows one list through two windows: confirm a single row, close, reopen, confirm the rest.
TEST_F(MessageWindowKeysTest, TheListWindowsKeysAreTheStandardPicturesAndActAsBefore)
{
    GivePictures();
    StartRunner();
    SystemMessageList& list = SystemMessageList::Instance();
    ASSERT_TRUE(list.OpenWindow());
    SystemMessageListWindow* window = list.GetListWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetRowCount(), 3u);

    // Standard picture 9 confirms a row, 10 confirms all, 11 closes: pictures 1, 2 and 3.
    const std::array<std::pair<CGUIObject*, int32_t>, 3> keys = {{
        {window->GetRowButton(0), 1}, {window->GetConfirmAllButton(), 2}, {window->GetCloseButton(), 3}}};
    // The expected value is asked from the runner, since the kit's image number need not equal the
    // project's picture number.
    for (const auto& [key, picture] : keys) {
        ASSERT_NE(dynamic_cast<PictureObject*>(key), nullptr) << "picture " << picture;
        EXPECT_EQ(ShownImage(key), runner->GetImage(picture, false)) << "picture " << picture;
        // Without this check two zeros would satisfy the comparison above.
        EXPECT_NE(ShownImage(key), 0);
    }
    EXPECT_EQ(window->GetCloseButton()->GetWidth(), 50 * kPx);
    EXPECT_EQ(window->GetCloseButton()->GetRelXPos(), 9 * kPx) << "frame + 7, as the plain key";

    // Row 1 is "plc 2". Confirming hides the row but leaves its neighbours' indices alone, and
    // after the close only "plc 3" and "plc 1" remain in the list.
    Tap(window->GetRowButton(1));
    EXPECT_TRUE(window->IsRowHidden(1));
    EXPECT_FALSE(window->IsRowHidden(0));
    Tap(window->GetCloseButton());
    EXPECT_EQ(list.GetListWindow(), window) << "the window closes in the next frame step";
    // Runs the close command that the tap queued. The window pointer must not be followed after
    // this, so the checks below ask the list instead.
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(list.GetListWindow(), nullptr);
    EXPECT_EQ(ConfirmTexts(), (std::vector<std::string>{"plc 3", "plc 1"}));

    // The new window holds the two entries left over, so rows 0 and 1 are all there is to confirm.
    ASSERT_TRUE(list.OpenWindow());
    Tap(list.GetListWindow()->GetConfirmAllButton());
    EXPECT_TRUE(list.GetListWindow()->IsRowHidden(0));
    EXPECT_TRUE(list.GetListWindow()->IsRowHidden(1));
    // Closing directly takes effect at once, without a pass of the command queue.
    list.GetListWindow()->Close();
    EXPECT_TRUE(ConfirmTexts().empty());
}

// The list's column titles are its own: a key-text file of the language with "data" entries of
// any id does not replace them.
TEST_F(MessageWindowKeysTest, TheListsColumnTitlesAreItsOwnWhateverTheKeyTextFileHolds)
{
    // The last folder is the visualization name set in the fixture; the file has to be there
    // before the runner starts.
    const std::filesystem::path visualization = dir.Path() / "appl" / "mgf" / "Local";
    std::filesystem::create_directories(visualization);
    std::ofstream(visualization / "syskeytext.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<syskeytext>\n"
                                                       "  <fileversion minor=\"3\" major=\"1\"/>\n";
    // Appends to what the first stream wrote, which is already closed and on disk by now.
    std::ofstream(visualization / "syskeytext.xml", std::ios::app)
        << "  <data id=\"-105\" text=\"Meldung\"/>\n  <data id=\"-106\" text=\"Quittieren\"/>\n</syskeytext>\n";
    StartRunner();
    // Guards the test itself: if the file had not been read, the title checks below would pass
    // without proving anything.
    ASSERT_EQ(runner->GetSysKeyText().GetKeyText(-105, 0), "Meldung") << "the file was read";
    SystemMessageList& list = SystemMessageList::Instance();
    ASSERT_TRUE(list.OpenWindow());
    const CGUITableView* table = list.GetListWindow()->GetTable();
    ASSERT_EQ(table->GetColumnCount(), 2u);
    EXPECT_EQ(table->GetColumnTitle(0).ToUtf8(), "Message");
    EXPECT_EQ(table->GetColumnTitle(1).ToUtf8(), "Confirm");
    list.GetListWindow()->Close();
}

// Press and release are sent by hand rather than with Tap, because the new entry has to arrive
// between them.
TEST_F(MessageWindowKeysTest, ARowKeyThatGoesWhileHeldHidesNothing)
{
    GivePictures();
    StartRunner();
    SystemMessageList& list = SystemMessageList::Instance();
    ASSERT_TRUE(list.OpenWindow());
    SystemMessageListWindow* window = list.GetListWindow();
    // The rectangle is copied before the rows are remade, as the key it came from does not survive
    // that. The release then lands on the same point, where a key that never saw the press may now
    // be.
    const CGUIRect box = window->GetRowButton(1)->GetAbsRect();
    const int x = static_cast<int>((box.GetX1() + box.GetX2()) / 2 / kPx);
    const int y = static_cast<int>((box.GetY1() + box.GetY2()) / 2 / kPx);
    CGUIEventHandler& events = CGUIEventHandler::GetInstance();
    events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonDown, x, y, true), *runner);
    // A new entry while the finger rests on the key: the rows are made anew, the held key goes.
    list.AddToConfirmList(kConfirmedMessage, "plc 4", 2, 4);
    events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonUp, x, y, false), *runner);
    // Four rows show that the window did take in the new entry while the press was held.
    ASSERT_EQ(window->GetRowCount(), 4u);
    for (size_t row = 0; row < 4; ++row) {
        EXPECT_FALSE(window->IsRowHidden(row)) << row;
    }
}

TEST_F(MessageWindowKeysTest, TheFatalWindowsOkIsACaptionedPicture)
{
    StartRunner();
    SystemMessageList& list = SystemMessageList::Instance();
    int shutdowns = 0;
    // Copies the current context and swaps only the shutdown call, so the rest works as the runner
    // set it up. ContextNow is dereferenced, so a context must already be in place.
    SystemMessageList::Context context = *list.ContextNow();
    context.shutdown = [&shutdowns] { ++shutdowns; };
    list.SetContext(context);
    list.Add(1, "disk gone", 2, 1);
    // The queued commands have to run before the fatal window can be fetched.
    CGUICommandHandler::GetInstance().Process();
    SystemMessageFatalWindow* window = list.GetFatalWindow();
    ASSERT_NE(window, nullptr);
    auto* ok = dynamic_cast<ImageObject*>(window->GetOkButton());
    ASSERT_NE(ok, nullptr);
    // On this key the last item of the page is the caption, where ShownImage expects a picture on
    // the list window's keys.
    auto* caption = dynamic_cast<TextHolder*>(ok->Common().LastItemOfPage(ok->Common().CurrentPage()));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetText(), "OK");
    EXPECT_EQ(ok->GetWidth(), 50 * kPx);
    // Top plus height is the key's lower edge, which must lie 5 px above the bottom of the window.
    EXPECT_EQ(ok->GetRelYPos() + ok->GetHeight(), window->GetHeight() - 5 * kPx);
    Tap(ok);
    EXPECT_EQ(shutdowns, 1);
}

// GivePictures is left out on purpose, so the standard picture table is never filled.
TEST_F(MessageWindowKeysTest, WithoutTheStandardPicturesTheWindowKeepsItsPlainKeys)
{
    StartRunner();
    ASSERT_TRUE(SystemMessageList::Instance().OpenWindow());
    SystemMessageListWindow* window = SystemMessageList::Instance().GetListWindow();
    for (CGUIObject* key : {window->GetRowButton(0), window->GetConfirmAllButton(), window->GetCloseButton()}) {
        EXPECT_NE(dynamic_cast<SystemMessageButton*>(key), nullptr);
    }
    Tap(window->GetRowButton(0));
    EXPECT_TRUE(window->IsRowHidden(0)) << "the plain key acts as before";
}
