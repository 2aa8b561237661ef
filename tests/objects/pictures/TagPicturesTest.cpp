// Pictures that show a page by their tag and write that tag when touched, read from screen files
// through the screen object factory with every reader of the folder: the bit picture, the step
// and value picture and the state picture.

#include "tests/objects/pictures/PictureSupport.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/pictures/PictureObject.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tags/StandAloneValues.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/platform/lq/OperatorPlc.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"

#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <vector>

namespace TagPicRecords = ProjectWriter::ScreenRecords;

namespace {

using namespace ObjectsTest;

// Item kind 0: a frame holder and a text per page.
constexpr uint8_t kTagPicTextPages = 0;
// Object flag of the record header. It makes a bit picture momentary, with one action for the
// press and one for the release.
constexpr uint8_t kTagPicPressAndRelease = 0x80;
constexpr uint8_t kTagPicClick = 0x01;
// A bit of the step picture's mode byte. It has the same value as the press and release flag, but
// that one lives in the object flags of the header, so the two must not be exchanged.
constexpr uint8_t kTagPicWrap = 0x80;
// Also a bit of the mode byte: together with mode 3 it makes the picture alternate between its two
// values at each release.
constexpr uint8_t kTagPicToggle = 0x10;
// No test here makes a tag with this number, so a record naming it refers to a tag the project
// does not have.
constexpr uint32_t kTagPicUnknownTag = 39;

// A square of 20 pixels at the top of the screen. The sum is an int, so it needs the cast to fit
// the 16-bit field inside braces.
ProjectWriter::PixelRect TagPicBox(int16_t x) { return {x, 0, static_cast<int16_t>(x + 20), 20}; }

// Pages with default contents. The tests tell pages apart by their index only, so nothing has to
// be filled in.
std::vector<ProjectWriter::ItemPage> TagPicPages(std::size_t count)
{
    return std::vector<ProjectWriter::ItemPage>(count);
}

// A test makes its tags, adds records to the screen and calls Read, which writes them to a file
// and reads that file back through the factory. From then on the test changes tags or runs the
// actions of a picture, lets the queued GUI calls run and compares the current page and the tag.
class TagPictureTest : public ::testing::Test {
protected:
    TagPictureTest()
    {
        // The device root belongs to the whole process. It is an empty path during the test, and
        // the destructor takes the setting away again.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        RegisterObjectReaders(readers);
    }
    ~TagPictureTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // The registry takes the value over, so the raw pointer is fetched before the move. It stays
    // usable as long as the registry keeps the value.
    TagValue* MakeBool(uint32_t id, bool value)
    {
        auto owned = MakeNumericValueBool(value);
        TagValue* tag = owned.get();
        TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::move(owned)));
        return tag;
    }

    // Adds the record as a touchable object (click, or press and release).
    void Add(ProjectWriter::ObjectRecord record, uint8_t objectFlags = kTagPicClick)
    {
        // The flags go into the header before the record is moved into the screen; afterwards the
        // record can no longer be changed here.
        record.Header().objectFlags = objectFlags;
        screen.Add(std::move(record));
    }

    // The written screen, read and activated.
    std::unique_ptr<SubscribedControl> Read()
    {
        // The file name is the same at each call, so in a test with a loop the screen of the next
        // row takes the place of the last one.
        const std::string path = (dir.Path() / "Screen_1.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path));
        ObjectReadEnvironment environment;
        environment.images = &images;
        ScreenObjectFactory factory(readers, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
        EXPECT_TRUE(reader.Read(stream));
        auto container = reader.TakeContainer();
        // Ownership passes from the container to the result. The result is null when there is no
        // container, and the tests check for that before they use it.
        std::unique_ptr<SubscribedControl> read(dynamic_cast<SubscribedControl*>(container.release()));
        // Shown: the objects follow their tags from now on.
        if (read) {
            read->Activate();
            RunGuiCalls();
        }
        return read;
    }

    // Gives null both for an index past the last child and for a child of another type. The index
    // is compared first, because GetChild is only asked for children that exist.
    template <class T>
    static T* Child(SubscribedControl& read, uint32_t index)
    {
        return index < read.GetNumberOfChildren() ? dynamic_cast<T*>(read.GetChild(index)) : nullptr;
    }

    // Runs the action when there is one and delivers the tag changes it made.
    static void Run(ObjectAction* action)
    {
        // A missing action is allowed, so a test can run press and release in turn without asking
        // which of them the picture has. The queue runs in either case.
        if (action != nullptr) {
            action->Execute(0, 0);
        }
        RunGuiCalls();
    }

    TagTable tags;
    RecordingServices services;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    PictureTest::TableImages images;
    ObjectReaderTable readers;
    // Records gather here until Read builds the file. A test that reads several screens has to put
    // in a new one first, or child 0 would still be that of its first row.
    ProjectWriter::ScreenFile screen;
};

} // namespace

