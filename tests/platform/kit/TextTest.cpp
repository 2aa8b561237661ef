/*
 * Draws and measures the kit's text objects on a 300 x 200 screen and reads the pixels back to
 * judge where the text landed. The fixture supplies the kit world, one 20-pixel font and a parent
 * box of 200 x 100 pixels at (20, 30). A drawing test clears the screen to black, draws in a light
 * colour and compares the bounding box of the lit pixels with a position worked out from the
 * font's own metrics. The font wrapper measures and draws with its current font, so SetFont has to
 * come before either. The kit takes lengths as fixed-point values, while the pixels read back are
 * plain integers.
 */
#include "KitTestSupport.h"

#include "platform/kit/CGUIScrollingText.h"
#include "platform/kit/CGUIText.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/kit/gfx/KitDeviceContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using KitTest::TestRoot;

// Bounding box of the lit pixels. The edges start at opposite extremes, so the first pixel found
// sets all four through min and max, and Any() stays false as long as none was found. Because
// right is inclusive, CentreX adds 1: columns 10 to 19 give (10 + 19 + 1) / 2 = 15.0.
struct Ink {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN; // inclusive
    int bottom = INT_MIN;
    bool Any() const { return right >= left; }
    double CentreX() const { return (left + right + 1) / 2.0; }
};

class TextTest : public ::testing::Test {
protected:
    // The rectangle is given by its edges: 20 to 220 and 30 to 130 make the 200 x 100 box the
    // alignment test calculates with. The world is declared before the root, so it is built first
    // and destroyed last.
    TextTest() : world(nullptr, 300, 200), root(300, 200) {
        font = KitTest::World::Sans(20);
        parent = new CGUIObject(&root, CGUIRect::FromPixels(20, 30, 220, 130));
    }
    void Clear() { world.gfx->GetScreen()->Clear(0xFF000000u); }
    // Scans the whole screen, so anything left from an earlier draw widens the box; call Clear
    // first.
    Ink FindInk() const {
        Ink ink;
        const eGML_Screen* screen = world.gfx->GetScreen();
        for (int y = 0; y < screen->GetHeight(); ++y) {
            for (int x = 0; x < screen->GetWidth(); ++x) {
                // Looks at the lowest colour byte alone. White text on the black ground counts,
                // and faint antialiased edges of 128 or less do not. Text in 0xFFFFFF00 or
                // 0xFF00FF00 has 0 in this byte and would not be found.
                if ((screen->GetPixel(x, y) & 0xFF) > 128) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
            }
        }
        return ink;
    }
    // Makes the fixture's font the current one as a side effect, because GetAscent answers for
    // whichever font was set last.
    int32_t Ascent() {
        world.fonts->SetFont(font);
        return world.fonts->GetAscent();
    }
    // The text gets the full size of the parent, so that alignment has the 200 x 100 box to work
    // in. The colours are, in order, those for the normal, pressed, focused and disabled state, as
    // the colour test shows.
    CGUIText MakeText(const char* text) {
        CGUIText t(parent, ToEcString(text), 0, 0, false);
        t.SetFont(font);
        t.SetTextWidth(parent->GetWidth());
        t.SetTextHeight(parent->GetHeight());
        t.SetTextColors(0xFFFFFFFFu, 0xFF00FF00u, 0xFFFFFF00u, 0xFF808080u);
        return t;
    }

    KitTest::World world;
    TestRoot root;
    FontResource_t font = 0;
    CGUIObject* parent = nullptr;
};

// Widths must add up exactly: "Hi" is as wide as "H" plus "i", with no kerning between them. The
// height comes from the font's ascent and descent and not from the glyphs measured.
TEST_F(TextTest, MeasuresWithTheFontHeightAndAdditiveWidths) {
    int32_t w = 0;
    int32_t h = 0;
    world.fonts->SetFont(font);
    world.fonts->MeasureText(ToEcString("0g"), w, h);
    EXPECT_EQ(h, world.fonts->GetAscent() + world.fonts->GetDescent());
    EXPECT_GT(h, Fixed16::FromPixels(20));
    int32_t wa = 0;
    int32_t wb = 0;
    int32_t wab = 0;
    world.fonts->MeasureText(ToEcString("H"), wa, h);
    world.fonts->MeasureText(ToEcString("i"), wb, h);
    world.fonts->MeasureText(ToEcString("Hi"), wab, h);
    EXPECT_EQ(wab, wa + wb);
    EXPECT_GE(world.fonts->GetFontMetric(), 0);
    EXPECT_EQ(CGUIResourceManager::GetInstance().GetFontSize(font), 20);
}

