// The content area of a help screen: which help content each kind shows, the message for missing
// information, how a long text gets a scroll view, the marker over a help picture, the object's
// size from its width and height tags, the click and the tap that close the help screen, and the
// help video with its window.

#include "objects/periphery/HelpScreen.h"

#include "gui/SpecialFunctionsAbs.h"
#include "objects/periphery/HelpScreenFactory.h"
#include "objects/periphery/VideoControlWindow.h"
#include "objects/periphery/VideoPlayerControl.h"
#include "objects/pictures/AnimatedPictureObject.h"
#include "objects/reading/ControlReaders.h"
#include "objects/scroll/TouchScrollView.h"
#include "objects/style/FrameStyles.h"
#include "objects/text/StaticTextBox.h"
#include "objects/text/TextHolder.h"
#include "objects/text/TextObject.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/kit/CGUIInputWindows.h"
#include "platform/kit/CGUIScrollBar.h"
#include "project/HelpEntryTable.h"
#include "tests/fixtures/ControlScreenReading.h"
#include "tests/fixtures/TempDir.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/objects/text/TextsTestSupport.h"
#include "tests/platform/kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using ObjectsTest::kPx;

// Records the special functions that run.
class HelpRecordingFunctions final : public SF::SpecialFunctionsAbs {
public:
    struct Call {
        std::uint16_t id;
        int mode;
        std::int16_t parameter;
    };
    int Execute(std::uint16_t id, const SF::Argument&, const SF::Argument&, SF::ScreenObject*, int mode,
                std::int16_t parameter) override
    {
        calls.push_back({id, mode, parameter});
        return 1;
    }
    // Calls the completion at once, so a caller that waits for it is not left hanging; such runs
    // are not recorded in `calls`.
    int ExecuteFromPlc(std::uint16_t, const SF::Argument&, const SF::Argument&, std::int16_t,
                       SF::Completion done) override
    {
        if (done) {
            done();
        }
        return 0;
    }
    bool IsAllowed(std::uint16_t, int) const override { return true; }

    std::vector<Call> calls;
};

class FixedHelpAlarm final : public HelpAlarmEntryAbs {
public:
    FixedHelpAlarm(int32_t textId, std::string text) : m_textId(textId), m_text(std::move(text)) {}
    int32_t GetTextId() const override { return m_textId; }
    std::string GetHelpText() const override { return m_text; }

private:
    int32_t m_textId;
    std::string m_text;
};

// The ids 11 and 12 are the ones HelpTextOf knows, so the two functions have to change together.
HelpEntry HelpTextEntry()
{
    HelpEntry entry;
    entry.firstTextId = 11;
    entry.secondTextId = 12;
    return entry;
}

// Ids other than those of HelpTextEntry give an empty text, so a help screen that asks for a wrong
// id fails the text comparison.
std::string HelpTextOf(std::uint32_t id)
{
    return id == 11 ? "First help" : id == 12 ? "Second help" : "";
}

const char* const kLongHelp =
    "Open the valve slowly and watch the pressure gauge while the tank fills; stop at the red mark "
    "and wait until the level settles before the pump is started again by the operator on duty.";

// A kit world on the headless display, the screen's tag binder and the special functions.
class HelpScreenWorld {
public:
    // The display is declared first because world and input take its address while they are
    // constructed.
    HelpScreenWorld() : display(320, 240), world(&display, 320, 240), input(&display), root(320, 240)
    {
        CGUIInputWindows::SetCurrent(&input);
    }
    // The objects have to go here and not with the members: functions and binder are declared
    // after root and would be destroyed before it, while help screens still hold pointers to them.
    // The current input windows are reset last, so that no pointer to the dying `input` stays
    // behind.
    ~HelpScreenWorld()
    {
        root.DeleteAllObjects();
        TouchGestureRegistry::Destroy();
        CGUIInputWindows::SetCurrent(nullptr);
    }
    HelpScreenWorld(const HelpScreenWorld&) = delete;
    HelpScreenWorld& operator=(const HelpScreenWorld&) = delete;

    // Takes whole pixels, unlike DoClick, which takes 16.16 values. The touch is handled in the
    // rounds of the root that follow. The clock is not moved here; tests with several taps advance
    // it themselves.
    void Tap(int32_t x, int32_t y)
    {
        display.TouchDown(x, y);
        display.TouchUp(x, y);
        for (int i = 0; i < 20; ++i) {
            root.RunOnce();
        }
    }

