// The text holder: its text from the project's texts, from a tag and from a screen text list
// whose placeholder follows a tag; blinking of text and background on the blink phase; its own
// text; and the decoding of the file's text style.

#include "tests/objects/support/DrawnScreenFixture.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/objects/text/TextsTestSupport.h"

#include "objects/core/ScreenObjectBases.h"
#include "objects/text/TextHolder.h"
#include "objects/text/TextObject.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/KitClock.h"
#include "platform/os/Tick.h"
#include "rendering/BlinkScheduler.h"
#include "rendering/OverlapScreensAbs.h"
#include "tags/TagValue.h"

#include <gtest/gtest.h>

namespace {

using namespace ObjectsTest;
using TextsTest::MakeTextStyle;

// Members are destroyed in reverse order of declaration, so the screen object and the holders it
// owns go first, while the binder, texts, services and tags they work with still exist. Keep
// object as the last member for that reason.
class TextHolderTest : public ::testing::Test {
protected:
    TextHolderTest()
    {
        object = std::make_unique<ScreenObjectBase>(nullptr, &binder);
        SetObjectRect(*object, CGUIRect::FromSize(10 * kPx, 20 * kPx, 100 * kPx, 50 * kPx));
    }

    // Hands the new holder over to the object's common part and returns a plain reference to it.
    // The reference is valid until the object is destroyed, so a test must not use it after
    // object.reset().
    TextHolder& Add(const TextStyle& style)
    {
        auto holder = std::make_unique<TextHolder>(&object->Common(), nullptr, style, false);
        // Taken before the move, because holder is null once it has been moved from.
        TextHolder& added = *holder;
        object->Common().AddBoundItem(std::move(holder));
        return added;
    }