TEST_F(TextTest, DrawTextPlacesTheTopOfTheLineBoxAtY) {
    Clear();
    world.gfx->SetForegroundColor(0xFFFFFFFFu);
    world.fonts->SetFont(font);
    world.fonts->DrawText(ToEcString("H"), Fixed16::FromPixels(50), Fixed16::FromPixels(40));
    const Ink ink = FindInk();
    ASSERT_TRUE(ink.Any());
    // With an ascent of 19 pixels, for example, the baseline would be 59 and the lowest row of the
    // H 58. The left edge may lie up to 3 pixels right of x, which leaves room for the glyph's
    // side bearing.
    const int baseline = 40 + Fixed16::RoundToInt(Ascent());
    EXPECT_EQ(ink.bottom, baseline - 1) << "H stands on the baseline, ascent below y";
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.left, 53);
    EXPECT_GT(ink.top, 40) << "caps are lower than the ascent";
}

// Both values run 0, 1, 2 for the near edge, the centre and the far edge.
struct AnchorCase {
    int32_t horizontal;
    int32_t vertical;
};

TEST_F(TextTest, AlignmentPlacesTheLineInTheBox) {
    const AnchorCase cases[] = {{0, 0}, {1, 1}, {2, 2}};
    int32_t lineWidth = 0;
    int32_t lineHeight = 0;
    CGUIText probe = MakeText("HH");
    probe.GetSingleLineExtent(lineWidth, lineHeight);
    const double widthPx = Fixed16::ToDouble(lineWidth);
    const double heightPx = Fixed16::ToDouble(lineHeight);
    for (const AnchorCase& c : cases) {
        Clear();
        CGUIText text = MakeText("HH");
        text.SetAlignment(c.horizontal, c.vertical);
        text.DoDraw();
        const Ink ink = FindInk();
        ASSERT_TRUE(ink.Any());
        const double boxLeft = 20;
        const double boxTop = 30;
        const double expectedLeft = boxLeft + (200 - widthPx) * c.horizontal / 2.0;
        const double expectedTop = boxTop + (100 - heightPx) * c.vertical / 2.0;
        const int baseline = static_cast<int>(std::lround(expectedTop)) + Fixed16::RoundToInt(Ascent());
        // The wider tolerance allows for the side bearing of the first H; the bottom edge only has
        // rounding to absorb.
        EXPECT_NEAR(ink.left, expectedLeft, 3.0) << c.horizontal;
        EXPECT_NEAR(ink.bottom, baseline - 1, 1.0) << c.vertical;
    }
}

// At 80 pixels no two of the words fit side by side, so each gets its own line, and the space at
// the break belongs to neither. In single-line mode a line feed is dropped, not turned into a
// space, hence "onetwo".
TEST_F(TextTest, WrapsAtSpacesAndBreaksOnLineFeeds) {
    CGUIText text = MakeText("alpha beta gamma");
    text.SetTextWidth(Fixed16::FromPixels(80));
    EXPECT_EQ(text.GetLines().size(), 3u);
    EXPECT_EQ(FromEcString(text.GetLines()[1]), "beta");
    int32_t w = 0;
    int32_t h = 0;
    text.GetTextExtent(w, h);
    EXPECT_EQ(h, 3 * text.GetLineHeight());
    EXPECT_LE(w, Fixed16::FromPixels(80));
    EXPECT_EQ(text.GetHeightOfWrappedText(Fixed16::FromPixels(1000)), text.GetLineHeight());

    CGUIText lines = MakeText("one\ntwo");
    EXPECT_EQ(lines.GetLines().size(), 2u);
    lines.SetSingleLine(true);
    EXPECT_EQ(lines.GetLines().size(), 1u);
    EXPECT_EQ(FromEcString(lines.GetLines()[0]), "onetwo");
    lines.SetTextWidth(-5);
    EXPECT_EQ(lines.GetTextWidth(), 0) << "negative sizes become 0";
}

