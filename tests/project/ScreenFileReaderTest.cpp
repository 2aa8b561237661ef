// Screen files the project writer wrote, read by the screen file reader into the inert objects
// that stand in for the screen objects: the header's settings, the objects and their containers,
// whole and step by step, the linked screens of the companion file, and files that cannot be read.

#include "platform/os/DeviceConfig.h"
#include "project/InertScreenFactory.h"
#include "project/ProjectTableReaders.h"
#include "project/RecordPartReaders.h"
#include "project/ScreenDeserializer.h"
#include "project/ScreenNameTable.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "utility/SystemMessageTypes.h"

#include <gtest/gtest.h>

#include <map>

using namespace ProjectWriter;
namespace Records = ProjectWriter::ScreenRecords;

namespace {

// A rectangle of 20 by 10 with its upper left corner at x, y, so At(80, 0) is {80, 0, 100, 10}.
// The sums are computed as int and must be cast back, as braces do not allow narrowing.
PixelRect At(int16_t x, int16_t y) { return {x, y, static_cast<int16_t>(x + 20), static_cast<int16_t>(y + 10)}; }

// Stamps an object number on a record, so that a test can tell which of several records of one
// type was built.
ObjectRecord Numbered(ObjectRecord record, uint32_t number)
{
    record.Header().objectNumber = number;
    return record;
}

ObjectRecord LineAt(int16_t x, uint32_t number) { return Numbered(Records::Line(At(x, 0), {}), number); }

class ScreenFileReaderTest : public testing::Test {
protected:
    // The device configuration is one instance shared by the whole process. The destructor resets
    // the root so that the setting does not leak into tests that run later.
    ScreenFileReaderTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~ScreenFileReaderTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Writes the screen (cut to `keep` bytes when given) and opens it.
    void Open(std::optional<std::size_t> keep = std::nullopt)
    {
        // The file is built from the current state of screen on every call, so a test may change
        // the screen and open it again. An ASSERT that fails in here leaves just this helper; the
        // calling test goes on.
        std::vector<uint8_t> bytes = screen.Build();
        if (keep) {
            bytes.resize(*keep);
        }
        WriteFileBytes(Path(), bytes);
        // The stream is a member and may still be open from an earlier call within the same test.
        stream.Close();
        ASSERT_TRUE(stream.Open(Path()));
    }
    std::string Path() const { return (dir / "Screen_1.mgf").string(); }

    std::unique_ptr<ScreenDeserializer> Reader(int kind = ScreenDeserializer::kAnyKind)
    {
        // The context is put together at the time of the call. A test that needs another companion
        // path or other screen names must set them first. The text callback and the names pointer
        // refer to the fixture, so a reader must not outlive it.
        ScreenReadContext context;
        // An id without an entry gives an empty text; at() alone would throw.
        context.text = [this](uint32_t id) { return texts.count(id) ? texts.at(id) : std::string(); };
        context.prefetch = std::make_shared<PrefetchFile>(companionPath);
        context.screenNames = &names;
        return std::make_unique<ScreenDeserializer>(factory, context, nullptr, 7, kind);
    }
    // Reads the whole screen; the container made for it, or null.
    std::unique_ptr<InertScreen> ReadWhole(bool expected = true)
    {
        // The result of Read is compared with the expectation, but the container is handed over
        // either way, so a caller has to check for null when no container was made.
        auto reader = Reader();
        EXPECT_EQ(reader->Read(stream), expected);
        container = reader->TakeContainer();
        // The factory of this fixture makes InertScreen containers, which is what makes the
        // downcast valid. release() passes the ownership on, so the object has a single owner
        // after the cast.
        return std::unique_ptr<InertScreen>(static_cast<InertScreen*>(container.release()));
    }

    // Must stay declared before companionPath, whose initialiser uses it; members are initialised
    // in the order of their declaration.
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ScreenFile screen;
    ProjectStream stream;
    InertScreenFactory factory;
    ScreenNameTable names;
    // No test creates a file of this name. Screens of kind 1 do not need it, and LinkedScreensTest
    // puts the path of a real companion file here.
    std::string companionPath = (dir / "none.spf").string();
    std::map<uint32_t, std::string> texts;
    std::unique_ptr<ScreenContainerAbs> container;
};

// Lists the type ids of one level in reading order without descending into containers, so a nested
// object has to be looked for through its parent's children.
std::vector<uint16_t> Types(const std::vector<std::unique_ptr<InertScreenObject>>& objects)
{
    std::vector<uint16_t> types;
    for (const auto& object : objects) {
        types.push_back(object->TypeId());
    }
    return types;
}

} // namespace