// Seven records go in and four objects come out. The three without a tag stand first, so the later
// ones also show that a record passed over is read to its end.
TEST_F(TagPictureTest, RecordsWithoutATagMakeNoObjectAndAnUnknownTagIsNeitherWrittenNorShown)
{
    tags.Make(1, 0);
    Add(TagPicRecords::BitPicture(TagPicBox(0), {ProjectWriter::kNoTag, 0, 0}, kTagPicTextPages, TagPicPages(2)));
    Add(TagPicRecords::StepPicture(TagPicBox(0), {ProjectWriter::kNoTag, 0, 3, 0, 0}, kTagPicTextPages,
                                   TagPicPages(4)));
    Add(TagPicRecords::StatePicture(TagPicBox(0), {ProjectWriter::kNoTag, 0, 3}, kTagPicTextPages, TagPicPages(3)));
    Add(TagPicRecords::BitPicture(TagPicBox(30), {1, 0, 2}, kTagPicTextPages, TagPicPages(2)));
    Add(TagPicRecords::StepPicture(TagPicBox(60), {1, 0, 3, 0, 0}, kTagPicTextPages, TagPicPages(4)));
    Add(TagPicRecords::StatePicture(TagPicBox(90), {1, 0, 3}, kTagPicTextPages, TagPicPages(3)));
    Add(TagPicRecords::StepPicture(TagPicBox(120), {kTagPicUnknownTag, 0, 3, 0, 0}, kTagPicTextPages,
                                   TagPicPages(4)));

    const auto read = Read();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetNumberOfChildren(), 4u) << "the records without a tag are passed over";
    // The children keep the order of the file: 1001 is a bit picture, 1002 a step picture and 1003
    // a state picture. The last one is the step picture with the unknown tag.
    const uint16_t types[] = {1001, 1002, 1003, 1002};
    for (uint32_t i = 0; i < 4; ++i) {
        auto* item = dynamic_cast<ScreenItemInterface*>(read->GetChild(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetTypeId(), types[i]);
    }
    EXPECT_NE(Child<PictureObject>(*read, 0), nullptr);
    EXPECT_NE(Child<FrameObject>(*read, 2), nullptr) << "the state picture only shows";

    auto* unknown = Child<PictureObject>(*read, 3);
    ASSERT_NE(unknown, nullptr);
    // An unknown tag does not keep the object away: it has all its pages and starts on page 0.
    EXPECT_EQ(unknown->Common().PageCount(), 4u);
    EXPECT_EQ(unknown->Common().CurrentPage(), 0u);
    ASSERT_NE(unknown->GetReleaseAction(), nullptr);
    // The release action exists but reports false, as there is no tag to write.
    EXPECT_FALSE(unknown->GetReleaseAction()->Execute(0, 0));
    // Asks the helper directly to work out the page once more; without a value it must leave page
    // 0 alone.
    unknown->Common().CallHelper();
    EXPECT_EQ(unknown->Common().CurrentPage(), 0u) << "no tag, no page of its value";
}