TEST_F(TextTest, SettingWhatTheTextAlreadyHasKeepsItsLinesAndAChangeBreaksThemAgain) {
    CGUIText text = MakeText("alpha beta gamma");
    text.SetTextWidth(Fixed16::FromPixels(80));
    // GetLines brings the layout up to date, so LayoutDirty is false from here on unless one of
    // the setters below raises it.
    ASSERT_EQ(text.GetLines().size(), 3u);
    text.SetTextString(ToEcString("alpha beta gamma"));
    text.SetTextWidth(Fixed16::FromPixels(80));
    text.SetSingleLine(false);
    EXPECT_FALSE(text.LayoutDirty);
    struct Change {
        const char* what;
        void (*apply)(CGUIText&);
        std::size_t lines;
    };
    for (const Change& c : {Change{"text", [](CGUIText& t) { t.SetTextString(ToEcString("alpha")); }, 1u},
                            Change{"width", [](CGUIText& t) { t.SetTextWidth(Fixed16::FromPixels(1000)); }, 1u},
                            Change{"single line", [](CGUIText& t) { t.SetSingleLine(true); }, 1u}}) {
        SCOPED_TRACE(c.what);
        // Puts all three properties back, since the previous change left one of them altered. The
        // GetLines call in the assertion then leaves a clean layout for the change to spoil.
        text.SetTextString(ToEcString("alpha beta gamma"));
        text.SetTextWidth(Fixed16::FromPixels(80));
        text.SetSingleLine(false);
        ASSERT_EQ(text.GetLines().size(), 3u);
        c.apply(text);
        // Has to be read before GetLines, which breaks the lines again and clears the flag.
        EXPECT_TRUE(text.LayoutDirty);
        EXPECT_EQ(text.GetLines().size(), c.lines);
    }
}

// The states are piled up and none is taken back, so each check also proves the precedence:
// disabled beats pressed, pressed beats focused, focused beats normal. Being focussable without
// having the focus changes nothing.
TEST_F(TextTest, ColourFollowsTheParentsState) {
    CGUIText text = MakeText("x");
    parent->Focussable = true;
    EXPECT_EQ(text.GetCurrentColor(), 0xFFFFFFFFu);
    parent->RequestFocus();
    EXPECT_EQ(text.GetCurrentColor(), 0xFFFFFF00u);
    CGUIEventHandler::GetInstance().SetPressedObject(parent);
    EXPECT_EQ(text.GetCurrentColor(), 0xFF00FF00u);
    parent->Disabled = true;
    EXPECT_EQ(text.GetCurrentColor(), 0xFF808080u);
}

// Two live texts make two references. The count of 0 after the block shows that the font handle
// held by the fixture does not count as one, and that the destructors give theirs back.
TEST_F(TextTest, CopiesHoldTheirOwnFontReference) {
    {
        CGUIText first = MakeText("a");
        CGUIText copy(first);
        EXPECT_EQ(CGUIResourceManager::GetInstance().GetFont(font)->references, 2);
    }
    EXPECT_EQ(CGUIResourceManager::GetInstance().GetFont(font)->references, 0);
}

// Uses "l" because it is a single upright stroke: any extra width must come from the thickening or
// the slant.
TEST_F(TextTest, BoldAndSlantAreSynthesised) {
    const FontResource_t bold = KitTest::World::Sans(20, 4);
    const FontResource_t italic = KitTest::World::Sans(20, 1);
    auto inkOf = [&](FontResource_t f, const char* s) {
        Clear();
        world.gfx->SetForegroundColor(0xFFFFFFFFu);
        world.fonts->SetFont(f);
        world.fonts->DrawText(ToEcString(s), Fixed16::FromPixels(50), Fixed16::FromPixels(40));
        return FindInk();
    };
    const Ink regular = inkOf(font, "l");
    EXPECT_GT(inkOf(bold, "l").right - inkOf(bold, "l").left, regular.right - regular.left);
    const Ink slanted = inkOf(italic, "l");
    // The extra 1 keeps a single additional antialiased column from passing as a slant: if the
    // regular stroke spans 2, the slanted one has to span at least 4.
    EXPECT_GT(slanted.right - slanted.left, regular.right - regular.left + 1) << "an upright stroke leans";
}