    TagTable tags;
    RecordingServices services;
    TextsTest::ProjectTexts texts;
    DirectBinder binder;
    std::unique_ptr<ScreenObjectBase> object;
};

TEST_F(TextHolderTest, TextIdGivesTheProjectTextOnFirstUse)
{
    texts.texts[12] = "Pump";
    TextHolder& holder = Add(MakeTextStyle(TextStyle::FromTextId, 12));
    EXPECT_EQ(holder.TextPart(), nullptr) << "made only when first needed";
    EXPECT_TRUE(holder.HasText());
    RecordingCanvas canvas;
    EXPECT_TRUE(holder.Draw(canvas));
    ASSERT_NE(holder.TextPart(), nullptr);
    EXPECT_EQ(holder.GetText(), "Pump");
    // Id 13 has no entry in the table, so ProjectTexts returns an empty string and the holder
    // reports no text.
    EXPECT_FALSE(Add(MakeTextStyle(TextStyle::FromTextId, 13)).HasText());
}

TEST_F(TextHolderTest, TagTextFollowsTheTag)
{
    TagValue* tag = tags.Make(5, 41);
    // With FromTag as the source, the style's textId field carries the tag number, here 5.
    TextHolder& holder = Add(MakeTextStyle(TextStyle::FromTag, 5));
    EXPECT_EQ(holder.GetText(), "41") << "bound from the start";
    EXPECT_EQ(binder.bound, 1);
    tag->SetFromInt32(-3);
    RunGuiCalls();
    EXPECT_EQ(holder.GetText(), "-3");
    // Destroys the holder together with the object, so from here on the binder's counter is read
    // and the holder reference is not.
    object.reset();
    EXPECT_EQ(binder.unbound, 1) << "the holder leaves the tag with its owner";
}

TEST_F(TextHolderTest, MissingTagShowsNothing)
{
    TextHolder& holder = Add(MakeTextStyle(TextStyle::FromTag, 39));
    EXPECT_EQ(holder.GetText(), "");
    EXPECT_EQ(binder.bound, 0);
}

TEST_F(TextHolderTest, OwnTextStaysUntilTheSourceIsBuiltAgain)
{
    texts.texts[1] = "from the table";
    TextHolder& holder = Add(MakeTextStyle(TextStyle::FromTextId, 1));
    holder.SetText("own");
    EXPECT_EQ(holder.GetText(), "own");
    holder.ApplyStyle(holder.Style(), false);
    EXPECT_EQ(holder.GetText(), "own") << "a new style keeps the own text";
    // Writes to the text part directly, so the holder still remembers "own" as its last text. The
    // next SetText("own") finds no difference and leaves the part alone, while GetText reports
    // what the part holds.
    holder.TextPart()->SetText("changed behind the holder's back");
    holder.SetText("own");
    EXPECT_EQ(holder.GetText(), "changed behind the holder's back") << "the same text is not set twice";
    // Building from the source drops the own text: id 1 is looked up again.
    holder.BuildText();
    EXPECT_EQ(holder.GetText(), "from the table");
}

// Each row adds another holder to the same object. Text 1 is single-line with flags 0 and loses
// that with word wrap; text 2 contains a line feed, which rules out a single line even with flags
// 0.
TEST_F(TextHolderTest, WordWrapAndLineFeedsDecideSingleLine)
{
    texts.texts[1] = "one line";
    texts.texts[2] = "two\nlines";
    struct {
        uint32_t textId;
        uint8_t flags;
        bool singleLine;
    } const cases[] = {{1, 0, true}, {1, TextStyle::kWordWrap, false}, {2, 0, false}};
    for (const auto& c : cases) {
        TextHolder& holder = Add(MakeTextStyle(TextStyle::FromTextId, c.textId, c.flags));
        holder.EnsureTextPart(false);
        // The braces turn the flag byte into an int, because a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(holder.TextPart()->IsSingleLine(), c.singleLine) << c.textId << " flags " << int{c.flags};
    }
}

// Stands outside the fixture because it needs the services that carry a scheduler. The system tick
// and the kit clock both start at 1000 and have to be advanced together, followed by a timer pass,
// for the blink phase to change.
TEST(TextHolderBlinkTest, TextAndBackgroundBlinkOnTheFakeTick)
{
    Os::TickOverrideScope tick;
    Os::SetFakeTick(1000);
    FakeKitClock clock(1000);
    TagTable tags;
    ObjectsTest::SchedulerServices services;
    TextsTest::ProjectTexts texts;
    texts.texts[1] = "Alarm";
    DirectBinder binder;
    ScreenObjectBase object(nullptr, &binder);
    SetObjectRect(object, CGUIRect::FromSize(0, 0, 50 * kPx, 20 * kPx));
    const uint8_t both = TextStyle::kTextBlinks | TextStyle::kBackgroundBlinks;
    auto owned = std::make_unique<TextHolder>(&object.Common(), nullptr, MakeTextStyle(TextStyle::FromTextId, 1, both), false);
    TextHolder& holder = *owned;
    object.Common().AddBoundItem(std::move(owned));
    ASSERT_TRUE(services.scheduler.IsRegistered()) << "the shown page joins the blink set";

    struct Seen {
        uint32_t fill;
        uint32_t text;
    };
    // Draws once and reports the colours of the current phase: the first canvas call counts as the
    // background fill, and c1 is read as the text colour. The draw has to come first, since the
    // text part is made on first need and its colours are read afterwards.
    const auto drawNow = [&] {
        RecordingCanvas canvas;
        holder.Draw(canvas);
        uint32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        holder.TextPart()->GetTextColours(c1, c2, c3, c4);
        return Seen{canvas.calls.empty() ? 0 : canvas.calls.front().colour, c1};
    };
    const Seen off = drawNow();
    EXPECT_EQ(off.fill, 0xFF0000FFu);
    EXPECT_EQ(off.text, 0xFFFF0000u);
    // Moves both time sources from 1000 to 1500, one blink half-period; the second block below
    // goes on to 2000 and so back to the first phase.
    clock.Advance(500);
    Os::AdvanceFakeTick(500);
    CGUITimer::GetInstance().Process();
    const Seen on = drawNow();
    EXPECT_EQ(on.fill, 0xFF00FF00u) << "the blink background";
    // The text takes the steady background colour 0xFF0000FF, not the blink background filled
    // behind it in the same phase.
    EXPECT_EQ(on.text, 0xFF0000FFu) << "the text vanishes into the background colour";
    clock.Advance(500);
    Os::AdvanceFakeTick(500);
    CGUITimer::GetInstance().Process();
    EXPECT_EQ(drawNow().fill, 0xFF0000FFu);
    services.Clear();
}

TEST_F(TextHolderTest, TransparentColourStaysTransparentAtAnyAlpha)
{
    TextStyle style = MakeTextStyle(TextStyle::FromTextId, 1);
    // The alpha byte is 0 while the colour bytes are not, so a change to any part of the value
    // would show in the check.
    style.backgroundColour = 0x00123456u;
    TextHolder& holder = Add(style);
    holder.SetAlpha(128);
    RecordingCanvas canvas;
    holder.Draw(canvas);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].colour, 0x00123456u);
    uint32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    holder.TextPart()->GetTextColours(c1, c2, c3, c4);
    // The text's alpha 0xFF scaled by 128 of 255 gives 0x80; the background's alpha 0 remains 0
    // under the same scaling.
    EXPECT_EQ(c1, 0x80FF0000u);
}

