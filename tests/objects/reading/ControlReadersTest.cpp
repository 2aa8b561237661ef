// Records of the controls that live above the screen objects, read through the screen object
// factory: trend graphs with their curve records, help screens, screens of touch scroll views and
// the kinds of the deserialization factory. Each record is decoded and handed to its factory; the
// runtime's and the do-nothing factories leave an inert object of the record's rectangle.

#include "objects/periphery/VideoPlayerControl.h"
#include "objects/reading/ControlReaders.h"
#include "tests/fixtures/ControlScreenReading.h"

#include <gtest/gtest.h>

namespace Controls = ProjectWriter::ControlRecords;
namespace Records = ProjectWriter::ScreenRecords;

namespace {

// Keeps a copy of each record it is handed and then lets the do-nothing factory make the object,
// so a test can look at both the decoded record and the resulting screen.
class RecordingScreenControls final : public ScreenControlFactoryNull {
public:
    MadeControl CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord& record) override
    {
        trends.push_back(record);
        return ScreenControlFactoryNull::CreateTrendGraph(context, record);
    }
    MadeControl CreateHelpScreen(const SerializedItemContext& context, const HelpScreenRecord& record) override
    {
        helps.push_back(record);
        return ScreenControlFactoryNull::CreateHelpScreen(context, record);
    }
    MadeControl CreateScrollScreen(const SerializedItemContext& context, const ScrollScreenRecord& record) override
    {
        scrolls.push_back(record);
        return ScreenControlFactoryNull::CreateScrollScreen(context, record);
    }

    // Entries pile up over several readings, so a test that reads more than once has to clear the
    // list in between.
    std::vector<TrendGraphRecord> trends;
    std::vector<HelpScreenRecord> helps;
    std::vector<ScrollScreenRecord> scrolls;
};

// Notes the kind and raw bytes of each record, then passes it on to ControlFactoryVRN. One list
// serves the three operations, so the order between different kinds can be checked as well.
class RecordingDeserializationControls final : public Deserialization::ControlFactoryVRN {
public:
    MadeControl CreateWebcamControl(const SerializedItemContext& context, const WebcamRecord& record) override
    {
        // Copied into a vector, which gives records of different lengths, 24, 12 and 8 bytes in
        // the tests below, one common type to compare.
        calls.push_back({"webcam", std::vector<uint8_t>(record.raw.begin(), record.raw.end())});
        return ControlFactoryVRN::CreateWebcamControl(context, record);
    }
    MadeControl CreateVideoControl(const SerializedItemContext& context, const VideoRecord& record) override
    {
        // Noted before nullVideo is looked at, so the call shows up even when no control is made.
        calls.push_back({"video", std::vector<uint8_t>(record.raw.begin(), record.raw.end())});
        // A control that cannot be made.
        return nullVideo ? MadeControl{} : ControlFactoryVRN::CreateVideoControl(context, record);
    }
    MadeControl CreateInertObject(const SerializedItemContext& context, const InertObjectRecord& record) override
    {
        calls.push_back({"inert", std::vector<uint8_t>(record.raw.begin(), record.raw.end())});
        return ControlFactoryVRN::CreateInertObject(context, record);
    }

    std::vector<std::pair<std::string, std::vector<uint8_t>>> calls;
    bool nullVideo = false;
};

