// List records read through the screen object factory: each record is decoded with the parts it
// announces and handed to the list control factory, whose do-nothing variant leaves an inert
// object of the record's rectangle; counts that reach beyond the record make the file unreadable,
// and a list box of an unknown content type is skipped with its log line.

#include "controls/lists/ListReaders.h"
#include "tests/fixtures/ControlScreenReading.h"

#include <gtest/gtest.h>

namespace Controls = ProjectWriter::ControlRecords;
namespace Records = ProjectWriter::ScreenRecords;

namespace {

// Screens are assembled from hand-built records, read through the reader table and checked at two
// ends: the decoded record and the objects in the returned container. To see the record, this
// factory stores a copy of it and then lets the do-nothing base make the object, so the container
// is filled as it would be without the recording. The fixture registers the readers with it, and a
// test adds its list to the screen before it starts the reading. Tests that loop over cases reuse
// one fixture, so they empty the recorded vectors and the screen between rounds.
class RecordingListFactory final : public ListControlFactoryNull {
public:
    MadeControl CreateAlarmList(const SerializedItemContext& context, const AlarmListRecord& record) override
    {
        // The record is copied before the base call, so it can still be examined after the reading
        // has ended and the reader's own record is gone.
        alarmLists.push_back(record);
        return ListControlFactoryNull::CreateAlarmList(context, record);
    }
    MadeControl CreateParameterList(const SerializedItemContext& context, const ParameterListRecord& record) override
    {
        parameterLists.push_back(record);
        return ListControlFactoryNull::CreateParameterList(context, record);
    }
    MadeControl CreateListBox(const SerializedItemContext& context, const ListBoxRecord& record) override
    {
        listBoxes.push_back(record);
        return ListControlFactoryNull::CreateListBox(context, record);
    }
    MadeControl CreateRecipeList(const SerializedItemContext& context, const RecipeListRecord& record) override
    {
        recipeLists.push_back(record);
        return ListControlFactoryNull::CreateRecipeList(context, record);
    }

    // One vector for each list type. An empty one means the reader never got as far as asking for
    // a control, which is how the tests tell a skipped or refused record from a decoded one.
    std::vector<AlarmListRecord> alarmLists;
    std::vector<ParameterListRecord> parameterLists;
    std::vector<ListBoxRecord> listBoxes;
    std::vector<RecipeListRecord> recipeLists;
};

// Only the font size differs from the defaults. It serves as a fingerprint: a style that lands in
// the wrong slot shows up as the wrong size.
ProjectWriter::TextStyle ListStyleOfSize(uint16_t size)
{
    ProjectWriter::TextStyle style;
    style.fontSize = size;
    return style;
}

class ListReadersTest : public testing::Test, protected TestSupport::ControlScreenReading {
protected:
    // The factory has its initialiser at its declaration, and members are built before the
    // constructor body runs, so the pointer registered here is already set.
    ListReadersTest() { RegisterListReaders(readers, factory); }

    // Reads the screen; a line record after the list shows that the reading went on past it.
    std::unique_ptr<SubscribedControl> ReadWithTrailer(bool& read)
    {
        // The line becomes one more child of the container: after a decoded list there are two
        // children, after a skipped one just one. The list has to be added first, since the line
        // is meant to come after it.
        screen.Add(Records::Line(Box(0, 0, 5, 5), {}));
        return Read(read);
    }