    // A help screen of `width` x `height` (16.16) at the origin, added to the root.
    HelpScreen& Make(const HelpScreen::Content& content, int32_t width, int32_t height, uint8_t frameStyle = 0)
    {
        ObjectHeader header;
        // The header holds whole pixels and loses any fraction, while the constructor gets the
        // exact 16.16 size. The test of a text that just fits relies on that exact size.
        header.right = static_cast<int16_t>(width / kPx);
        header.bottom = static_cast<int16_t>(height / kPx);
        header.frameStyle = frameStyle;
        HelpScreen::Services services;
        services.specialFunctions = &functions;
        // Folder and name function are copied into the services, so a video test has to set both
        // before it calls Make.
        services.videoFolder = videoFolder;
        services.videoName = videoName;
        auto* screen = new HelpScreen(&binder, header, width, height, content, services);
        // A test may delete the screen itself to clear the way for its next case; what is left is
        // deleted by the destructor of this class.
        root.AddObject(screen);
        return *screen;
    }

    ObjectsTest::TagTable tags;
    KitDisplay::HeadlessDisplay display;
    KitTest::World world;
    CGUIInputWindows input;
    KitTest::TestRoot root;
    ObjectsTest::DirectBinder binder;
    HelpRecordingFunctions functions;
    TestSupport::MessageRecorder messages;
    // Where the help videos are found.
    std::string videoFolder;
    // Empty unless a test sets it; only the test of help videos does.
    std::function<std::string(uint32_t)> videoName;
};

class HelpScreenTest : public testing::Test, protected HelpScreenWorld {};

} // namespace

