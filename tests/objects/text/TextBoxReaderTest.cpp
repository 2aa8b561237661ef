// Text boxes and date-time texts read from a screen file through the real object factory, drawn
// on the headless display: the text's colour inside the box, the box's background around it, the
// screen's outside; a text list whose placeholder shows a tag follows the tag.

#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/objects/text/TextsTestSupport.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "objects/shapes/Rectangle.h"
#include "objects/text/DateTimeTextObject.h"
#include "objects/text/StaticTextBox.h"
#include "objects/text/TextHolder.h"
#include "platform/kit/CGUI.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIResourceFileHandler.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/kit/image/CGUIImageCache.h"
#include "platform/os/DeviceConfig.h"
#include "project/ControlDefaults.h"
#include "project/ScreenDeserializer.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "shell/ProjectStream.h"
#include "shell/WindowWin.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "tests/fixtures/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Records = ProjectWriter::ScreenRecords;

namespace {

using ObjectsTest::kPx;

constexpr int kTextBoxDisplayWidth = 320;
constexpr int kTextBoxDisplayHeight = 200;

// The kit's root: invalidated areas are only counted for objects under it.
class TextBoxKitRoot final : public CGUI {
public:
    // The kit measures in 16.16, so the display size is multiplied by kPx.
    TextBoxKitRoot() : CGUI(0, 0, kTextBoxDisplayWidth * kPx, kTextBoxDisplayHeight * kPx) {}
    int32_t HandleUnknownMessage(const KitMsg&) override { return 0; }
    int32_t HandleUnusedEvent(const CGUIEvent&) override { return 0; }
};

// The kit keeps commands, images and resources in global instances. Emptying them before and after
// each test stops one test's leftovers from reaching the next.
void ResetTextBoxKit()
{
    CGUICommandHandler::GetInstance().Clear();
    CGUIImageCache::Delete();
    CGUIResourceManager::GetInstance().Reset();
    CGUIResourceFileHandler::GetInstance().Clear();
}

// The text id lies in the first two bytes of colour1, low byte first: id 7 gives {7, 0} and id 300
// (0x012C) gives {0x2C, 0x01}. Higher bits of the id are lost, so ids stay below 65536.
ProjectWriter::TextStyle FileStyle(uint32_t textId, uint8_t source)
{
    ProjectWriter::TextStyle style;
    style.colour1 = {static_cast<uint8_t>(textId), static_cast<uint8_t>(textId >> 8), 0, 0};
    style.textByteA = source;
    style.fontSize = 24;
    style.colour2 = {255, 0, 0, 255};   // text: red
    style.colour3 = {0, 0, 255, 255};   // background: blue
    style.textByteB = 5;                // centred
    return style;
}

// Tests fill `texts` and `screen`, then call Read() to get the objects in `read`, and Draw() to
// bring them onto the module's display.
class TextBoxReaderTest : public testing::Test {
protected:
    // The kit is reset before the module is created, so the reset cannot wipe anything the new
    // module has set up.
    TextBoxReaderTest()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        ResetTextBoxKit();
        module = std::make_unique<Rnd::ModuleVRN>(std::make_shared<TestSupport::HeadlessWindow>(kTextBoxDisplayWidth, kTextBoxDisplayHeight), ControlDefaults(), false);
        environment.fontLookup = TextsTest::SansFont;
        screen.Settings().colour = {0, 0, 0, 255};
        screen.Settings().rect = {0, 0, kTextBoxDisplayWidth, kTextBoxDisplayHeight};
    }
    // Order matters: the screen objects go while the module still exists, then the module, and
    // only then the kit's global state is emptied.
    ~TextBoxReaderTest() override
    {
        read.reset();
        module.reset();
        ResetTextBoxKit();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    // Writes the records collected in `screen` to a file and reads it back as a whole. The same
    // file name is used each time, so a test that loops overwrites the previous case. The result
    // belongs to `read`.
    void Read()
    {
        const std::string path = (dir / "Screen_1.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        ASSERT_TRUE(stream.Open(path));
        ScreenObjectFactory factory(readers, environment);
        ScreenReadContext context;
        // Texts are looked up through the fixture during reading, so a test enters them in `texts`
        // beforehand.
        context.text = [this](uint32_t id) { return texts.GetText(static_cast<int32_t>(id)); };
        ScreenDeserializer reader(factory, context, nullptr, 1, ScreenDeserializer::kAnyKind);
        ASSERT_TRUE(reader.Read(stream));
        auto container = reader.TakeContainer();
        read.reset(dynamic_cast<SubscribedControl*>(container.release()));
        ASSERT_TRUE(read);
        read->SetInvisible(false); // shown, as the screen manager shows it
    }

    // Draws the object tree directly instead of going through a root and its invalidated areas.
    // Clearing to opaque black first removes what an earlier case left, so the pixels come from
    // this drawing alone.
    void Draw()
    {
        CGfxWrap* gfx = CGfxWrap::GetInstance();
        gfx->GetScreen()->Clear(0xFF000000u);
        gfx->DrawObjectTree(*read, read->GetAbsRect());
    }
    uint32_t Pixel(int x, int y) { return CGfxWrap::GetInstance()->GetScreen()->GetPixel(x, y); }
    // Pixels of the text colour (red) inside the rectangle.
    int RedInside(int x1, int y1, int x2, int y2) { return RedInk(x1, y1, x2, y2).count; }
    // The start values lie outside the display, so the first pixel found replaces all four.
    // Without ink the count is 0 and the edges keep these values; check the count before the
    // edges.
    struct Ink {
        int count = 0;
        int left = 10000, top = 10000, right = -1, bottom = -1; // right and bottom inclusive
    };
    // Scans x1 to x2 - 1 and y1 to y2 - 1, so neighbouring areas do not count a pixel twice.
    Ink RedInk(int x1, int y1, int x2, int y2)
    {
        Ink ink;
        for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x) {
                const uint32_t p = Pixel(x, y);
                // Red must be above 200 and blue below 60; green is not looked at. 0xFFFF0000
                // counts, the blue background 0xFF0000FF does not, and a half-blended edge pixel
                // such as 0xFF800080 does not either, so the count is lower than the area the
                // letters touch.
                if (((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 60) {
                    ++ink.count;
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
            }
        }
        return ink;
    }

    ObjectsTest::TagTable tags;
    ObjectsTest::RecordingServices services;
    TextsTest::ProjectTexts texts;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    std::unique_ptr<Rnd::ModuleVRN> module;
    // Filled while the fixture is built, so each Read() hands the factory a complete table.
    ObjectReaderTable readers = [] {
        ObjectReaderTable table;
        RegisterObjectReaders(table);
        return table;
    }();
    ObjectReadEnvironment environment;
    ProjectWriter::ScreenFile screen;
    std::unique_ptr<SubscribedControl> read;
};

TEST_F(TextBoxReaderTest, TextBoxDrawsItsTextOnItsBackgroundInsideTheBox)
{
    texts.texts[7] = "HH";
    screen.Add(Records::TextBox({20, 10, 120, 60}, FileStyle(7, 0)));
    Read();
    ASSERT_EQ(read->GetNumberOfChildren(), 1u);
    auto* box = dynamic_cast<StaticTextBox*>(read->GetChild(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetAbsRect(), CGUIRect(20 * kPx, 10 * kPx, 120 * kPx, 60 * kPx));
    // This has to be checked before Draw(), which makes the text part.
    EXPECT_EQ(box->Holder().TextPart(), nullptr) << "a whole reading makes the text when first drawn";

    Draw();
    EXPECT_GT(RedInside(20, 10, 120, 60), 20) << "the text's colour inside the box";
    // The two strips are the full display width above the box (y 0 to 9) and below it (y 60 to
    // 199).
    EXPECT_EQ(RedInside(0, 0, 320, 10) + RedInside(0, 60, 320, 200), 0) << "no text outside";
    // The point lies 5 pixels inside the corner at (20, 10), away from the centred letters.
    EXPECT_EQ(Pixel(25, 15), 0xFF0000FFu) << "the box's background in its corner";
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u) << "the screen outside the box";
    // 20 pixels right of the box and 10 below it.
    EXPECT_EQ(Pixel(140, 70), 0xFF000000u);
}

// Six letters make a line clearly longer than high, so the shape of the ink tells whether the text
// was turned by a quarter.
TEST_F(TextBoxReaderTest, RotatedAndLargeTextsStayInTheirVisiblePart)
{
    texts.texts[7] = "HHHHHH";
    struct {
        const char* name;
        ProjectWriter::PixelRect box;
        uint8_t rotation;
        uint16_t fontSize;
        bool upright; // the ink is wider than high
    } const cases[] = {
        {"unrotated", {20, 20, 220, 80}, 0, 24, true},
        {"90 degrees", {20, 10, 80, 190}, 1, 24, false},
        {"180 degrees", {20, 20, 220, 80}, 2, 24, true},
        {"270 degrees", {20, 10, 80, 190}, 3, 24, false},
        {"270 degrees partly outside the screen", {290, 10, 350, 190}, 3, 24, false},
        {"a font above 120 drawn natively", {0, 0, 320, 200}, 0, 121, false},
        {"native and turned", {0, 0, 320, 200}, 2, 121, false},
    };
    for (const auto& c : cases) {
        // A fresh file drops the previous case's box; with it the colour and size from the
        // fixture's constructor are lost and must be set again.
        screen = ProjectWriter::ScreenFile();
        screen.Settings().colour = {0, 0, 0, 255};
        screen.Settings().rect = {0, 0, kTextBoxDisplayWidth, kTextBoxDisplayHeight};
        ProjectWriter::TextStyle style = FileStyle(7, 0);
        style.fontSize = c.fontSize;
        // The rotation goes into the high byte of the flags: 3 quarter turns give 0x0300.
        style.flags = static_cast<uint16_t>(c.rotation << 8);
        style.colour3 = {0, 0, 0, 0}; // no background: only the text's ink
        screen.Add(Records::TextBox(c.box, style));
        Read();
        Draw();
        const Ink ink = RedInk(0, 0, kTextBoxDisplayWidth, kTextBoxDisplayHeight);
        ASSERT_GT(ink.count, 50) << c.name;
        // The limits are the box cut to the display. For the box from 290 to 350 the ink must lie
        // in columns 290 to 319, because the display ends at 320.
        EXPECT_GE(ink.left, std::max<int>(c.box.x1, 0)) << c.name;
        EXPECT_GE(ink.top, c.box.y1) << c.name;
        // The ink's edge is inclusive and the box's is not, hence "less than": a box ending at 220
        // allows ink up to column 219.
        EXPECT_LT(ink.right, std::min<int>(c.box.x2, kTextBoxDisplayWidth)) << c.name;
        EXPECT_LT(ink.bottom, c.box.y2) << c.name;
        // Direction is compared for fonts up to 120 only, so `upright` has no effect in the two
        // cases of size 121.
        if (c.fontSize <= 120) {
            EXPECT_EQ(ink.right - ink.left > ink.bottom - ink.top, c.upright) << c.name;
        }
        read.reset();
    }
}

TEST_F(TextBoxReaderTest, PlaceholderOfATextListFollowsItsTag)
{
    // The tag is made before reading, so that it exists when the text list refers to id 9.
    TagValue* tag = tags.Make(9, 5);
    texts.texts[30] = "Level <%0> m";
    screen.AddTextList({30, {{9, 0, 0}}});
    // The style carries 0 and not 30: the text with id 30 is reached through the text list, whose
    // single entry names tag 9 for the placeholder <%0>.
    screen.Add(Records::TextBox({0, 0, 150, 30}, FileStyle(0, TextStyle::FromTextList)));
    Read();
    read->Activate();
    auto* box = dynamic_cast<StaticTextBox*>(read->GetChild(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Holder().GetText(), "Level 5 m");
    TextBoxKitRoot root;
    root.AddObject(read.get());
    // Empties the list after the box has come under the root, so the count checked below stems
    // from the tag change alone.
    CGfxWrap::GetInstance()->ClearInvalidatedRects();
    tag->SetFromInt32(12);
    // The change reaches the box through the GUI call queue; without this call the text would
    // still show the 5.
    ObjectsTest::RunGuiCalls();
    EXPECT_EQ(box->Holder().GetText(), "Level 12 m");
    EXPECT_GT(CGfxWrap::GetInstance()->GetInvalidatedRectCount(), 0u) << "the box is drawn again";
    // `read` is owned by the fixture and only lent to the root, so it is taken out before the
    // local root is destroyed.
    read->Deactivate();
    root.RemoveObject(read.get());
}

// Records of a damaged screen file whose numbers lie at the edges of what the file can hold: each
// is read and drawn (under the sanitizers, without a report) and keeps the place the file gives,
// cut to what the kit's 16.16 geometry holds.
TEST_F(TextBoxReaderTest, DamagedRecordsAreReadAndDrawnAtTheKitsLimits)
{
    texts.texts[7] = "HHHH";
    // The same margin on all four sides. With 0xFF the left and right margins need 510 pixels
    // while the box is 100 wide, so no room is left for ink.
    const auto marginsOf = [](uint16_t margin) {
        ProjectWriter::TextStyle style = FileStyle(7, 0);
        style.spacing = {margin, margin, margin, margin};
        return style;
    };
    const auto endAligned = [] {
        ProjectWriter::TextStyle style = FileStyle(7, 0);
        style.textByteB = 9; // bottom right
        return style;
    };
    Records::ShapeRecord wide;
    // 0x8000 is one more than the whole pixels a signed 16.16 number can hold, so the width has to
    // be cut to 0x7FFF.
    wide.lineWidth = 0x8000;
    wide.colour1.colour = {255, 0, 0, 255};
    wide.colour2.colour = {0, 0, 255, 255};
    wide.objectBytes.fill(0xFF);
    struct DamagedCase {
        const char* name;
        ProjectWriter::ObjectRecord record;
        CGUIRect placed;
        bool inkOnScreen;
    };
    // The farthest whole pixel, 0x7FFF0000 in 16.16.
    constexpr int32_t kFar = 0x7FFF * kPx;
    // The edges of -1 come from cutting the size. From -32768 to 60 is 32828 pixels, more than
    // 16.16 holds, so the size ends at INT32_MAX, and INT32_MIN + INT32_MAX = -1. Such an object
    // ends just before pixel 0, which is why no ink is expected on the display.
    DamagedCase cases[] = {
        {"text margins 0xFF", Records::TextBox({20, 10, 120, 60}, marginsOf(0xFF)),
         CGUIRect(20 * kPx, 10 * kPx, 120 * kPx, 60 * kPx), false},
        {"text margins 0xFFFF", Records::TextBox({20, 10, 120, 60}, marginsOf(0xFFFF)),
         CGUIRect(20 * kPx, 10 * kPx, 120 * kPx, 60 * kPx), false},
        {"text at y1 0x7FFF", Records::TextBox({20, 0x7FFF, 120, 0x7FFF}, endAligned()),
         CGUIRect(20 * kPx, kFar, 120 * kPx, kFar), false},
        {"text from y1 0x8000 to the far edge", Records::TextBox({-32768, -32768, 0x7FFF, 0x7FFF}, endAligned()),
         CGUIRect(INT32_MIN, INT32_MIN, -1, -1), false},
        {"rectangle of line width 0x8000", Records::Rectangle({20, 10, 120, 60}, wide),
         CGUIRect(20 * kPx, 10 * kPx, 120 * kPx, 60 * kPx), true},
        {"rectangle at y1 0x7FFF", Records::Rectangle({20, 0x7FFF, 120, 0x7FFF}, wide), CGUIRect(20 * kPx, kFar, 120 * kPx, kFar),
         false},
        {"rectangle from y1 0x8000", Records::Rectangle({20, -32768, 120, 60}, wide),
         CGUIRect(20 * kPx, INT32_MIN, 120 * kPx, -1), false},
    };
    for (DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        screen = ProjectWriter::ScreenFile();
        screen.Settings().colour = {0, 0, 0, 255};
        screen.Settings().rect = {0, 0, kTextBoxDisplayWidth, kTextBoxDisplayHeight};
        // The record is moved out of its case, so the loop variable is not const and a case can be
        // read once.
        screen.Add(std::move(c.record));
        Read();
        ASSERT_EQ(read->GetNumberOfChildren(), 1u);
        CGUIObject* object = read->GetChild(0);
        EXPECT_EQ(object->GetAbsRect(), c.placed);
        // The cast gives null for the text boxes, so the width is checked for the rectangles
        // alone.
        if (auto* rectangle = dynamic_cast<::Rectangle*>(object)) {
            EXPECT_EQ(rectangle->GetLineWidth(), 0x7FFF * kPx) << "the line width cut to what 16.16 holds";
        }
        Draw();
        EXPECT_EQ(RedInside(0, 0, kTextBoxDisplayWidth, kTextBoxDisplayHeight) > 0, c.inkOnScreen);
        // The box reaching to the far edge would cover this point by the numbers in its record; it
        // stays black because the placed rectangle ends at -1.
        EXPECT_EQ(Pixel(200, 150), 0xFF000000u) << "nothing beside the object";
        read.reset();
    }
}

// Repeats the steps of Read() instead of calling it, because Read() asserts that the reading
// succeeds and here it must fail.
TEST_F(TextBoxReaderTest, TruncatedTextStyleMakesTheFileUnreadable)
{
    // Add() returns the record held by the screen, so replacing its body with 10 bytes changes
    // what Build() writes.
    ProjectWriter::ObjectRecord& record = screen.Add(Records::TextBox({0, 0, 10, 10}, FileStyle(1, 0)));
    record.Body() = ProjectWriter::ByteBuffer(10);
    const std::string path = (dir / "Screen_1.mgf").string();
    ProjectWriter::WriteFileBytes(path, screen.Build());
    ProjectStream stream;
    ASSERT_TRUE(stream.Open(path));
    ScreenObjectFactory factory(readers, environment);
    ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 1, ScreenDeserializer::kAnyKind);
    EXPECT_FALSE(reader.Read(stream));
}

// `texts` is left empty on purpose: the pattern cannot be found, so the text stays empty, yet the
// page, its text item and the helper must still be created.
TEST_F(TextBoxReaderTest, DateTimeTextShowsTheClockInItsTextItem)
{
    ProjectWriter::ItemPage page;
    page.text = FileStyle(0, 0);
    screen.Add(Records::DateTimeText({0, 0, 150, 30}, 4, 0, page));
    Read();
    auto* object = dynamic_cast<DateTimeTextObject*>(read->GetChild(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Common().PageCount(), 1u);
    auto* text = dynamic_cast<TextHolder*>(object->Common().LastItemOfPage(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "") << "a pattern id without a text shows nothing";
    EXPECT_TRUE(object->Common().HasHelper());
}

} // namespace