TEST_F(TagPictureTest, StepPictureMovesItsOneBitAlongItsStepsAndShowsTheStepsPage)
{
    // One row is one picture whose releases follow each other, so each expected value is also the
    // start of the next release.
    struct Case {
        const char* what;
        uint8_t modeByte;
        int32_t start;
        std::vector<int32_t> values; // after each release
    };
    // Four steps are bits 0 to 3, the values 1, 2, 4 and 8. The lowest bit of the mode byte means
    // down and 0x80 means wrap. Upwards with wrap, 8 is followed by 1; without wrap it stays 8.
    // Downwards, a value with no step bit, such as 0 or 32, goes to 8 because it counts as lying
    // past the top.
    const Case cases[] = {
        {"up with wrap", kTagPicWrap, 0, {1, 2, 4, 8, 1}},
        {"up without wrap stays at the top", 0, 4, {8, 8}},
        {"down with wrap", 1 | kTagPicWrap, 1, {8, 4, 2, 1, 8}},
        {"down without wrap stays at the bottom", 1, 2, {1, 1}},
        {"down from no step bit set starts at the top", 1, 0, {8}},
        {"a bit above the steps counts as past the top", 1, 32, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TagValue* tag = tags.Make(1, c.start);
        // A new screen for each row, so that child 0 is the picture of this row.
        screen = ProjectWriter::ScreenFile();
        Add(TagPicRecords::StepPicture(TagPicBox(0), {1, c.modeByte, 4, 0, 0}, kTagPicTextPages, TagPicPages(5)));

        const auto read = Read();
        auto* picture = read ? Child<PictureObject>(*read, 0) : nullptr;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Common().PageCount(), 5u) << "one page per step and one for none";
        // Stepping happens at the release alone, so there is nothing to run at the press.
        EXPECT_EQ(picture->GetPressAction(), nullptr);
        for (int32_t expected : c.values) {
            Run(picture->GetReleaseAction());

            EXPECT_EQ(tag->AsUInt64(), static_cast<uint64_t>(expected));
            // The page is the index of the one set bit: 1 shows page 0 and 8 shows page 3. The
            // expected values are never 0, which countr_zero would turn into 32.
            EXPECT_EQ(picture->Common().CurrentPage(), static_cast<uint32_t>(std::countr_zero(uint32_t(expected))));
        }
    }
}

TEST_F(TagPictureTest, BitPictureWritesItsBitByModeAndTouchKind)
{
    struct Case {
        const char* what;
        uint8_t mode;
        bool pressAndRelease;
        bool boolTag;
        int32_t start;
        std::optional<int32_t> afterPress; // none: no press action
        std::optional<int32_t> afterRelease;
    };
    // The rows name bit 3, worth 8. Mode 0 sets it (0x01 becomes 0x09), mode 1 clears it (0x0F
    // becomes 0x07), mode 2 flips it and mode 3 does nothing. With press and release the release
    // undoes the press, so 0x0F goes to 0x07 and back to 0x0F.
    const Case cases[] = {
        {"set on release", 0, false, false, 0x01, std::nullopt, 0x09},
        {"reset on release", 1, false, false, 0x0F, std::nullopt, 0x07},
        {"toggle on release", 2, false, false, 0x08, std::nullopt, 0x00},
        {"no action", 3, false, false, 0x08, std::nullopt, std::nullopt},
        {"set while pressed", 0, true, false, 0x01, 0x09, 0x01},
        {"reset while pressed", 1, true, false, 0x0F, 0x07, 0x0F},
        {"toggle has no action when pressed and released", 2, true, false, 0x00, std::nullopt, std::nullopt},
        {"a bool tag acts on bit 0 whatever the record names", 0, false, true, 0, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tag is made before the screen is read, because the picture takes its first page from
        // the value it finds then.
        TagValue* tag = c.boolTag ? MakeBool(1, c.start != 0) : tags.Make(1, c.start);
        screen = ProjectWriter::ScreenFile();
        // For the bool tag the record names bit 5, a bit such a tag does not have, to show that
        // the number is not used.
        Add(TagPicRecords::BitPicture(TagPicBox(0), {1, c.mode, c.boolTag ? uint8_t{5} : uint8_t{3}},
                                      kTagPicTextPages, TagPicPages(2)),
            c.pressAndRelease ? kTagPicPressAndRelease | kTagPicClick : kTagPicClick);

        const auto read = Read();
        auto* picture = read ? Child<PictureObject>(*read, 0) : nullptr;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->IsMomentary(), c.pressAndRelease);
        // Run accepts a missing action without complaint, so whether there is one has to be
        // checked here on its own.
        ASSERT_EQ(picture->GetPressAction() != nullptr, c.afterPress.has_value());
        ASSERT_EQ(picture->GetReleaseAction() != nullptr, c.afterRelease.has_value());
        const uint32_t bit = c.boolTag ? 0 : 3;
        // The page is the bit itself: 0x09 shifted right by 3 is 1 and shows page 1, while 0x07
        // gives 0 and shows page 0.
        auto pageOf = [bit](int32_t value) { return static_cast<uint32_t>((value >> bit) & 1); };
        EXPECT_EQ(picture->Common().CurrentPage(), pageOf(c.start)) << "read with the page of the value";
        if (c.afterPress) {
            Run(picture->GetPressAction());
            EXPECT_EQ(tag->AsUInt64(), static_cast<uint64_t>(*c.afterPress));
            EXPECT_EQ(picture->Common().CurrentPage(), pageOf(*c.afterPress));
        }
        if (c.afterRelease) {
            Run(picture->GetReleaseAction());
            EXPECT_EQ(tag->AsUInt64(), static_cast<uint64_t>(*c.afterRelease));
            EXPECT_EQ(picture->Common().CurrentPage(), pageOf(*c.afterRelease));
        }
    }
}