TEST_F(HelpScreenTest, EachKindShowsItsContentAndMissingInformationIsReported)
{
    const HelpEntry entry = HelpTextEntry();
    const FixedHelpAlarm alarm(5, "Alarm help");
    // Has a text but no text id. The case expects it to be reported, so it is the id that decides
    // and not the text.
    const FixedHelpAlarm alarmWithoutText(HelpAlarmEntryAbs::kNoText, "unused");
    struct Case {
        const char* name;
        uint16_t kind;
        const HelpEntry* entry;
        const HelpAlarmEntryAbs* alarm;
        bool invalid;
        // Also steers the checks below: when it is not empty the content has to be a text box,
        // otherwise the kind decides what is expected.
        std::string text; // for the text kinds
    };
    const std::vector<Case> cases = {
        {"first text", HelpScreen::FirstText, &entry, nullptr, false, "First help"},
        {"second text", HelpScreen::SecondText, &entry, nullptr, false, "Second help"},
        {"alarm text", HelpScreen::AlarmText, nullptr, &alarm, false, "Alarm help"},
        {"picture", HelpScreen::Picture, &entry, nullptr, false, ""},
        {"empty object", HelpScreen::Empty, nullptr, nullptr, false, ""},
        {"kind above 5", 9, nullptr, nullptr, false, ""},
        {"text without entry", HelpScreen::FirstText, nullptr, nullptr, true, ""},
        {"picture without entry", HelpScreen::Picture, nullptr, nullptr, true, ""},
        {"alarm without alarm", HelpScreen::AlarmText, nullptr, nullptr, true, ""},
        {"alarm without text id", HelpScreen::AlarmText, nullptr, &alarmWithoutText, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder keeps the messages of all cases, so each case compares with the number
        // before its own screen was made.
        const std::size_t before = messages.Texts().size();
        HelpScreen::Content content;
        content.kind = c.kind;
        content.entry = c.entry;
        content.alarm = c.alarm;
        content.text = HelpTextOf;
        HelpScreen& screen = Make(content, 200 * kPx, 100 * kPx);

        EXPECT_EQ(screen.IsInvalid(), c.invalid);
        if (c.invalid) {
            EXPECT_EQ(screen.GetView(), nullptr);
            const std::vector<std::string> texts = messages.Texts();
            ASSERT_EQ(texts.size(), before + 1);
            EXPECT_EQ(texts.back(), HelpScreen::kNoInformation);
            // Removes the screen before the next case, so that only one help screen lies on the
            // root at a time.
            delete &screen;
            continue;
        }
        EXPECT_EQ(messages.Texts().size(), before);
        ASSERT_NE(screen.GetView(), nullptr);
        if (!c.text.empty()) {
            auto* box = dynamic_cast<StaticTextBox*>(screen.GetContent());
            ASSERT_NE(box, nullptr);
            // No round of the root runs in this test, so the text part is created by hand before
            // the holder is read.
            box->CreateTextPart();
            EXPECT_EQ(box->Holder().GetText(), c.text);
        } else if (c.kind == HelpScreen::Picture) {
            EXPECT_NE(dynamic_cast<AnimatedPictureObject*>(screen.GetContent()), nullptr);
            EXPECT_EQ(screen.GetMarker(), nullptr) << "the entry asks for no marker";
        } else if (c.kind == HelpScreen::Empty) {
            EXPECT_NE(dynamic_cast<ScreenObjectBase*>(screen.GetContent()), nullptr);
        } else {
            EXPECT_EQ(screen.GetContent(), nullptr);
            // Only kind 9 gets here: it is valid and has a view, but neither content nor message.
            EXPECT_FALSE(screen.DoDraw()) << "a kind above 5 draws nothing";
        }
        delete &screen;
    }
}

TEST_F(HelpScreenTest, ATextThatDoesNotFitScrollsWithTheBarOnlyWhereTheViewHasRoomForIt)
{
    const HelpEntry entry = HelpTextEntry();
    struct Case {
        const char* name;
        std::string text;
        bool scrollBarFlag;
        int32_t height; // pixels
        bool scrolls;
        bool barShown;
    };
    const std::vector<Case> cases = {
        {"short text fits", "OK", true, 100, false, false},
        {"long text, no bar asked", kLongHelp, false, 100, true, false},
        {"long text, bar asked", kLongHelp, true, 100, true, true},
        // 3 bar widths are 24 pixels: the view is lower than that.
        {"long text, view too low for a bar", kLongHelp, true, 20, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelpScreen::Content content;
        content.kind = HelpScreen::FirstText;
        content.entry = &entry;
        // Captures the case by reference, which holds because the screen is deleted before the
        // loop moves on.
        content.text = [&c](std::uint32_t) { return c.text; };
        content.scrollBar = c.scrollBarFlag;
        content.style.fontId = TextsTest::SansFont({});
        content.style.flags = TextStyle::kWordWrap;
        content.style.alignment = 0x05; // centred both ways
        HelpScreen& screen = Make(content, 200 * kPx, c.height * kPx);
        TouchScrollView& view = *screen.GetView();
        CGUIObject& box = *screen.GetContent();

        EXPECT_EQ(view.IsTouchEnabled(), c.scrolls);
        EXPECT_EQ(view.GetVerticalScrollBarPolicy(),
                  c.barShown ? CGUIScrollView::SCROLLBAR_ALWAYS : CGUIScrollView::SCROLLBAR_NEVER);
        // Alignment 0x05 asks for a vertically centred text, which reads back as 1. A scrolling
        // text gives that up and reads 0, and the caller's style is not changed for it: the value
        // comes from the screen's own style.
        EXPECT_EQ(screen.GetTextStyle().VerticalAlignment(), c.scrolls ? 0 : 1);
        if (c.scrolls) {
            // Scrolling follows from the height of the box: a long text makes it higher than the
            // view, while a short one is given exactly the height of the view.
            EXPECT_GT(box.GetHeight(), view.GetHeight());
        } else {
            EXPECT_EQ(box.GetHeight(), view.GetHeight());
        }
        if (c.barShown) {
            // Strictly less: text and bar together leave some room in the view, so the text does
            // not touch the bar.
            EXPECT_LT(box.GetWidth() + view.GetVerticalScrollBar()->GetWidth(), view.GetWidth());
        } else {
            EXPECT_EQ(box.GetWidth(), view.GetWidth());
        }
        delete &screen;
    }
}

TEST_F(HelpScreenTest, ATextExactlyAsHighAsTheRoomInsideTheFrameFits)
{
    const HelpEntry entry = HelpTextEntry();
    const uint32_t font = TextsTest::SansFont({});
    // One line of the font, measured as the object measures it.
    TextObject probe(&root, "One line", nullptr, 0, 0, 0x20000);
    // Font, width and single line match the help screen built below; with another width or font
    // the measured height would not be the height the screen compares with.
    probe.LoadFont(font);
    probe.SetTextWidth(300 * kPx);
    probe.SetSingleLine(true);
    int32_t lineWidth = 0;
    int32_t line = 0;
    probe.GetTextExtent(lineWidth, line);
    ASSERT_GT(line, 0);
    constexpr uint8_t kFrame = 0; // a 3D frame: a border of its own
    // The frame style is needed only for its border width, so the temporary object ends with this
    // statement.
    const int32_t border = FrameStyleFactory::Create(nullptr, ControlDefaults{}, kFrame, true)->GetBorderWidth();
    ASSERT_GT(border, 0);

    // Counts in 16.16 units, so -1 is 1/65536 of a pixel: the smallest amount by which the room
    // can be too low.
    for (const int32_t extra : {0, -1}) {
        SCOPED_TRACE(extra);
        HelpScreen::Content content;
        content.kind = HelpScreen::FirstText;
        content.entry = &entry;
        content.text = [](std::uint32_t) { return std::string("One line"); };
        content.style.fontId = font;
        // The view is the object less the border and one pixel; inside it the frame's room once more.
        const int32_t height = line + 4 * border + kPx + extra;
        // With a line of 20 pixels and a border of 2 the object is 20 + 8 + 1 = 29 high. The view
        // loses two borders and one pixel and is 24 high, the room for the text loses two more
        // borders and is 20, exactly the line.
        HelpScreen& screen = Make(content, 300 * kPx, height, kFrame);
        EXPECT_EQ(screen.GetView()->IsTouchEnabled(), extra < 0) << "a text as high as the room fits";
        delete &screen;
    }
}

TEST(HelpMarkerTest, MarkerFollowsThePicturesPlacementAndScale)
{
    HelpEntry base;
    base.referenceWidth = 100 * kPx;
    base.referenceHeight = 50 * kPx;
    base.markerX = 10 * kPx;
    base.markerY = 20 * kPx;
    base.markerWidth = 30 * kPx;
    base.markerHeight = 10 * kPx;
    base.markerLineWidth = 2 * kPx;
    struct Case {
        const char* name;
        uint8_t mode;
        CGUIRect picture;
        // Matters for mode 2 only; the other modes are given an empty rectangle. There the marker
        // starts at the fitted image and not at the view: y is 55 + 20 * 2 = 95.
        CGUIRect fitted;
        // Set for each case because one of them uses 0, which must not be divided by.
        int32_t referenceHeight;
        CGUIRect marker;
        int32_t lineWidth;
    };
    const CGUIRect none;
    const std::vector<Case> cases = {
        {"natural size, narrower picture keeps the design place", 0, CGUIRect::FromSize(0, 0, 80 * kPx, 40 * kPx),
         none, 50 * kPx, CGUIRect(10 * kPx, 20 * kPx, 40 * kPx, 30 * kPx), 2 * kPx},
        {"natural size, wider picture is centred", 0, CGUIRect::FromSize(0, 0, 120 * kPx, 70 * kPx), none, 50 * kPx,
         CGUIRect(20 * kPx, 30 * kPx, 50 * kPx, 40 * kPx), 2 * kPx},
        {"stretched to twice the size", 1, CGUIRect::FromSize(0, 0, 200 * kPx, 100 * kPx), none, 50 * kPx,
         CGUIRect(20 * kPx, 40 * kPx, 80 * kPx, 60 * kPx), 4 * kPx},
        {"stretched to a quarter: a line of 0.5 is drawn 1 wide", 1,
         CGUIRect::FromSize(0, 0, 25 * kPx, 12 * kPx + kPx / 2), none, 50 * kPx, CGUIRect(3 * kPx, 5 * kPx, 10 * kPx, 8 * kPx), kPx},
        {"stretched with a design height of 0 keeps the vertical scale", 1,
         CGUIRect::FromSize(0, 0, 200 * kPx, 100 * kPx), none, 0, CGUIRect(20 * kPx, 20 * kPx, 80 * kPx, 30 * kPx),
         3 * kPx},
        {"fitted: the marker lies on the fitted image inside the view", 2,
         CGUIRect::FromSize(5 * kPx, 5 * kPx, 200 * kPx, 200 * kPx),
         CGUIRect::FromSize(5 * kPx, 55 * kPx, 200 * kPx, 100 * kPx),
         50 * kPx, CGUIRect(25 * kPx, 95 * kPx, 85 * kPx, 115 * kPx), 4 * kPx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelpEntry entry = base;
        entry.pictureMode = c.mode;
        entry.referenceHeight = c.referenceHeight;
        const HelpMarker marker = PlaceHelpMarker(entry, c.picture, c.fitted);
        EXPECT_EQ(marker.area.GetX1(), c.marker.GetX1());
        EXPECT_EQ(marker.area.GetY1(), c.marker.GetY1());
        EXPECT_EQ(marker.area.GetX2(), c.marker.GetX2());
        EXPECT_EQ(marker.area.GetY2(), c.marker.GetY2());
        EXPECT_EQ(marker.lineWidth, c.lineWidth);
    }
}

TEST_F(HelpScreenTest, PictureEntryWithMarkerShowsItsShape)
{
    for (const int shape : {0, 1, 2}) {
        SCOPED_TRACE(shape);
        HelpEntry entry = HelpTextEntry();
        // Without this flag no marker is made, as the picture case of the first test shows.
        entry.markerFlag = 1;
        entry.markerShape = static_cast<uint8_t>(shape);
        entry.markerWidth = 10 * kPx;
        entry.markerHeight = 10 * kPx;
        entry.markerLineWidth = kPx;
        HelpScreen::Content content;
        content.kind = HelpScreen::Picture;
        content.entry = &entry;
        HelpScreen& screen = Make(content, 200 * kPx, 100 * kPx);
        EXPECT_EQ(screen.GetMarker() != nullptr, shape < 2) << "shapes other than 0 and 1 draw no marker";
        delete &screen;
    }
}

TEST_F(HelpScreenTest, ClickClosesTheHelpScreenExceptOnTheScrollBar)
{
    const HelpEntry entry = HelpTextEntry();
    HelpScreen::Content content;
    content.kind = HelpScreen::FirstText;
    content.entry = &entry;
    content.text = [](std::uint32_t) { return std::string(kLongHelp); };
    content.scrollBar = true;
    content.style.fontId = TextsTest::SansFont({});
    content.style.flags = TextStyle::kWordWrap;
    HelpScreen& screen = Make(content, 200 * kPx, 100 * kPx);
    // The bar's visibility and rectangle are read only after a round of the root.
    root.RunOnce();
    const CGUIScrollBar* bar = screen.GetView()->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->Invisible);
    const CGUIRect onBar = bar->GetAbsRect();

    // A click on the bar is refused with false and runs no function, so the user can scroll
    // without closing the help. GetAbsRect and DoClick use the same 16.16 units, so the corner is
    // passed on unchanged, one pixel inside.
    EXPECT_FALSE(screen.DoClick(onBar.GetX1() + kPx, onBar.GetY1() + kPx));
    EXPECT_TRUE(functions.calls.empty());
    EXPECT_TRUE(screen.DoClick(10 * kPx, 10 * kPx));
    ASSERT_EQ(functions.calls.size(), 1u);
    EXPECT_EQ(functions.calls[0].id, HelpScreen::kCloseHelpFunction);
    EXPECT_EQ(functions.calls[0].mode, SF::ModeOperator);
    EXPECT_EQ(functions.calls[0].parameter, -1);

    // Without valid information the object is empty, but a click still closes it.
    HelpScreen::Content missing;
    missing.kind = HelpScreen::FirstText;
    // Lies over the first screen at the same place, which does not matter because DoClick is
    // called on the object itself and no hit test takes part.
    HelpScreen& empty = Make(missing, 200 * kPx, 100 * kPx);
    EXPECT_TRUE(empty.DoClick(10 * kPx, 10 * kPx));
    EXPECT_EQ(functions.calls.size(), 2u);
}

TEST_F(HelpScreenTest, ATapOnAScrollingTextReachesTheObjectThroughItsView)
{
    const HelpEntry entry = HelpTextEntry();
    HelpScreen::Content content;
    content.kind = HelpScreen::FirstText;
    content.entry = &entry;
    content.text = [](std::uint32_t) { return std::string(kLongHelp); };
    content.scrollBar = true;
    content.style.fontId = TextsTest::SansFont({});
    content.style.flags = TextStyle::kWordWrap;
    HelpScreen& screen = Make(content, 200 * kPx, 100 * kPx);
    root.RunOnce();
    const CGUIRect bar = screen.GetView()->GetVerticalScrollBar()->GetAbsRect();

    // The rectangle is in 16.16 units and Tap wants pixels, hence the division. The offsets put
    // the tap inside the bar, which is 8 pixels wide.
    Tap(bar.GetX1() / kPx + 2, bar.GetY1() / kPx + 20);
    EXPECT_TRUE(functions.calls.empty()) << "the bar's own tap";
    // Moves the clock on between the taps, so that the second one stands by itself.
    world.clock.Advance(1000);
    // The touch goes through the root to whatever lies at that point, here the scrolling view,
    // which has to pass the tap on; the test before this one calls DoClick directly and would not
    // notice if it did not.
    Tap(40, 40);
    ASSERT_EQ(functions.calls.size(), 1u);
    EXPECT_EQ(functions.calls[0].id, HelpScreen::kCloseHelpFunction);
}

TEST(HelpScreenSizeTest, SizeTagsGiveTheSizeAndAnUnknownTagTheHeadersSize)
{
    // Never passed to HelpScreenSize, which gets only an id, but the table has to exist while the
    // function looks the tag up.
    ObjectsTest::TagTable tags;
    tags.Make(3, 50);
    struct Case {
        const char* name;
        int32_t tagId;
        bool relative;
        int32_t size;
    };
    // The tag holds 50 and the header 120, so relative gives 120 + 50 = 170. A tag that is not
    // found leaves the 120 alone, with or without the relative setting.
    const std::vector<Case> cases = {
        {"no tag", -1, false, 120},
        {"the tag's value", 3, false, 50},
        {"relative: added to the header's size", 3, true, 170},
        {"a tag the project does not hold", 99, false, 120},
        {"an id beyond every bucket", 0x7FFFFFF0, true, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HelpScreenSize(c.tagId, 120, c.relative), c.size);
    }
}

TEST(HelpScreenSizeTest, SizesBeyondWhatTheKitHoldsAreCut)
{
    ObjectsTest::TagTable tags;
    tags.Make(4, 40000);
    tags.Make(5, -10);
    tags.Make(6, 0x7FFFFFFF);
    // Sizes end up between 0 and 32767, the largest whole pixel count of a 16.16 value. The limit
    // holds for the header's size as well as for the tag's.
    EXPECT_EQ(HelpScreenSize(-1, 35486, false), 32767) << "a header from a damaged file";
    EXPECT_EQ(HelpScreenSize(4, 120, false), 32767);
    EXPECT_EQ(HelpScreenSize(5, 120, false), 0);
    // 0x7FFFFFFF + 120 does not fit into 32 bits; an overflowing sum would turn negative and give
    // 0 instead of 32767.
    EXPECT_EQ(HelpScreenSize(6, 120, true), 32767) << "the tag and the header added without overflow";
}

// Through the screen file reader: the help context's entry picks the entry, and an unknown size
// tag leaves the object its record's size instead of no size at all.
class HelpScreenReadingTest : public testing::Test, protected TestSupport::ControlScreenReading {
protected:
    HelpScreenReadingTest()
    {
        // Two entries make 0 and 1 the valid indexes and 2 the first one beyond the table; the
        // tests below use 1 and 2 as the two sides of that limit.
        entries.Assign({HelpTextEntry(), HelpTextEntry()});
        HelpScreenControlFactory::Sources sources;
        sources.entries = &entries;
        sources.text = HelpTextOf;
        RegisterControlReaders(readers, std::make_shared<HelpScreenControlFactory>(sources));
    }

    // Writes a help screen record into the test screen, reads the screen back with `entry` as help
    // context and returns the first HelpScreen among the children, or null when nothing was read
    // or found. The kind is stored as one byte, so only kinds up to 255 arrive unchanged.
    HelpScreen* ReadHelp(uint16_t kind, uint16_t entry, uint32_t widthTag = ProjectWriter::kNoTag)
    {
        std::vector<uint8_t> record(12, 0);
        record[0] = static_cast<uint8_t>(kind);
        for (int i = 4; i < 12; ++i) {
            record[static_cast<std::size_t>(i)] = 0xFF;
        }
        ProjectWriter::ObjectRecord help = ProjectWriter::ControlRecords::HelpScreen(Box(10, 10, 150, 90), record, {});
        help.Header().widthTag = widthTag;
        screen.Add(std::move(help));
        bool read = false;
        m_read = Read(read, entry);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is noted
        // here and callers check the returned pointer.
        EXPECT_TRUE(read);
        if (!m_read) {
            return nullptr;
        }
        for (CGUIObject* child : m_read->GetChildren()) {
            if (auto* found = dynamic_cast<HelpScreen*>(child)) {
                return found;
            }
        }
        return nullptr;
    }

    ObjectsTest::TagTable tags;
    KitDisplay::HeadlessDisplay display{320, 240};
    KitTest::World world{&display, 320, 240};
    HelpEntryTable entries;

private:
    // Owns what was read. The pointer returned by ReadHelp is valid only until the next ReadHelp
    // replaces this or the fixture ends.
    std::unique_ptr<SubscribedControl> m_read;
};

TEST_F(HelpScreenReadingTest, TheHelpContextsEntryIsShownAndAnEntryBeyondTheTableIsReported)
{
    HelpScreen* shown = ReadHelp(HelpScreen::SecondText, 1);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->IsInvalid());
    auto* box = dynamic_cast<StaticTextBox*>(shown->GetContent());
    ASSERT_NE(box, nullptr);
    box->CreateTextPart();
    EXPECT_EQ(box->Holder().GetText(), "Second help");
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(HelpScreenReadingTest, AnEntryAtTheTablesSizeIsReported)
{
    // The table holds two entries, so index 2 equals its size and is the first one that must not
    // be taken.
    HelpScreen* shown = ReadHelp(HelpScreen::FirstText, 2);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsInvalid());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{HelpScreen::kNoInformation});
}