// Index 5 is the place behind the last of the five digits, so both a point far to the right and a
// cursor index of 99 end there.
TEST_F(TextTest, EditableTextMapsPointsToCharactersAndDrawsItsCursor) {
    CGUIEditableText text(parent, ToEcString("12345"), 0, 0, parent->GetWidth());
    text.SetFont(font);
    text.SetTextHeight(parent->GetHeight());
    int32_t index = -1;
    int32_t line = -1;
    text.PositionAtPoint(0, 0, index, line);
    EXPECT_EQ(index, 0);
    text.PositionAtPoint(Fixed16::FromPixels(190), 0, index, line);
    EXPECT_EQ(index, 5) << "clamped to the length";
    text.SetCursor(99, 0);
    EXPECT_EQ(text.GetCursorIndex(), 5);
    text.SetTextColors(0xFFFFFFFFu, 0, 0, 0);
    Clear();
    text.SetCursorVisible(true);
    text.SetCursor(0, 0);
    text.DoDraw();
    // Column 20 is the left edge of the parent box and row 40 lies ten rows below its top, where
    // the cursor at index 0 is expected.
    EXPECT_EQ(world.gfx->GetScreen()->GetPixel(20, 40), 0xFFFFFFFFu) << "cursor before the first character";
}

// Each 30 ms step makes one animation call, and each call moves the text by one pixel: 5 steps
// give 5 pixels. The offset is copied out because the text is destroyed at the end of the block,
// which must also take it off the timer.
TEST_F(TextTest, ScrollingTextRunsOnTheTimerAndLeavesIt) {
    int32_t offsetAfter = 0;
    {
        CGUIScrollingText text(parent, ToEcString("a long running text"), 0, 0);
        EXPECT_EQ(text.ScrollingCondition, CGUIScrollingText::SCROLL_ON_REQUEST);
        EXPECT_EQ(text.AnimationInterval, 30u);
        text.SetFont(font);
        text.StartScrolling();
        EXPECT_TRUE(text.IsScrollAnimationRegistered());
        for (int i = 0; i < 5; ++i) {
            world.clock.Advance(30);
            CGUITimer::GetInstance().Process();
        }
        offsetAfter = text.GetScrollOffset();
        EXPECT_EQ(text.GetTextXPos(), 0) << "the box itself stays";
    }
    EXPECT_EQ(offsetAfter, Fixed16::FromPixels(5));
    EXPECT_EQ(CGUITimer::GetInstance().GetClientCount(), 0u) << "destroyed while scrolling";
}

TEST_F(TextTest, NativeTextIsCentredAndEllipsised) {
    KitDeviceContext* dc = world.gfx->GetWrapperContext();
    ASSERT_NE(dc, nullptr);
    KitLogFont logFont;
    logFont.height = -24;
    logFont.faceName = u"Arial";
    EXPECT_TRUE(KitDeviceContext::IsTrueTypeFontFamily(u"Arial"));
    Clear();
    // The rectangle is given as x, y, width and height. The box here is 300 wide, so its centre is
    // column 150; the one further down starts at 10 and is 80 wide, so its last column is 89.
    dc->DrawText(u"HH", KitPixelRect{0, 0, 300, 100}, KitTextFormat::Center | KitTextFormat::VCenter | KitTextFormat::SingleLine,
                 0x00FFFFFF, logFont);
    const Ink centred = FindInk();
    ASSERT_TRUE(centred.Any());
    EXPECT_NEAR(centred.CentreX(), 150.0, 3.0);
    Clear();
    dc->DrawText(u"A text far too long for its box", KitPixelRect{10, 10, 80, 40},
                 KitTextFormat::SingleLine | KitTextFormat::EndEllipsis, 0x00FFFFFF, logFont);
    const Ink cut = FindInk();
    EXPECT_LE(cut.right, 89) << "drawn inside the rectangle";
}

TEST_F(TextTest, FontCallsDoNothingOnceTheWrapperIsGone) {
    CGUIText text = MakeText("gone");
    CFntWrapFreeTypeeGML::DeleteInstance();
    EXPECT_EQ(CFntWrap::GetInstance(), nullptr);
    EXPECT_EQ(text.GetLineHeight(), 0);
    text.DoDraw();
    // The pointer in world refers to the deleted wrapper until it is replaced here. The text is
    // destroyed after this line, with a wrapper in place again.
    world.fonts = CFntWrapFreeTypeeGML::CreateInstance(world.gfx->GetScreen(), 0x20000, 10, 10);
}

} // namespace