    // Shared so that the test keeps its own hold on the object whose creators the registered
    // readers call.
    std::shared_ptr<RecordingListFactory> factory = std::make_shared<RecordingListFactory>();
};

TEST_F(ListReadersTest, AlarmListDecodesItsRecordAndReadsTheGroupMaskItAnnounces)
{
    struct Case {
        uint8_t options;
        uint16_t groups;
        std::vector<uint32_t> written;
        std::vector<uint32_t> expected;
    };
    // The number of words is n / 32 + 1 in whole numbers: 5 groups give 0 + 1 = 1 word, and 32
    // groups give 1 + 1 = 2, although 32 bits would fit in one. A count of zero has no mask at
    // all, and 40 groups would need two words if bit 7 did not suppress them.
    const Case cases[] = {
        {0x00, 0, {}, {}},
        {0x80, 40, {}, {}},                          // bit 7: no mask follows
        {0x01, 5, {0x15}, {0x15}},                   // one word
        {0x00, 32, {0xFFFFFFFF, 0x1}, {0xFFFFFFFF, 0x1}}, // n / 32 + 1 words
    };
    for (const Case& c : cases) {
        factory->alarmLists.clear();
        // A fresh screen drops the list and the line of the previous case, so its kind has to be
        // set again before anything is added.
        screen = {};
        screen.Settings().kind = 1;
        Controls::AlarmListFields list;
        list.dateFormatId = 77;
        list.options = c.options;
        list.numberCount = c.groups;
        list.numberBitmap = c.written;
        list.selectedNumberTag = 5;
        list.scrollPositionTag = 9;
        list.background = {1, 2, 3, 4};
        // Just one of the styles is given a size, and not the first, so the check below also
        // proves that the styles before it were stepped over correctly.
        list.styles[3] = ListStyleOfSize(21);
        list.rowLineHeight = 18;
        list.linesPerRow = 2;
        list.filterActiveTag = 12;
        list.numberMask = "Alarms of line 3, all of them";
        screen.Add(Controls::AlarmList(Box(10, 20), list));

        bool read = false;
        const auto container = ReadWithTrailer(read);
        // The options are a uint8_t, which a stream would print as a character; the cast makes the
        // trace show a number.
        SCOPED_TRACE(testing::Message() << "groups " << c.groups << " options " << int(c.options));
        ASSERT_TRUE(read);
        // Stops the test here when nothing was recorded, because the next line takes the first
        // element without a check.
        ASSERT_EQ(factory->alarmLists.size(), 1u);
        const AlarmListRecord& r = factory->alarmLists[0];
        EXPECT_EQ(r.numberBitmap, c.expected);
        EXPECT_EQ(r.dateFormatId, 77u);
        EXPECT_EQ(r.selectedNumberTag, 5u);
        // The test gives this tag no value; one left alone reads back as all ones.
        EXPECT_EQ(r.helpAvailableTag, 0xFFFFFFFFu);
        EXPECT_EQ(r.scrollPositionTag, 9u);
        EXPECT_EQ(r.background, (Rgba{1, 2, 3, 4}));
        EXPECT_EQ(r.styles[3].font.size, 21);
        EXPECT_EQ(r.rowLineHeight, 18);
        EXPECT_EQ(r.linesPerRow, 2);
        EXPECT_EQ(r.filterActiveTag, 12u);
        // The mask written has 29 characters and comes back with its first 20, so a longer text is
        // cut rather than refused.
        EXPECT_EQ(r.numberMask, "Alarms of line 3, al");
        ASSERT_EQ(container->GetNumberOfChildren(), 2u);
        EXPECT_EQ(container->GetChild(0)->GetAbsRect(), KitBox(10, 20));
    }
}

TEST_F(ListReadersTest, ParameterListReadsItsIdsAndThenItsTwoStyles)
{
    // The styles follow the ids in the record, so a wrong id count would also spoil the sizes 11
    // and 13 checked below. The empty list covers styles that follow at once, and 4, 2, 9 is
    // unsorted to show that the order is kept.
    for (const std::vector<uint16_t>& ids : {std::vector<uint16_t>{}, std::vector<uint16_t>{4, 2, 9}}) {
        factory->parameterLists.clear();
        screen = {};
        screen.Settings().kind = 1;
        Controls::ParameterListFields list;
        list.tagId = 3;
        // The negative widths show that the columns are read as signed 32-bit values.
        list.columnWidths = {10, 20, -5, -7};
        list.options = 0x10;
        list.moreOptions = 0x03;
        list.idMask = "Parameters of the oven";
        list.selectedParameterTag = 1;
        list.scrollRangeTag = 2;
        list.scrollPositionTag = 3;
        list.background = 0x01020304;
        list.parameterKeys = ids;
        list.styles = {ListStyleOfSize(11), ListStyleOfSize(13)};
        screen.Add(Controls::ParameterList(Box(0, 0), list));

        bool read = false;
        // The returned container is dropped at once. The checks below need only the factory's
        // copies, which do not depend on it.
        ReadWithTrailer(read);
        ASSERT_TRUE(read);
        ASSERT_EQ(factory->parameterLists.size(), 1u);
        const ParameterListRecord& r = factory->parameterLists[0];
        EXPECT_EQ(r.parameterKeys, ids);
        EXPECT_EQ(r.styles[0].font.size, 11);
        EXPECT_EQ(r.styles[1].font.size, 13);
        EXPECT_EQ(r.columnWidths, (std::array<int32_t, 4>{10, 20, -5, -7}));
        EXPECT_EQ(r.options, 0x10);
        EXPECT_EQ(r.moreOptions, 0x03);
        // This mask keeps 19 of its 22 characters, one fewer than the alarm list's mask keeps.
        EXPECT_EQ(r.idMask, "Parameters of the o");
        EXPECT_EQ(r.scrollPositionTag, 3u);
        EXPECT_EQ(r.background, 0x01020304u);
    }
}

TEST_F(ListReadersTest, ListBoxReadsTheStylePairsItsFlagsAnnounceAndItsItems)
{
    struct Case {
        const char* name;
        uint8_t contentType;
        uint8_t flags;
        uint8_t highlightMode;
        int pairsWritten;
        // Font sizes of pairs A, B, C, D as read (0: absent).
        std::array<uint16_t, 4> sizes;
        // 1e100 is far beyond the range of a 4-byte float, so it survives only when the items are
        // read as 8 bytes. The values of the 4-byte case, 0.5 and 7.0, are exact in a float, which
        // lets the test compare them without a tolerance.
        std::vector<double> items;
    };
    // The last row writes two pairs, of sizes 10 and 11: A reads 10, B reads 11, C falls back to
    // A's 10 and D is absent. The first row writes four, so C has its own 12 and D 13. B is
    // present just in the rows whose flags contain 0x01.
    const Case cases[] = {
        {"dropdown with a third pair", 5, 0x01 | 0x02, 2, 4, {10, 11, 12, 13}, {1.5, -2.25, 1e100}},
        {"plain list, pair C is A", 5, 0x00, 1, 1, {10, 0, 10, 0}, {3.0}},
        {"text styles only, 4-byte items", 0, 0x00, 0, 1, {10, 0, 10, 0}, {0.5, 7.0}},
        {"text styles, dropdown", 0, 0x01, 0, 2, {10, 11, 10, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factory->listBoxes.clear();
        screen = {};
        screen.Settings().kind = 1;
        Controls::ListBoxFields list;
        list.contentType = c.contentType;
        list.indexTag = 8;
        list.targetTag = 9;
        list.background = {1, 2, 3, 4};
        list.flags = c.flags;
        list.highlightMode = c.highlightMode;
        list.rowHeight = 22;
        list.visibleRows = 6;
        // The two bytes differ, so reading them in the wrong order would give 0x0201.
        list.initialIndex = 0x0102;
        for (int i = 0; i < c.pairsWritten; ++i) {
            Controls::ListBoxStyles pair;
            // Size and image both count up with the position of the pair, so a value read back
            // tells which written pair it came from.
            pair.text = ListStyleOfSize(static_cast<uint16_t>(10 + i));
            pair.control.image1 = static_cast<uint16_t>(100 + i);
            list.pairs.push_back(pair);
        }
        // The last of the dropdown case's pairs is D; its reading order is A, B, C, D.
        list.items = c.items;
        screen.Add(Controls::ListBox(Box(5, 5), list));

        bool read = false;
        const auto container = ReadWithTrailer(read);
        ASSERT_TRUE(read);
        ASSERT_EQ(factory->listBoxes.size(), 1u);
        const ListBoxRecord& r = factory->listBoxes[0];
        EXPECT_EQ(r.pairA.text.font.size, c.sizes[0]);
        // An absent pair is turned into 0, the same mark the table uses, so present and absent
        // pairs share one comparison.
        EXPECT_EQ(r.pairB ? r.pairB->text.font.size : 0, c.sizes[1]);
        EXPECT_EQ(r.pairC.text.font.size, c.sizes[2]);
        EXPECT_EQ(r.pairD ? r.pairD->text.font.size : 0, c.sizes[3]);
        // The control part is expected for content type 5 and has to be absent for type 0, even
        // though the image was set above for both.
        EXPECT_EQ(r.pairA.control.has_value(), c.contentType == 5);
        if (c.contentType == 5) {
            EXPECT_EQ(r.pairA.control->image1, 100);
        }
        EXPECT_EQ(r.items, c.items);
        EXPECT_EQ(r.indexTag, 8u);
        EXPECT_EQ(r.targetTag, 9u);
        EXPECT_EQ(r.background, (Rgba{1, 2, 3, 4}));
        EXPECT_EQ(r.visibleRows, 6);
        EXPECT_EQ(r.highlightMode, c.highlightMode);
        EXPECT_EQ(r.rowHeight, 22);
        EXPECT_EQ(r.initialIndex, 0x0102);
        EXPECT_EQ(container->GetChild(0)->GetAbsRect(), KitBox(5, 5));
    }
}

TEST_F(ListReadersTest, ListBoxOfUnknownContentTypeIsSkippedWithItsLogLineAndTheScreenGoesOn)
{
    Controls::ListBoxFields list;
    list.contentType = 1;
    // One style pair gives the skipped record some content that the reading has to get past before
    // it reaches the line.
    list.pairs.resize(1);
    screen.Add(Controls::ListBox(Box(5, 5), list));

    bool read = false;
    const auto container = ReadWithTrailer(read);
    // An unknown content type is not an error of the file: the reading still reports success, and
    // just this one object is missing.
    EXPECT_TRUE(read);
    EXPECT_TRUE(factory->listBoxes.empty());
    EXPECT_TRUE(Logged("SerializedListBox::Deserialize: Unknown content type"));
    EXPECT_EQ(container->GetNumberOfChildren(), 1u); // the line after it
}

TEST_F(ListReadersTest, RecipeListHandsOnItsWholeRecord)
{
    // The bytes run from 1 to 52, all different and none zero, so a shifted, shortened or unfilled
    // copy cannot compare equal.
    std::vector<uint8_t> bytes(52);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i + 1);
    }
    screen.Add(Controls::RecipeList(Box(30, 40), bytes));

    bool read = false;
    const auto container = ReadWithTrailer(read);
    ASSERT_TRUE(read);
    ASSERT_EQ(factory->recipeLists.size(), 1u);
    // The comparison takes its length from the written bytes, so raw must hold at least 52 of
    // them.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), factory->recipeLists[0].raw.begin()));
    EXPECT_EQ(container->GetChild(0)->GetAbsRect(), KitBox(30, 40));
}

TEST_F(ListReadersTest, CountsBeyondTheRecordMakeTheFileUnreadableEvenWhenLaterRecordsHoldTheBytes)
{
    struct Case {
        const char* name;
        ProjectWriter::ObjectRecord record;
    };
    Controls::AlarmListFields alarms;
    alarms.numberCount = 3000; // 94 words announced, one written
    alarms.numberBitmap = {1};
    Controls::ParameterListFields parameters;
    parameters.parameterKeys = {1, 2};
    // The override parts the announced count from the ids present: the record claims 200 and holds
    // two.
    parameters.keyCountOverride = 200;
    Controls::ListBoxFields box;
    box.pairs.resize(1);
    box.items = {1.0};
    // Here 60 items are announced and one is written.
    box.itemCountOverride = 60;
    const Case cases[] = {
        {"alarm list group mask", Controls::AlarmList(Box(0, 0), alarms)},
        {"parameter list ids", Controls::ParameterList(Box(0, 0), parameters)},
        {"list box items", Controls::ListBox(Box(0, 0), box)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = {};
        screen.Settings().kind = 1;
        screen.Add(c.record);
        // Later records the count would run into.
        for (int i = 0; i < 4; ++i) {
            screen.Add(Controls::RecipeList(Box(0, 0), std::vector<uint8_t>(52, 0x11)));
        }
        // Starts as true, unlike in the other tests, so the expectation below holds only if Read
        // itself reports the failure.
        bool read = true;
        Read(read);
        EXPECT_FALSE(read);
        // A list whose count is too large must be refused before its creator is called; a
        // half-read record never reaches the factory.
        EXPECT_TRUE(factory->alarmLists.empty() && factory->parameterLists.empty() && factory->listBoxes.empty());
        EXPECT_FALSE(messages.Messages().empty());
        factory->recipeLists.clear();
    }
}

TEST_F(ListReadersTest, DefaultFactoryLeavesAnInertObjectThatTakesNoTouches)
{
    ObjectReaderTable table;
    RegisterListReaders(table);
    // The table registered without a factory replaces the one from the fixture, so the recording
    // factory is out of play. This has to happen before Read.
    readers = std::move(table);
    screen.Add(Controls::RecipeList(Box(1, 2), {}));

    bool read = false;
    const auto container = Read(read);
    ASSERT_TRUE(read);
    ASSERT_EQ(container->GetNumberOfChildren(), 1u);
    // The cast gives null for an object of another type, and the assertion after it keeps the test
    // from following that null.
    auto* inert = dynamic_cast<Deserialization::InertScreenObject*>(container->GetChild(0));
    ASSERT_NE(inert, nullptr);
    EXPECT_EQ(inert->GetAbsRect(), KitBox(1, 2));
    EXPECT_FALSE(inert->Focussable);
    EXPECT_EQ(inert->GetTypeId(), 1008);
}

} // namespace