TEST_F(HelpScreenReadingTest, AnUnknownWidthTagLeavesTheRecordsWidth)
{
    // No tag with id 77 is made in `tags`, so the width cannot come from a tag.
    HelpScreen* shown = ReadHelp(HelpScreen::Empty, 0, 77);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetView(), nullptr);
    // The view lies inside the frame and is narrower than the 150 pixels of the record, so the
    // test asks for more than 100 and not for an exact width.
    EXPECT_GT(shown->GetView()->GetWidth(), 100 * kPx) << "the record is 150 pixels wide";
}

TEST_F(HelpScreenTest, ATapOnContentThatDoesNotScrollClosesTheHelpScreenButADragDoesNot)
{
    const HelpEntry entry = HelpTextEntry();
    struct Case {
        const char* name;
        uint16_t kind;
        const HelpEntry* entry;
    };
    const std::vector<Case> cases = {
        {"a text that fits", HelpScreen::FirstText, &entry},
        {"a picture", HelpScreen::Picture, &entry},
        {"an empty object", HelpScreen::Empty, nullptr},
        {"no valid information", HelpScreen::SecondText, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelpScreen::Content content;
        content.kind = c.kind;
        content.entry = c.entry;
        content.text = HelpTextOf;
        content.style.fontId = TextsTest::SansFont({});
        HelpScreen& screen = Make(content, 200 * kPx, 100 * kPx);
        root.RunOnce();
        if (c.kind == HelpScreen::FirstText) {
            ASSERT_FALSE(screen.GetView()->IsTouchEnabled()) << "the text fits";
        }
        functions.calls.clear();

        world.clock.Advance(1000);
        // The finger goes down 20 pixels below where it started before it is lifted, so the touch
        // counts as a drag although it begins and ends on the help screen.
        display.TouchDown(40, 40);
        display.TouchMove(40, 60);
        display.TouchUp(40, 60);
        for (int i = 0; i < 20; ++i) {
            root.RunOnce();
        }
        EXPECT_TRUE(functions.calls.empty()) << "a drag closes nothing";

        world.clock.Advance(1000);
        Tap(40, 40);
        // Exactly one call: the tap may reach the view, the content and the object, but the help
        // screen must be closed only once.
        ASSERT_EQ(functions.calls.size(), 1u);
        EXPECT_EQ(functions.calls[0].id, HelpScreen::kCloseHelpFunction);
        delete &screen;
    }
}

TEST_F(HelpScreenTest, TheVideoOfAnEntryOpensItsWindowWhenShownAndReleasesItWhenTheScreenGoes)
{
    TestSupport::TempDir dir;
    // The folder ends with a slash because the file name is appended directly, as in the expected
    // message further down.
    videoFolder = dir.Path().string() + "/";
    // The stream is a temporary, so the file is written and closed before the first case looks for
    // it.
    std::ofstream(dir.Path() / "intro.mp4") << "video";
    HelpEntry entry = HelpTextEntry();
    entry.videoId = 3;
    struct Case {
        const char* name;
        std::string file;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"a video file of the folder", "intro.mp4", true},
        {"a missing file", "missing.mp4", false},
        {"a name that leaves the folder", "../intro.mp4", false},
        {"a video number without a name", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer for other ids is a different name, so a screen that asks with anything but
        // the entry's number 3 would open or report the wrong file.
        videoName = [&c](uint32_t id) { return id == 3 ? c.file : std::string("wrong.mp4"); };
        HelpScreen::Content content;
        content.kind = HelpScreen::Video;
        content.entry = &entry;
        HelpScreen& screen = Make(content, 200 * kPx, 150 * kPx);
        VideoPlayerControl* video = screen.GetVideo();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->GetParent(), screen.GetView()->GetContainer()) << "inside the view";
        // At the view's origin, inside the frame, the header's size less the frame.
        const int32_t border = screen.GetView()->GetRelXPos();
        EXPECT_GT(border, 0);
        EXPECT_EQ(video->GetAbsXPos(), screen.GetView()->GetAbsXPos());
        EXPECT_EQ(video->GetAbsYPos(), screen.GetView()->GetAbsYPos());
        EXPECT_EQ(video->GetWidth(), 200 * kPx - 2 * border);
        EXPECT_EQ(video->GetHeight(), 150 * kPx - 2 * border);
        EXPECT_EQ(video->GetWindow(), nullptr) << "nothing before the help screen is shown";
        const std::size_t before = messages.Texts().size();

        // Stands for the help screen being shown: only now does the video create its window, also
        // when its file cannot be opened.
        screen.Common().OnScreenChanged();
        ASSERT_NE(video->GetWindow(), nullptr);
        EXPECT_EQ(video->IsOpened(), c.opened);
        // A window whose file was not opened exists but stays hidden.
        EXPECT_EQ(video->GetWindow()->Invisible, c.opened ? 0 : 1);
        EXPECT_EQ(video->GetMenu(), nullptr) << "a help video offers no menu";
        if (c.opened) {
            EXPECT_EQ(messages.Texts().size(), before);
            world.clock.Advance(1000);
            const CGUIRect area = video->GetWindow()->GetAbsRect();
            // 20 pixels inside the window, in the middle of the help screen's area: without the
            // video the same tap would close the help.
            Tap(area.GetX1() / kPx + 20, area.GetY1() / kPx + 20);
            EXPECT_TRUE(functions.calls.empty()) << "the video window keeps its taps";
        } else {
            const std::vector<std::string> texts = messages.Texts();
            ASSERT_EQ(texts.size(), before + 1);
            // A name that leads out of the folder gives the same message as a missing file,
            // although ../intro.mp4 is told apart by its path. For an empty name the message ends
            // with the folder alone.
            EXPECT_EQ(texts.back(), "Can't find or read from file '" + videoFolder + c.file + "' !");
            EXPECT_TRUE(video->GetVideoPath().empty()) << "forgotten";
        }

        // Releases the window while the screen still exists, so the checks after it can look at
        // the video; it has to come before the delete.
        screen.Common().NotifyItemsB();
        EXPECT_EQ(video->GetWindow(), nullptr);
        EXPECT_FALSE(video->IsOpened());
        delete &screen;
    }

    // No video number: no video.
    entry.videoId = 0xFFFF;
    HelpScreen::Content content;
    content.kind = HelpScreen::Video;
    content.entry = &entry;
    HelpScreen& none = Make(content, 200 * kPx, 150 * kPx);
    // An entry without a video number is still valid information: there is no video, and the
    // object is not marked invalid as it would be without an entry.
    EXPECT_EQ(none.GetVideo(), nullptr);
    EXPECT_FALSE(none.IsInvalid());
}

