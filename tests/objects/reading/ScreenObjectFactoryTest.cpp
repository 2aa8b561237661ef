// Screen files read through the screen object factory into a screen of kit objects: the screen
// takes the header's settings and text lists, records of kinds without an object keep their place,
// a container's records go into it, and an unknown type id stops the reading.

#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

namespace Records = ProjectWriter::ScreenRecords;

namespace {

// A box of 20 x 10 pixels from the given corner. The sums are computed as int, so the braces need
// the casts; x may be at most 32747 and y at most 32757 for the far corner to fit.
ProjectWriter::PixelRect Box(int16_t x, int16_t y)
{
    return {x, y, static_cast<int16_t>(x + 20), static_cast<int16_t>(y + 10)};
}

class ScreenObjectFactoryTest : public testing::Test {
protected:
    // DeviceConfig is one instance for the whole process, so the destructor has to take this empty
    // root back, or it would stay set for later tests.
    ScreenObjectFactoryTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~ScreenObjectFactoryTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Reads the written screen into a new SubscribedComposite; null when the reading failed.
    std::unique_ptr<SubscribedControl> Read(bool expected = true)
    {
        const std::string path = (dir / "Screen_1.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        // EXPECT and not ASSERT, which can only be used in functions returning void.
        EXPECT_TRUE(stream.Open(path));
        ScreenObjectFactory factory(readers, ObjectReadEnvironment{});
        // The 3 becomes the id of the screen, which the test of the header settings checks.
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
        EXPECT_EQ(reader.Read(stream), expected);
        // Taken whatever Read answered: a reading stopped by an unknown type still hands over the
        // screen with the objects read before it.
        auto container = reader.TakeContainer();
        return std::unique_ptr<SubscribedControl>(dynamic_cast<SubscribedControl*>(container.release()));
    }

    ObjectsTest::TagTable tags;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    // Goes to the factory as constructed; no test here adds a reader to it.
    ObjectReaderTable readers;
    ProjectWriter::ScreenFile screen;
};

} // namespace

TEST_F(ScreenObjectFactoryTest, ScreenTakesTheHeaderSettingsAndTextLists)
{
    screen.Settings().kind = 1;
    screen.Settings().colour = {0x10, 0x20, 0x30, 0xFF};
    screen.Settings().screenSaverMinutes = 2;
    screen.Settings().openScript = 4;
    screen.Settings().settingWordD = 9;
    screen.AddTextList({5, {}});
    screen.AddTextList({6, {}});
    screen.SetName("Start");

    const auto read = Read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetId(), 3);
    EXPECT_EQ(read->GetName(), "Start");
    // The file holds red, green, blue and alpha in that order, while the screen answers with alpha
    // in the top byte.
    EXPECT_EQ(read->GetBackgroundColour(), 0xFF102030u);
    // Two minutes in milliseconds, 2 * 60 * 1000.
    EXPECT_EQ(read->GetScreenSaverTimeout(), 120000u);
    EXPECT_EQ(read->GetOpenScript(), 4);
    EXPECT_EQ(read->GetSettingWordD(), 9);
    EXPECT_EQ(read->TextListCount(), 2u);
    // Two lists have the indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(read->GetTextList(2), std::out_of_range);
}

TEST_F(ScreenObjectFactoryTest, ContainerTakesItsRecordsAndPlaceholdersKeepTheirPlace)
{
    screen.Settings().kind = 1;
    ProjectWriter::ObjectRecord& composite = screen.Add(Records::BackgroundComposite(Box(10, 10), 0xFFFFFF));
    composite.AddChild(Records::Line(Box(0, 0), {}));
    composite.AddChild(Records::TextBox(Box(0, 20), {}));
    screen.Add(Records::Ellipse(Box(100, 100), {}));

    const auto read = Read();
    ASSERT_TRUE(read);
    // The composite and the ellipse. The composite's line and text box belong to it, and the
    // screen would count four children if they had been put beside it.
    ASSERT_EQ(read->GetNumberOfChildren(), 2u);
    auto* inner = dynamic_cast<CGUICompositeObject*>(read->GetChild(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetNumberOfChildren(), 2u);
    EXPECT_EQ(read->GetChild(1)->GetAbsRect(), CGUIRect(100 * ObjectsTest::kPx, 100 * ObjectsTest::kPx,
                                                        120 * ObjectsTest::kPx, 110 * ObjectsTest::kPx));
}

TEST_F(ScreenObjectFactoryTest, UnknownTypeStopsTheReadingAndKeepsWhatWasRead)
{
    screen.Settings().kind = 1;
    screen.Add(Records::Line(Box(0, 0), {}));
    // The factory does not know type id 1018. The line after it is there to show the stop: reading
    // on would give two children instead of one.
    screen.Add(Records::Raw(1018, Box(0, 0), {}));
    screen.Add(Records::Line(Box(0, 0), {}));

    const auto read = Read(false);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetNumberOfChildren(), 1u);
}

TEST_F(ScreenObjectFactoryTest, ScreenSpanningTheWholeCoordinateRangeKeepsTheLongestSides)
{
    screen.Settings().kind = 1;
    // Each side is 65535 pixels, or 0xFFFF0000 in 16.16. Cut to a signed 32-bit number that would
    // be -65536, so the sides are held at INT32_MAX.
    screen.Settings().rect = {-32768, -32768, 32767, 32767};
    const auto read = Read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetWidth(), INT32_MAX);
    EXPECT_EQ(read->GetHeight(), INT32_MAX);
}