TEST_F(ScreenFileReaderTest, ScreenWithoutObjectsKeepsItsSettingsAndName)
{
    screen.Settings().kind = 1; // read into a container: no linked screens
    screen.Settings().screenSaverMinutes = 2;
    screen.Settings().touchLockMinutes = 3;
    screen.Settings().colour = {10, 20, 30, 40};
    screen.Settings().rect = {-5, 0, 640, 480};
    screen.Settings().openScript = 4;
    screen.SetName("Start screen");
    Open();

    const auto read = ReadWhole();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Children().empty());
    EXPECT_EQ(read->Name(), "Start screen");
    // The file stores minutes and the header answers in milliseconds: 2 * 60000 = 120000 here, and
    // 3 * 60000 = 180000 for the touch lock.
    EXPECT_EQ(read->Header().ScreenSaverMs(), 120000u);
    EXPECT_EQ(read->Header().TouchLockMs(), 180000u);
    EXPECT_EQ(read->Header().colour, (Rgba{10, 20, 30, 40}));
    EXPECT_EQ(read->Header().rect, (RecordRect{-5, 0, 640, 480}));
    EXPECT_EQ(read->Header().openScript, 4);
    // The close script was not set above, and an unset script reads as 0xFFFF rather than 0.
    EXPECT_EQ(read->Header().closeScript, 0xFFFF);
    EXPECT_TRUE(messages.Messages().empty());
}