TEST_F(TagPictureTest, ValuePictureWritesItsValuesAndShowsTheirBit)
{
    // Bit 2 tells the values apart: value 1 has it, value 2 does not. The high words are beyond
    // a signed 32-bit tag.
    const uint64_t value1 = 0xFFFFFFFF00000006ull;
    const uint64_t value2 = 0x0000000100000003ull;
    TagValue* writeOne = tags.Make(1, 0);
    TagValue* pressRelease = tags.Make(2, 0);
    // Starts at 6, which is value 1, so the first release has to write the other value.
    TagValue* toggle = tags.Make(3, 0x06);
    // Mode 2 writes value 1 at the release.
    Add(TagPicRecords::StepPicture(TagPicBox(0), {1, 2, 2, value1, value2}, kTagPicTextPages, TagPicPages(2)));
    // Mode 3 writes value 1 at the press and value 2 at the release. The pair comes from the mode
    // byte: the object flags are the same plain click as for the other two pictures.
    Add(TagPicRecords::StepPicture(TagPicBox(30), {2, 3, 2, value1, value2}, kTagPicTextPages, TagPicPages(2)));
    Add(TagPicRecords::StepPicture(TagPicBox(60), {3, 3 | kTagPicToggle, 2, 6, 3}, kTagPicTextPages,
                                   TagPicPages(2)));

    const auto read = Read();
    ASSERT_TRUE(read);
    auto* first = Child<PictureObject>(*read, 0);
    auto* second = Child<PictureObject>(*read, 1);
    auto* third = Child<PictureObject>(*read, 2);
    ASSERT_TRUE(first && second && third);

    Run(first->GetReleaseAction());
    EXPECT_EQ(writeOne->AsUInt64(), 6u) << "a signed 32-bit tag takes the low word";
    EXPECT_EQ(first->Common().CurrentPage(), 1u);

    Run(second->GetPressAction());
    EXPECT_EQ(pressRelease->AsUInt64(), 6u);
    EXPECT_EQ(second->Common().CurrentPage(), 1u);
    Run(second->GetReleaseAction());
    EXPECT_EQ(pressRelease->AsUInt64(), 3u);
    EXPECT_EQ(second->Common().CurrentPage(), 0u);

    EXPECT_EQ(third->GetPressAction(), nullptr);
    EXPECT_EQ(third->Common().CurrentPage(), 1u);
    // From 6 the releases give 3, 6 and 3 again. Page 1 goes with 6, which has bit 2, and page 0
    // with 3, which does not.
    const uint64_t toggled[] = {3, 6, 3};
    for (uint64_t expected : toggled) {
        Run(third->GetReleaseAction());
        EXPECT_EQ(toggle->AsUInt64(), expected);
        EXPECT_EQ(third->Common().CurrentPage(), expected == 6 ? 1u : 0u);
    }
}