// Bytes counting up from first, so that a shifted or swapped byte shows in a comparison. The cast
// wraps past 255: three bytes from 254 are 254, 255 and 0.
std::vector<uint8_t> ControlBytes(std::size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

class ControlReadersTest : public testing::Test, protected TestSupport::ControlScreenReading {
protected:
    // The factories come from member initialisers and so exist before this body runs. The readers
    // get the same shared objects that the tests look into afterwards.
    ControlReadersTest() { RegisterControlReaders(readers, screenControls, deserialization); }

    // Adds a plain line after the records under test. A reader that takes too many or too few
    // bytes would leave the stream at the wrong place for it. The line becomes a child too, so a
    // screen with two controls is expected to have three children.
    std::unique_ptr<SubscribedControl> ReadWithTrailer(bool& read, std::uint16_t ownerId = 0xFFFF)
    {
        screen.Add(Records::Line(Box(0, 0, 5, 5), {}));
        return Read(read, ownerId);
    }

    std::shared_ptr<RecordingScreenControls> screenControls = std::make_shared<RecordingScreenControls>();
    std::shared_ptr<RecordingDeserializationControls> deserialization =
        std::make_shared<RecordingDeserializationControls>();
};

// Short curves have a class of their own. With long curves, kind 2 means multiple, while kinds 0
// and 1 mean single. A graph without curves is still handed to the factory.
TEST_F(ControlReadersTest, TrendGraphReadsItsCurvesInTheSizeItsRecordSaysAndChoosesItsClass)
{
    struct Case {
        bool shortCurves;
        uint8_t kind;
        int curves;
        TrendGraphRecord::Kind graphClass;
    };
    const Case cases[] = {
        {true, 0, 3, TrendGraphRecord::Kind::ShortCurves},
        {false, 1, 3, TrendGraphRecord::Kind::SingleLongCurves},
        {false, 2, 2, TrendGraphRecord::Kind::MultipleLongCurves},
        {false, 0, 0, TrendGraphRecord::Kind::SingleLongCurves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "short " << c.shortCurves << " kind " << int(c.kind));
        // Each case starts from an empty screen file, so the kind has to be set again. Clearing
        // the recorded graphs makes index 0 the graph of this case.
        screen = {};
        screen.Settings().kind = 1;
        screenControls->trends.clear();
        Controls::TrendGraphFields trend;
        trend.shortCurves = c.shortCurves;
        trend.graphKind = c.kind;
        // Three long curves take 120 bytes and three short ones 96, so a reader using the wrong
        // size would split them at the wrong places and miss the trailing line.
        const std::size_t size = c.shortCurves ? 32 : 40;
        for (int i = 0; i < c.curves; ++i) {
            // The curves start at 10, 20 and 30, so their bytes at index 8 are 18, 28 and 38:
            // different for each curve, and non-zero as the check below requires.
            trend.curves.push_back(ControlBytes(size, static_cast<uint8_t>(10 * (i + 1))));
        }
        screen.Add(Controls::TrendGraph(Box(10, 10, 200, 100), trend));

        bool read = false;
        const auto container = ReadWithTrailer(read);
        ASSERT_TRUE(read);
        ASSERT_EQ(screenControls->trends.size(), 1u);
        const TrendGraphRecord& r = screenControls->trends[0];
        EXPECT_EQ(r.GraphClass(), c.graphClass);
        ASSERT_EQ(r.curves.size(), static_cast<std::size_t>(c.curves));
        for (int i = 0; i < c.curves; ++i) {
            // Byte 8 holds the curve's flags and reaches the control as written.
            const std::vector<uint8_t>& expected = trend.curves[static_cast<std::size_t>(i)];
            ASSERT_NE(expected[8], 0);
            EXPECT_EQ(r.curves[static_cast<std::size_t>(i)], expected) << "curve " << i;
        }
        EXPECT_EQ(container->GetChild(0)->GetAbsRect(), KitBox(10, 10, 200, 100));
    }
}

TEST_F(ControlReadersTest, TrendGraphCurveCountBeyondTheRecordMakesTheFileUnreadable)
{
    Controls::TrendGraphFields trend;
    trend.curves = {ControlBytes(40, 1)};
    // Only one curve of 40 bytes is written, but the count claims six, which would be 240 bytes.
    // The other 200 must not be taken from the records that follow.
    trend.curveCountOverride = 6;
    screen.Add(Controls::TrendGraph(Box(0, 0), trend));
    // Later records whose bytes six curves would take.
    for (int i = 0; i < 3; ++i) {
        screen.Add(Controls::RecipeList(Box(0, 0), ControlBytes(52, 0)));
    }

    // Starts as true, so the check below passes only if the reading itself reports the failure.
    bool read = true;
    Read(read);
    EXPECT_FALSE(read);
    // The graph is given up before its factory operation is called, so no half-filled record gets
    // out.
    EXPECT_TRUE(screenControls->trends.empty());
}

// The two records carry different font sizes, 19 and 23, so a style taken from the wrong record is
// noticed.
TEST_F(ControlReadersTest, HelpAndScrollScreensHandOnTheirRecordsWithStyleOwnerAndFrame)
{
    ProjectWriter::TextStyle style;
    style.fontSize = 19;
    screen.Add(Controls::HelpScreen(Box(1, 2), ControlBytes(12, 1), style));
    Controls::ScrollScreenFields scroll;
    // Four different bytes, so a wrong byte order cannot go unseen.
    scroll.value = 0xA1B2C3D4;
    scroll.byteValue = 7;
    scroll.flag = true;
    scroll.style.fontSize = 23;
    ProjectWriter::ObjectRecord scrollRecord = Controls::ScrollScreen(Box(3, 4), scroll);
    // The frame style is set in the record's header and not among the scroll screen's own fields,
    // yet it has to arrive in the same ScrollScreenRecord.
    scrollRecord.Header().frameStyle = 2;
    screen.Add(scrollRecord);

    bool read = false;
    const auto container = ReadWithTrailer(read, 44);
    ASSERT_TRUE(read);
    ASSERT_EQ(screenControls->helps.size(), 1u);
    const HelpScreenRecord& help = screenControls->helps[0];
    EXPECT_EQ(std::vector<uint8_t>(help.raw.begin(), help.raw.end()), ControlBytes(12, 1));
    EXPECT_EQ(help.style.font.size, 19);
    // The 44 is the owner id passed to ReadWithTrailer, not a value set in the help record.
    EXPECT_EQ(help.ownerId, 44);
    ASSERT_EQ(screenControls->scrolls.size(), 1u);
    const ScrollScreenRecord& r = screenControls->scrolls[0];
    EXPECT_EQ(r.value, 0xA1B2C3D4u);
    EXPECT_EQ(r.byteValue, 7);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.style.font.size, 23);
    EXPECT_EQ(r.frameStyle, 2);
    ASSERT_EQ(container->GetNumberOfChildren(), 3u);
    EXPECT_EQ(container->GetChild(0)->GetAbsRect(), KitBox(1, 2));
    EXPECT_EQ(container->GetChild(1)->GetAbsRect(), KitBox(3, 4));
}