// The same file is read in one go and then step by step. Both ways must end with the same three
// objects, and the sub-screen's page shows when the deferred calls run.
TEST_F(ScreenFileReaderTest, ThreeObjectsAreReadWholeOrOneRecordPerStep)
{
    screen.Settings().kind = 1;
    screen.Add(Numbered(Records::SubScreen(At(0, 0), {}), 11));
    screen.Add(LineAt(40, 12));
    screen.Add(Numbered(Records::TextBox(At(80, 0), {}), 13));
    Open();

    const auto whole = ReadWhole();
    // 1020 is the sub-screen, 2 the line and 7 the text box. A wrong number of children ends the
    // test here, before they are indexed.
    ASSERT_EQ(Types(whole->Children()), (std::vector<uint16_t>{1020, 2, 7}));
    EXPECT_EQ(whole->Children()[1]->ObjectNumber(), 12u);
    EXPECT_EQ(whole->Children()[2]->Rect(), (RecordRect{80, 0, 100, 10}));
    EXPECT_EQ(whole->Children()[0]->ShownPage(), 1);

    // The second reader gets a newly opened stream, so nothing depends on where the first one left
    // off.
    Open();
    auto reader = Reader();
    std::vector<uint32_t> left;
    std::vector<int> pageOfSubScreen;
    for (int step = 0; step < 3; ++step) {
        // Three steps are enough for three records: the first step reads the screen header as well
        // as the first record, which is why two records are left after it.
        ASSERT_TRUE(reader->ReadStep(stream));
        left.push_back(reader->RecordsLeft());
        const auto* stepped = static_cast<InertScreen*>(reader->Container());
        pageOfSubScreen.push_back(stepped->Children()[0]->ShownPage());
    }
    EXPECT_EQ(left, (std::vector<uint32_t>{2, 1, 0}));
    // The deferred page call runs once the last record is read, not before.
    EXPECT_EQ(pageOfSubScreen, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(static_cast<InertScreen*>(reader->Container())->Children().size(), 3u);
}

// An unknown type ends the read for good but does not count as damage: Stopped() is true and
// Damaged() is false. The line after the unknown record must not appear, although its bytes are
// intact.
TEST_F(ScreenFileReaderTest, UnknownTypeIdStopsTheReadAndKeepsTheObjectsBeforeIt)
{
    for (const uint16_t unknown : {uint16_t{1018}, uint16_t{1026}, uint16_t{9}}) {
        SCOPED_TRACE(unknown);
        // The fixture's screen is used in every round, so it starts afresh; otherwise the records
        // of the previous round would still be in it.
        screen = ScreenFile();
        screen.Settings().kind = 1;
        screen.Add(Records::SubScreen(At(0, 0), {}));
        screen.Add(LineAt(0, 1));
        screen.Add(Records::Raw(unknown, At(0, 0), std::vector<uint8_t>(8)));
        screen.Add(LineAt(0, 2));
        Open();

        auto reader = Reader();
        EXPECT_FALSE(reader->Read(stream));
        EXPECT_TRUE(reader->Stopped());
        EXPECT_FALSE(reader->Damaged());
        const auto* read = static_cast<InertScreen*>(reader->Container());
        EXPECT_EQ(Types(read->Children()), (std::vector<uint16_t>{1020, 2}));
        // The deferred calls do not run after an unknown type.
        EXPECT_EQ(read->Children()[0]->ShownPage(), 0);
        // A further step must not pick up at the record after the unknown one.
        EXPECT_FALSE(reader->ReadStep(stream));
    }
    // An unknown record is the caller's to report.
    EXPECT_TRUE(messages.Messages().empty());
}

// The composite claims two children, so the line and the rectangle go into it and the text box
// goes to the screen. A count that is off by one would move the text box in or the rectangle out.
TEST_F(ScreenFileReaderTest, ContainerTakesExactlyItsChildrenAndTheNextRecordGoesToTheScreen)
{
    screen.Settings().kind = 1;
    ObjectRecord composite = Records::BackgroundComposite(At(0, 0), 0x00FF00);
    composite.AddChild(LineAt(1, 1));
    composite.AddChild(Records::Rectangle(At(2, 0), {}));
    screen.Add(std::move(composite));
    screen.Add(Records::TextBox(At(3, 0), {}));
    Open();

    const auto read = ReadWhole();
    ASSERT_EQ(Types(read->Children()), (std::vector<uint16_t>{1024, 7}));
    EXPECT_EQ(Types(read->Children()[0]->Children()), (std::vector<uint16_t>{2, 3}));
}

// The composite's count of 2 covers the sub-screen and the text box. If the line inside the
// sub-screen used up one of the two, the text box would land on the screen instead.
TEST_F(ScreenFileReaderTest, SubScreenInsideACompositeCountsAsOneChildAndTakesItsOwn)
{
    screen.Settings().kind = 1;
    ObjectRecord sub = Records::SubScreen(At(0, 0), {});
    sub.AddChild(LineAt(5, 1));
    ObjectRecord composite = Records::BackgroundComposite(At(0, 0), 0);
    composite.AddChild(std::move(sub));
    composite.AddChild(Records::TextBox(At(6, 0), {}));
    screen.Add(std::move(composite));
    screen.Add(Records::Rectangle(At(7, 0), {}));
    Open();

    const auto read = ReadWhole();
    ASSERT_EQ(Types(read->Children()), (std::vector<uint16_t>{1024, 3}));
    const auto& inComposite = read->Children()[0]->Children();
    ASSERT_EQ(Types(inComposite), (std::vector<uint16_t>{1020, 7}));
    EXPECT_EQ(Types(inComposite[0]->Children()), (std::vector<uint16_t>{2}));
    // The deferred page call reaches sub-screens inside a container too, not just those directly
    // on the screen.
    EXPECT_EQ(inComposite[0]->ShownPage(), 1);
}

// The file is cut once inside each kind of part, and each cut is read whole and in steps. Both
// ways have to end in failure and to post one message.
TEST_F(ScreenFileReaderTest, TruncatedFileIsReportedAndNeverAnsweredAsRead)
{
    screen.Settings().kind = 1;
    screen.AddTextList({5, {{1, 0, 0}}});
    ObjectRecord composite = Records::BackgroundComposite(At(0, 0), 0);
    composite.AddChild(LineAt(1, 1));
    screen.Add(std::move(composite));
    screen.Add(LineAt(2, 2));
    screen.SetName("Cut");
    const std::size_t size = screen.Build().size();
    // One text list with one value takes 8 + 8 bytes, so the records begin at 104. The composite
    // has 104 header bytes and 8 of its own and ends at 216.
    const std::size_t textListEnd = 88 + 16;
    const std::size_t compositeEnd = textListEnd + 104 + 8;

    // The whole file has 216 + 132 + 132 + 3 = 483 bytes. The last record spans 348 to 480, so the
    // cut at 483 - 3 - 104 = 376 falls 28 bytes into its header.
    const std::pair<const char*, std::size_t> cuts[] = {
        {"inside the screen header", 60},
        {"inside the text list", textListEnd - 3},
        {"inside the first record header", textListEnd + 50},
        {"inside the composite's own record", compositeEnd - 2},
        {"inside the last record header", size - 3 - 104},
        {"inside the name", size - 1},
    };
    for (const auto& [where, keep] : cuts) {
        SCOPED_TRACE(where);
        // A recorder made for the round starts without messages, so the count below concerns this
        // cut alone.
        TestSupport::MessageRecorder recorder;
        Open(keep);
        auto whole = Reader();
        EXPECT_FALSE(whole->Read(stream));
        EXPECT_TRUE(whole->Damaged());

        Open(keep);
        auto stepwise = Reader();
        bool answered = true;
        // The file holds three records, so five steps are more than a complete read would need.
        // The bound keeps the loop finite should a step go on answering true.
        for (int step = 0; step < 5 && answered; ++step) {
            answered = stepwise->ReadStep(stream);
        }
        EXPECT_FALSE(answered);
        // Nothing may be left after a failure, so that a caller looping while records are left
        // comes to an end.
        EXPECT_EQ(stepwise->RecordsLeft(), 0u);

        const auto posted = recorder.Messages();
        // One message comes from the whole read and one from the stepwise read; the steps of one
        // reader do not add further ones.
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0].id, SystemMessage::Id::FileNotReadable);
        EXPECT_NE(posted[0].text.find("Screen_1.mgf"), std::string::npos);
        EXPECT_EQ(posted[0].action, SystemMessage::Action::None);
    }
}