TEST_F(TagPictureTest, StatePictureShowsThePageOfItsTagsValue)
{
    struct Case {
        const char* what;
        uint8_t flags;
        int32_t value;
        uint32_t page;
    };
    // Four pages: the lowest set bit among bits 0 to 2 (3 when none), or the value held at page 3.
    const Case cases[] = {
        {"no bit set: the last page", 0, 0, 3},
        {"bit 0", 0, 1, 0},
        {"bit 1", 0, 2, 1},
        {"the lowest bit wins", 0, 6, 1},
        {"bit 3 is not a step bit", 0, 8, 3},
        {"the value as the page", 1, 2, 2},
        {"a value beyond the pages shows the last", 1, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two pictures take the same value by different ways: the first finds it in its tag when
        // the screen is read, the second starts at 0 and gets it as a change. Both must end on the
        // same page.
        TagValue* tag = tags.Make(1, c.value);
        TagValue* later = tags.Make(2, 0);
        screen = ProjectWriter::ScreenFile();
        // The count has its high word filled, and only the low word, 4, may be used. The record
        // goes straight to the screen, without the touch flags that Add would set, since a state
        // picture is not touched.
        screen.Add(TagPicRecords::StatePicture(TagPicBox(0), {1, c.flags, 0xFFFF0004}, kTagPicTextPages,
                                               TagPicPages(4)));
        screen.Add(TagPicRecords::StatePicture(TagPicBox(30), {2, c.flags, 4}, kTagPicTextPages, TagPicPages(4)));

        const auto read = Read();
        auto* atRead = read ? Child<FrameObject>(*read, 0) : nullptr;
        auto* changed = read ? Child<FrameObject>(*read, 1) : nullptr;
        ASSERT_TRUE(atRead && changed);
        EXPECT_EQ(atRead->Common().PageCount(), 4u) << "only the low 16 bits count the pages";
        EXPECT_EQ(atRead->Common().CurrentPage(), c.page) << "the value the tag had when read";
        // In the row with value 0 this changes nothing, and the picture simply keeps the page it
        // was read with.
        later->SetFromInt32(c.value);
        RunGuiCalls();
        EXPECT_EQ(changed->Common().CurrentPage(), c.page) << "the value the tag changed to";
        EXPECT_EQ(tag->AsUInt64(), static_cast<uint64_t>(static_cast<int64_t>(c.value))) << "showing writes nothing";
    }
}

TEST_F(TagPictureTest, StatePictureOfABoolTagReadsTwoPagesAndTheNextRecordStaysWhole)
{
    // A bool has only bit 0, so its picture needs two pages: page 0 for true and the last, page 1,
    // for false.
    TagValue* flag = MakeBool(1, false);
    tags.Make(2, 2);
    // The record carries five pages although two are kept. The other three still have to be read
    // past, or the next record would begin in the middle of this one.
    screen.Add(TagPicRecords::StatePicture(TagPicBox(0), {1, 0, 5}, kTagPicTextPages, TagPicPages(5)));
    // Uses the value as the page. Its tag holds 2, so with three pages it shows page 2, which only
    // comes out right when the record was read from its true beginning.
    screen.Add(TagPicRecords::StatePicture(TagPicBox(30), {2, 1, 3}, kTagPicTextPages, TagPicPages(3)));

    const auto read = Read();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetNumberOfChildren(), 2u);
    auto* boolPicture = Child<FrameObject>(*read, 0);
    auto* next = Child<FrameObject>(*read, 1);
    ASSERT_TRUE(boolPicture && next);
    EXPECT_EQ(boolPicture->Common().PageCount(), 2u);
    EXPECT_EQ(boolPicture->Common().CurrentPage(), 1u) << "false has no bit set: the last page";
    flag->SetFromBool(true);
    RunGuiCalls();
    EXPECT_EQ(boolPicture->Common().CurrentPage(), 0u);
    EXPECT_EQ(next->Common().PageCount(), 3u);
    EXPECT_EQ(next->Common().CurrentPage(), 2u);
}

TEST_F(TagPictureTest, ABitPictureOfAScreenShownAgainShowsItsBitAsItIsNow)
{
    TagValue* tag = tags.Make(1, 0x00);
    // Mode 3 gives the picture no action, so it does nothing but show bit 3 of its tag.
    Add(TagPicRecords::BitPicture(TagPicBox(0), {1, 3, 3}, kTagPicTextPages, TagPicPages(2)), kTagPicClick);
    const auto read = Read();
    auto* picture = read ? Child<PictureObjectSingle>(*read, 0) : nullptr;
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Common().CurrentPage(), 0u);
    // The bit changed while the screen was away: its notification never reached the picture.
    tag->SetFromInt32(0x08);
    // Throws away the notification that the change has just queued. The page check that follows
    // proves that the picture has not heard of the new value.
    GuiCallQueue::Instance().Clear();
    EXPECT_EQ(picture->Common().CurrentPage(), 0u);
    // Activation works the page out from the tag itself and needs no notification: 0x08 has bit 3
    // set, so page 1 comes up.
    picture->Common().OnScreenActivating();
    EXPECT_EQ(picture->Common().CurrentPage(), 1u);
}