TEST_F(ControlReadersTest, FactoryKindsGoToTheirOperationWithTheWholeRecordAndTakeNoTouches)
{
    screen.Add(Controls::FactoryControl(1015, Box(0, 0), ControlBytes(24, 1)));
    screen.Add(Controls::FactoryControl(1021, Box(50, 0), ControlBytes(12, 2)));
    ProjectWriter::ObjectRecord inert = Controls::FactoryControl(1023, Box(100, 0), ControlBytes(8, 3));
    inert.Header().objectFlags = 0x01; // a touch mode of its own does not make it take touches
    screen.Add(inert);

    bool read = false;
    const auto container = ReadWithTrailer(read);
    ASSERT_TRUE(read);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> expected = {
        {"webcam", ControlBytes(24, 1)}, {"video", ControlBytes(12, 2)}, {"inert", ControlBytes(8, 3)}};
    // Compared as a whole, so the operation chosen for each type id, the order of the calls and
    // the record bytes are checked together.
    EXPECT_EQ(deserialization->calls, expected);
    ASSERT_EQ(container->GetNumberOfChildren(), 4u);
    const uint16_t types[] = {1015, 1021, 1023};
    // The runtime's own factory makes the video player; the webcam comes with the media feature.
    auto* video = dynamic_cast<VideoPlayerControl*>(container->GetChild(1));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetAbsRect(), KitBox(50, 0));
    EXPECT_EQ(video->GetTypeId(), 1021);
    // Steps over child 1, the video player checked above. The boxes lie 50 pixels apart, so child
    // 2 is expected at x = 100.
    for (std::size_t i = 0; i < 3; i += 2) {
        auto* object = dynamic_cast<Deserialization::InertScreenObject*>(container->GetChild(i));
        ASSERT_NE(object, nullptr) << i;
        EXPECT_EQ(object->GetAbsRect(), KitBox(static_cast<int16_t>(50 * i), 0)) << i;
        EXPECT_FALSE(object->Focussable) << i;
        EXPECT_EQ(object->GetTypeId(), types[i]);
    }
}

// An empty MadeControl is no read error: the reading still succeeds, and the trailing line is the
// only child.
TEST_F(ControlReadersTest, ControlTheFactoryCannotMakeIsLeftOutAndTheScreenGoesOn)
{
    deserialization->nullVideo = true;
    screen.Add(Controls::FactoryControl(1021, Box(0, 0), {}));

    bool read = false;
    const auto container = ReadWithTrailer(read);
    EXPECT_TRUE(read);
    EXPECT_EQ(container->GetNumberOfChildren(), 1u);
}

TEST_F(ControlReadersTest, RecordCutShortByTheEndOfTheFileMakesItUnreadable)
{
    // Each record is shorter than its type needs. For 1015 that is 10 bytes, where the test of the
    // factory kinds writes 24.
    std::vector<ProjectWriter::ObjectRecord> records = {
        Records::Raw(1007, Box(0, 0), ControlBytes(200, 0)),
        Records::Raw(1013, Box(0, 0), ControlBytes(20, 0)),
        Records::Raw(1027, Box(0, 0), ControlBytes(8, 0)),
        Records::Raw(1015, Box(0, 0), ControlBytes(10, 0)),
    };
    for (const auto& record : records) {
        SCOPED_TRACE(record.TypeId());
        screen = {};
        screen.Settings().kind = 1;
        screen.SetName("");
        screen.Add(record);
        bool read = true;
        // Read without the trailing line, because the bytes of a following record could stand in
        // for the missing ones and hide the cut.
        Read(read);
        EXPECT_FALSE(read);
    }
}

} // namespace

namespace {

// A damaged rectangle spanning the whole coordinate range is wider than 32 bits of 16.16.
TEST_F(ControlReadersTest, RectangleWiderThanTheFixedPointRangeKeepsTheLargestWidth)
{
    // Each side spans 65535 pixels, which is 0xFFFF0000 in 16.16 and about twice what a signed
    // 32-bit width can hold, so it stops at INT32_MAX. The left edge still fits: -32768 * 0x10000
    // is exactly INT32_MIN.
    screen.Add(Controls::FactoryControl(1023, {-32768, -32768, 32767, 32767}, {}));

    bool read = false;
    const auto container = Read(read);
    ASSERT_TRUE(read);
    ASSERT_EQ(container->GetNumberOfChildren(), 1u);
    const CGUIObject* object = container->GetChild(0);
    EXPECT_EQ(object->XPos, -32768 * 0x10000);
    EXPECT_EQ(object->Width, INT32_MAX);
    EXPECT_EQ(object->Height, INT32_MAX);
}

} // namespace