TEST_F(ScreenFileReaderTest, RecordOfLengthZeroStopsTheReadWithoutBuildingIt)
{
    screen.Settings().kind = 1;
    screen.Add(LineAt(0, 1));
    screen.Add(LineAt(1, 2)).OverrideLengthWords(0);
    screen.Add(LineAt(2, 3));
    Open();

    auto reader = Reader();
    EXPECT_FALSE(reader->Read(stream));
    EXPECT_TRUE(reader->Damaged());
    const auto* read = static_cast<InertScreen*>(reader->Container());
    ASSERT_EQ(read->Children().size(), 1u);
    EXPECT_EQ(read->Children()[0]->ObjectNumber(), 1u);
    EXPECT_EQ(reader->RecordsLeft(), 0u);
    EXPECT_FALSE(reader->ReadStep(stream));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].id, SystemMessage::Id::FileNotReadable);
}

TEST_F(ScreenFileReaderTest, RecordCountBeyondTheRecordsIsADamagedFile)
{
    screen.Settings().kind = 1;
    screen.Add(LineAt(0, 1));
    screen.OverrideObjectCount(3);
    Open();

    auto reader = Reader();
    // The second record's header would be read from the name and past the end of the file.
    EXPECT_FALSE(reader->Read(stream));
    EXPECT_TRUE(reader->Damaged());
}

// The reader asks for kind 33 and the file has kind 0. No container is made, and since the file
// itself is sound the refusal is not reported as damage.
TEST_F(ScreenFileReaderTest, ScreenOfAnotherKindIsRefusedWithoutAMessage)
{
    screen.Settings().kind = 0;
    Open();
    auto reader = Reader(33);
    EXPECT_FALSE(reader->Read(stream));
    EXPECT_EQ(reader->Container(), nullptr);
    EXPECT_FALSE(reader->Damaged());
    EXPECT_TRUE(messages.Messages().empty());
}

// Values are listed in the order in which the text uses them, not in the order of their
// definitions. The text names <%1> first, so the definition with tag 502 becomes value 0.
TEST_F(ScreenFileReaderTest, TextListsAreSplitAtTheirPlaceholders)
{
    screen.Settings().kind = 1;
    screen.AddTextList({100, {{501, 0, 1}, {502, 0, 2}}});
    screen.AddTextList({101, {}});
    texts = {{100, "Speed <%1> of <%0>"}, {101, "Plain"}};
    Open();

    const auto read = ReadWhole();
    ASSERT_EQ(read->TextLists().size(), 2u);
    const ItemTextList& first = read->TextLists()[0];
    EXPECT_EQ(first.Literals(), (std::vector<std::string>{"Speed ", " of "}));
    ASSERT_EQ(first.Values().size(), 2u);
    // The layout is converted on reading: the stored 2 of tag 502 becomes 4, and the stored 1 of
    // tag 501 becomes 5.
    EXPECT_EQ(first.Values()[0]->GetLabelLayout(), 4);
    EXPECT_EQ(first.Values()[1]->GetLabelLayout(), 5);
    // Two literals and two values alternate; no empty literal is added after the placeholder that
    // ends the text.
    EXPECT_EQ(first.Parts().size(), 4u);
    EXPECT_EQ(read->TextLists()[1].GetText(), "Plain");
}