TEST_F(TagPictureTest, HiddenPictureKeepsItsPageUntilShownAgain)
{
    // The value 1 is step bit 0, so the picture starts on page 0.
    TagValue* tag = tags.Make(1, 1);
    TagValue* visible = tags.Make(5, 1);
    ProjectWriter::ObjectRecord record =
        TagPicRecords::StepPicture(TagPicBox(0), {1, kTagPicWrap, 4, 0, 0}, kTagPicTextPages, TagPicPages(5));
    // Hidden while tag 5 is false.
    record.Header().itemTags[0] = 5;
    record.Header().itemTagCount = 1;
    Add(std::move(record));
    const auto read = Read();
    auto* picture = read ? Child<PictureObject>(*read, 0) : nullptr;
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Common().CurrentPage(), 0u);

    visible->SetFromInt32(0);
    RunGuiCalls();
    ASSERT_TRUE(picture->Invisible);
    // The tag changes while the picture is hidden. 4 is bit 2, so page 2 is due, but the page must
    // not move before the picture is shown again.
    tag->SetFromInt32(4);
    RunGuiCalls();
    EXPECT_EQ(picture->Common().CurrentPage(), 0u) << "hidden";
    // Only the visibility tag changes here. The new page therefore comes from reading the value on
    // being shown, not from a second change of tag 1.
    visible->SetFromInt32(1);
    RunGuiCalls();
    EXPECT_FALSE(picture->Invisible);
    EXPECT_EQ(picture->Common().CurrentPage(), 2u) << "shown again with the page of the value";
}

// Goes through the touch calls and not through the actions directly, so it also covers that the
// press and the lift run the right one.
TEST_F(TagPictureTest, FingerOnAPressAndReleaseBitPictureHoldsItsBitUntilLifted)
{
    TagValue* tag = tags.Make(1, 0x01);
    Add(TagPicRecords::BitPicture(TagPicBox(0), {1, 0, 2}, kTagPicTextPages, TagPicPages(2)),
        kTagPicPressAndRelease | kTagPicClick);
    const auto read = Read();
    auto* picture = read ? Child<PictureObject>(*read, 0) : nullptr;
    ASSERT_NE(picture, nullptr);

    // The middle of the picture's 20 by 20 pixels.
    ASSERT_TRUE(picture->OnButtonDown(10 * kPx, 10 * kPx));
    RunGuiCalls();
    // Bit 2 is added to what the tag held: 1 + 4 gives 5, and bit 0 is left as it was.
    EXPECT_EQ(tag->AsUInt64(), 0x05u);
    EXPECT_EQ(picture->Common().CurrentPage(), 1u);
    picture->OnButtonUp(10 * kPx, 10 * kPx);
    RunGuiCalls();
    // The lift clears bit 2 alone, so the tag is back at 1.
    EXPECT_EQ(tag->AsUInt64(), 0x01u);
    EXPECT_EQ(picture->Common().CurrentPage(), 0u);
}