TEST_F(HelpScreenTest, AVideoWithTheMenuShowsAndHidesItByTapsWhenItsWindowIsHighEnough)
{
    struct Case {
        const char* name;
        int32_t height;
        bool shown;
    };
    // The two heights are the sides of the limit: from 111 pixels on a tap shows the menu, at 110
    // it reports that the window is too small.
    const std::vector<Case> cases = {{"111 pixels high", 111, true}, {"110 pixels high", 110, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPlayerRecord record;
        record.videoId = 3;
        record.background = 0xFF102030;
        record.flags = VideoPlayerRecord::kMenu;
        // Made without a parent and added to the root afterwards. Both strings are empty, so there
        // is no file to open and the window stays visible for the taps.
        auto* video = new VideoPlayerControl(nullptr, &binder, CGUIRect::FromSize(0, 0, 300 * kPx, c.height * kPx),
                                             record, "", "", true);
        root.AddObject(video);
        video->Start();
        // The menu exists at both heights; only showing it depends on the room.
        ASSERT_NE(video->GetMenu(), nullptr);
        EXPECT_EQ(video->GetMenu()->GetButtonCount(), 3u);
        ASSERT_FALSE(video->GetWindow()->Invisible) << "no file to open: the window is shown";
        const std::size_t before = messages.Texts().size();

        world.clock.Advance(1000);
        Tap(10, 20);
        EXPECT_EQ(video->GetMenu()->IsShown(), c.shown);
        if (c.shown) {
            // The clock moves on before each tap, so that the second is taken as a tap of its own
            // and hides the menu.
            world.clock.Advance(1000);
            Tap(10, 20);
            EXPECT_FALSE(video->GetMenu()->IsShown()) << "the next tap hides it";
            EXPECT_EQ(messages.Texts().size(), before);
        } else {
            ASSERT_EQ(messages.Texts().size(), before + 1);
            EXPECT_EQ(messages.Texts().back(), VideoPlayerControl::kTooSmall);
        }
        // Has to come before the delete: the menu goes together with the player, which can be
        // checked only while the control still exists.
        video->ReleasePlayer();
        EXPECT_EQ(video->GetMenu(), nullptr);
        delete video;
    }
}