// Runs the reader against a complete project folder, because linked screens are not in the screen
// file itself. They come from the companion file, with the screen name table read from the project
// file.
class LinkedScreensTest : public ScreenFileReaderTest {
protected:
    // Writes a project with screen 7 and its linked screens, and reads its screen name table.
    void WriteProject(std::vector<ProjectFolder::LinkedScreen> linked)
    {
        ProjectFolder folder("Plant");
        // Kind 0 makes the reader look for linked screens, unlike the kind 1 used in the other
        // tests.
        screen.Settings().kind = 0;
        // Screen 3 is there so that the table has more than one entry. The reader has to find the
        // entry of screen 7, the number that Reader() passes.
        folder.AddScreen(3, "Other.mgf", ScreenFile());
        folder.AddScreen(7, "Screen_1.mgf", screen, std::move(linked));
        folder.Write(dir.Path());
        // Has to be set before Reader() is called, which copies the path into the context's
        // prefetch file.
        companionPath = (dir / "appl/Local.spf").string();

        ProjectStream project;
        ASSERT_TRUE(project.Open(folder.ProjectFilePath(dir.Path()).string()));
        ProjectSectionHeader header;
        // The section header comes first, since it holds the position and the count of the screen
        // name table.
        ASSERT_TRUE(project.ReadAt(header.Data(), ProjectSectionHeader::kSize, 0));
        namespace Slot = ProjectHeaderLayout::Slot;
        ASSERT_TRUE(ProjectTables::ReadScreenNameTable(names, project, header.Position(Slot::ScreenNameTable),
                                        static_cast<uint16_t>(header.Count(Slot::ScreenNameTable)), nullptr));
        // From here on the stream reads the copy inside the project folder, not the file that
        // Open() would write to Path().
        stream.Close();
        ASSERT_TRUE(stream.Open((dir / "appl/mgf/Local/Screen_1.mgf").string()));
    }
};

// The entry with the id 0xFFFF is not a screen. Its priority 9 becomes previousPriority and the
// entry is left out, so five written entries give four items, in their written order.
TEST_F(LinkedScreensTest, MarkerEntryGivesThePreviousScreensPriority)
{
    WriteProject({{0xFFFF, 0, 9}, {3, 255, 1}, {65001, 4, 2}, {65002, 12, 3}, {4, 255, 4}});
    const auto read = ReadWhole();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Linked().previousPriority, std::optional<uint8_t>(9));
    // Kind bytes carry value type codes: unsigned 16 -> 8, string -> 13; main screens stay 255.
    EXPECT_EQ(read->Linked().items, (std::vector<PreloadItem>{{3, 255, 1}, {65001, 8, 2}, {65002, 13, 3}, {4, 255, 4}}));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(LinkedScreensTest, ListWithoutMarkerKeepsEveryEntryUpToTheLimit)
{
    WriteProject({{3, 255, 1}, {4, 255, 2}, {5, 255, 3}});
    auto reader = Reader();
    // The limit is part of the context, so the test takes the context of a ready reader, changes
    // it and builds a second reader with it. With a maximum of 2, the third entry is dropped and
    // the read still succeeds.
    ScreenReadContext limited = reader->Context();
    limited.preload.maximum = 2;
    ScreenDeserializer bounded(factory, limited, nullptr, 7, 0);
    ASSERT_TRUE(bounded.Read(stream));
    const auto* read = static_cast<InertScreen*>(bounded.Container());
    EXPECT_FALSE(read->Linked().previousPriority);
    EXPECT_EQ(read->Linked().items, (std::vector<PreloadItem>{{3, 255, 1}, {4, 255, 2}}));
}