// Every picture that writes its tag at a touch, its tag on a simulated PLC: with the PLC's
// communication switched off the touch leaves the tag and its page as they were, is said once
// (a press and its release too), and nothing of it reaches the PLC when it is back; with the PLC
// on the PLC holds the new value as soon as the touch wrote it.
TEST_F(TagPictureTest, APictureWritesItsTagToThePlcAtOnceOrNotAtAll)
{
    struct Case {
        const char* what;
        ProjectWriter::ObjectRecord record;
        bool pressAndRelease;
        int32_t start;
        std::optional<int32_t> afterPress;
        int32_t afterRelease;
    };
    // The tag number in a record must be the row's place in the table, counted from 1: both loops
    // below work the number out from the place. A row put in between means new numbers for all the
    // rows after it.
    const Case cases[] = {
        {"set a bit", TagPicRecords::BitPicture(TagPicBox(0), {1, 0, 3}, kTagPicTextPages, TagPicPages(2)), false, 1,
         std::nullopt, 9},
        {"toggle a bit", TagPicRecords::BitPicture(TagPicBox(0), {2, 2, 3}, kTagPicTextPages, TagPicPages(2)), false, 8,
         std::nullopt, 0},
        {"a bit while pressed", TagPicRecords::BitPicture(TagPicBox(0), {3, 0, 3}, kTagPicTextPages, TagPicPages(2)),
         true, 1, 9, 1},
        {"a step up", TagPicRecords::StepPicture(TagPicBox(0), {4, 0, 4, 0, 0}, kTagPicTextPages, TagPicPages(5)),
         false, 1, std::nullopt, 2},
        {"value 1", TagPicRecords::StepPicture(TagPicBox(0), {5, 2, 2, 6, 3}, kTagPicTextPages, TagPicPages(2)),
         false, 0, std::nullopt, 6},
        {"value 1 while pressed, value 2 after",
         TagPicRecords::StepPicture(TagPicBox(0), {6, 3, 2, 6, 3}, kTagPicTextPages, TagPicPages(2)), false, 0, 6, 3},
        {"the other value",
         TagPicRecords::StepPicture(TagPicBox(0), {7, 3 | kTagPicToggle, 2, 6, 3}, kTagPicTextPages, TagPicPages(2)),
         false, 3, std::nullopt, 6},
    };
    // Tag n at M:4n, holding what the PLC holds.
    LqTest::OperatorPlc plc;
    std::vector<TagValue*> placed;
    for (const Case& c : cases) {
        // Taken before the push, so the first row gets tag 1 at M:4 and the seventh tag 7 at M:28.
        // Four bytes for each tag keep the rows apart.
        const auto n = static_cast<uint32_t>(placed.size() + 1);
        placed.push_back(tags.Make(n, c.start));
        plc.Place(*placed.back(), static_cast<int>(4 * n));
        // The PLC gets the same start value as the tag, so connecting does not change what the tag
        // holds.
        plc.plc->WriteU16("M", 4 * n, static_cast<uint16_t>(c.start));
    }
    ASSERT_TRUE(plc.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance of the row from the start of the table. This needs the loop to run over
        // references, since a copy would have an address of its own.
        const auto n = static_cast<uint32_t>(&c - cases + 1);
        TagValue* tag = placed[n - 1];
        const uint32_t offset = 4 * n;
        screen = ProjectWriter::ScreenFile();
        Add(c.record, c.pressAndRelease ? kTagPicPressAndRelease | kTagPicClick : kTagPicClick);
        const auto read = Read();
        auto* picture = read ? Child<PictureObject>(*read, 0) : nullptr;
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->GetPressAction() != nullptr, c.afterPress.has_value());
        // The page differs from row to row with the start value, so it is noted before the touch
        // and compared afterwards.
        const uint32_t page = picture->Common().CurrentPage();
        // Messages gather over all rows, so each row counts from what is there already.
        const std::size_t before = messages.Texts().size();

        // First half of the row: the touch is made while the PLC cannot be reached. Both actions
        // run, and for a picture without a press action the first call only runs the queue.
        ASSERT_TRUE(plc.Off());
        Run(picture->GetPressAction());
        Run(picture->GetReleaseAction());
        EXPECT_EQ(tag->AsInt32(), c.start) << "the tag keeps the value its PLC has";
        EXPECT_EQ(picture->Common().CurrentPage(), page);
        EXPECT_EQ(messages.Texts().size(), before + 1) << "one message for the touch";
        ASSERT_TRUE(plc.On());
        // A cycle with the connection back gives a write that had been kept waiting the chance to
        // arrive. The PLC must still hold the start value.
        plc.Cycle();
        EXPECT_EQ(plc.At(offset), c.start) << "nothing of the touch arrives later";

        // Second half: the same picture is touched with the PLC on. No plc.Cycle() stands between
        // the touch and the check, so the write has to go out with the touch itself.
        if (c.afterPress) {
            Run(picture->GetPressAction());
            EXPECT_EQ(plc.At(offset), *c.afterPress) << "the press is in the PLC at once";
        }
        Run(picture->GetReleaseAction());
        // For the bit held while pressed this is the start value again: 1 becomes 9 at the press
        // and 1 at the release.
        EXPECT_EQ(tag->AsInt32(), c.afterRelease);
        EXPECT_EQ(plc.At(offset), c.afterRelease) << "the release is in the PLC at once";
        // A touch that reaches the PLC says nothing, so the one message from the first half is
        // still the last.
        EXPECT_EQ(messages.Texts().size(), before + 1);
    }
}