TEST(TextStyleTest, FileRecordDecodesOverTheDefaultsAndAsksForTheFont)
{
    TextStyleRecord record;
    // The low byte comes first: 0x34 + 0x12 * 256 = 0x1234.
    record.colour1 = {0x34, 0x12, 0, 0}; // text id 0x1234
    record.font = {3, 18, true, false, false};
    record.textByteA = TextStyle::FromTag;
    record.colour2 = {1, 2, 3, 255};
    record.colour3 = {4, 5, 6, 0};
    record.colour4 = {7, 8, 9, 128};
    // Binary 1001: the low two bits give the horizontal alignment 1, the next two the vertical
    // alignment 2.
    record.textByteB = 0x09;
    record.flags = 0x1083; // text and background blink, bold; 90 degrees; top margin in percent
    record.spacing = {10, 20, 30, 40};
    Rnd::FontRequest asked;
    TextStyle style;
    // The callback keeps the request for the checks below, and the 77 it returns ends up as the
    // style's fontId.
    CompositeRecord::Decode(style, record, [&](const Rnd::FontRequest& request) {
        asked = request;
        return 77u;
    });
    EXPECT_EQ(style.textId, 0x1234u);
    EXPECT_EQ(style.fontId, 77u);
    EXPECT_EQ(asked.fontIndex, 3u);
    EXPECT_EQ(asked.size, 18);
    EXPECT_EQ(asked.bold, 1);
    EXPECT_EQ(asked.italic, 0);
    EXPECT_EQ(style.source, TextStyle::FromTag);
    // Colour bytes are stored as red, green, blue, alpha and packed with alpha on top, so {1, 2,
    // 3, 255} becomes 0xFF010203.
    EXPECT_EQ(style.textColour, 0xFF010203u);
    EXPECT_EQ(style.backgroundColour, 0x00040506u);
    EXPECT_EQ(style.blinkBackgroundColour, 0x80070809u);
    EXPECT_EQ(style.HorizontalAlignment(), 1);
    EXPECT_EQ(style.VerticalAlignment(), 2);
    EXPECT_TRUE(style.Has(TextStyle::kTextBlinks));
    EXPECT_TRUE(style.Has(TextStyle::kBackgroundBlinks));
    // The high byte of the flags becomes the layout, and its two lowest bits count quarter turns:
    // 0x1083 gives layout 0x10 and 0 degrees, 0x0300 further down gives 3 * 90 = 270.
    EXPECT_EQ(style.RotationDegrees(), 0);
    EXPECT_EQ(style.layout, 0x10);
    // The four spacing values are in the order top, bottom, right, left.
    EXPECT_EQ(style.topMargin, 10);
    EXPECT_EQ(style.bottomMargin, 20);
    EXPECT_EQ(style.rightMargin, 30);
    EXPECT_EQ(style.leftMargin, 40);
    record.flags = 0x0300;
    CompositeRecord::Decode(style, record, [](const Rnd::FontRequest&) { return 1u; });
    EXPECT_EQ(style.RotationDegrees(), 270) << "rotation bits 3";
}

} // namespace