TEST_F(LinkedScreensTest, MissingCompanionIsReportedAndTheScreenIsStillRead)
{
    screen.Add(LineAt(0, 1));
    WriteProject({{3, 255, 1}});
    // Removed after WriteProject has read the name table, so the companion is the one thing
    // missing. The linked screens stay empty, while the line is read as usual.
    std::filesystem::remove(companionPath);

    const auto read = ReadWhole();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Children().size(), 1u);
    EXPECT_TRUE(read->Linked().items.empty());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].id, SystemMessage::Id::FileNotReadable);
    EXPECT_NE(messages.Messages()[0].text.find("Local.spf"), std::string::npos);
}

TEST_F(ScreenFileReaderTest, SubScreensNestedAsDeepAsTheRecordCountAllowsAreReadAndReleased)
{
    // Each sub-screen claims the next record as its child: one chain as deep as the file has records.
    screen.Settings().kind = 1;
    // The child count of a sub-screen is the 16-bit number at offset 6 of its own record, so a 1
    // in byte 6 claims one child.
    std::vector<uint8_t> ownRecord(16);
    ownRecord[6] = 1;
    // 0xFFFF is the largest number the 16-bit object count can hold. The records are added flat;
    // their child counts alone make the chain. The last one claims a child that no longer exists,
    // and the read still succeeds.
    for (int i = 0; i < 0xFFFF; ++i) {
        screen.Add(Records::Raw(1020, {}, ownRecord));
    }
    Open();

    auto read = ReadWhole();
    ASSERT_TRUE(read);
    std::size_t depth = 0;
    // The chain is walked in a loop, as a recursive count would need 65535 stack frames.
    for (const InertScreenObject* object = read->Children().at(0).get(); object;
         object = object->Children().empty() ? nullptr : object->Children()[0].get()) {
        ++depth;
    }
    EXPECT_EQ(depth, 0xFFFFu);
    // Releasing the chain is part of the test: a destructor that recursed from parent to child
    // would go equally deep.
    read.reset();
}

TEST_F(ScreenFileReaderTest, ItemPagesWrittenByTheWriterReadBackAsTheirRecordParts)
{
    ItemPage page;
    page.picture.image1 = 0x0102;
    page.picture.imagePlayer = true;
    // The spacing comes back in the same order, although the decoders swap the two middle words of
    // the stored form. The writer therefore has to swap them as well.
    page.picture.spacing = {1, 2, 3, 4};
    page.text.fontIndex = 3;
    page.text.fontSize = 18;
    // 0x18 is 0x08 for bold plus 0x10 for italic, which gives the two true values in the font
    // request below.
    page.text.flags = 0x0018;
    page.text.colour1 = {1, 2, 3, 4};
    page.text.spacing = {5, 6, 7, 8};
    screen.Settings().kind = 1;
    screen.Add(Records::ScreenChangePicture(At(0, 0), 2, 0, 5, {page}));
    screen.Add(Records::HelpPicture(At(0, 0), 1, 1, {page}));
    const std::vector<uint8_t> bytes = screen.Build();
    Open();

    // The 88-byte screen header, the 104-byte record header and 4 bytes of the record's own data
    // come before the page, so it starts at 196.
    const std::size_t firstPage = 88 + 104 + 4;
    ASSERT_TRUE(stream.Seek(firstPage));
    ControlStyleRecord picture;
    TextStyleRecord text;
    // Both parts are read one after the other from the stream: 36 bytes of control style, then 32
    // bytes of text style. The order of the two calls must match the file.
    ASSERT_TRUE(ReadControlStyle(stream, picture));
    ASSERT_TRUE(ReadTextStyle(stream, text));
    EXPECT_EQ(picture.image1, 0x0102);
    EXPECT_TRUE(picture.imagePlayer);
    EXPECT_EQ(picture.spacing, (std::array<uint32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(text.font, (FontRequest{3, 18, true, true, false}));
    EXPECT_EQ(text.colour1, (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(text.spacing, (std::array<uint32_t, 4>{5, 6, 7, 8}));

    // Item kind 1: a 12-byte frame per page; the file ends right after the second record.
    ASSERT_TRUE(stream.Seek(firstPage + 36 + 32 + 104 + 4));
    FrameRecord frame;
    ASSERT_TRUE(ReadFrameRecord(stream, frame));
    EXPECT_FALSE(ReadFrameRecord(stream, frame));
    EXPECT_EQ(bytes.size(), firstPage + 36 + 32 + 104 + 4 + 12);
}
