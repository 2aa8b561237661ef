// The text objects' own layout rules (line feeds, margins from a text style, the right reserve,
// the alignment bits of the native drawing), the static text box and the scrolling text.

#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/objects/text/TextsTestSupport.h"

#include "objects/text/ScrollingText.h"
#include "objects/text/StaticTextBox.h"
#include "objects/text/TextHolder.h"
#include "objects/text/TextObject.h"
#include "platform/kit/CGUITimer.h"
#include "project/ControlDefaults.h"

#include <gtest/gtest.h>

namespace {

using namespace ObjectsTest;

// The parent measures 200 x 50 pixels; the widths expected for the right reserve are worked out
// from that 200.
class TextObjectTest : public ::testing::Test {
protected:
    CGUIObject parent{nullptr, CGUIRect::FromSize(0, 0, 200 * kPx, 50 * kPx)};
};

// A request for a single line is refused as long as the text holds a line feed. Replacing the text
// is followed by a new request here, and that one is accepted.
TEST_F(TextObjectTest, LineFeedKeepsAPlainTextMultiLine)
{
    TextObject plain(&parent, "a\nb", nullptr, 0, 0, 0);
    plain.SetSingleLine(true);
    EXPECT_FALSE(plain.IsSingleLine());
    plain.SetText("ab");
    plain.SetSingleLine(true);
    EXPECT_TRUE(plain.IsSingleLine());
    // A plain text has no cursor and reports -1 as its position.
    EXPECT_EQ(plain.GetCursorPosition(), -1);
    EXPECT_FALSE(EditableTextObject(&parent, "a", nullptr, 0, 0, 0).IsSingleLine())
        << "an editable text takes no single-line request";
}

// The frame takes 2 pixels on each side, so 200 x 50 leaves 196 x 46 at (2, 2). A top margin of 10
// % adds 5 pixels: y = 7, height 41. Right 10 % and left 5 % of 200 take 20 and 10 pixels: x = 12,
// width 196 - 30 = 166.
TEST_F(TextObjectTest, StyleMarginsInPixelsOrPercentOfTheRectangle)
{
    const CGUIRect rect = CGUIRect::FromSize(0, 0, 200 * kPx, 50 * kPx);
    struct {
        const char* name;
        // Same order as the file's spacing: right comes before left, which is easy to swap when
        // adding a row.
        int32_t top, bottom, right, left;
        uint8_t percentBits;
        int32_t extraLeft;
        int32_t x, y, width, height; // pixels
    } const cases[] = {
        {"no margins: the frame only", 0, 0, 0, 0, 0, 0, 2, 2, 196, 46},
        {"pixel margins without any in percent", 4, 0, 0, 0, 0, 0, 2, 6, 196, 42},
        {"10 % top of 50 pixels", 10, 0, 0, 0, TextStyle::kTopPercent, 0, 2, 7, 196, 41},
        {"percent left and right of 200", 0, 0, 10, 5, TextStyle::kLeftPercent | TextStyle::kRightPercent, 0, 12,
         2, 166, 46},
        {"an extra makes pixel margins count", 3, 1, 0, 0, 0, 2, 4, 5, 194, 42},
    };
    for (const auto& c : cases) {
        TextObject text(&parent, "x", nullptr, 0, 0, 0);
        TextStyle style;
        style.topMargin = c.top;
        style.bottomMargin = c.bottom;
        style.rightMargin = c.right;
        style.leftMargin = c.left;
        style.layout = c.percentBits;
        // The frame is given in the kit's fixed-point units but the extra in whole pixels: with
        // extraLeft 2 the text starts at 2 + 2 = 4 pixels and is 194 wide.
        TextObject::ApplyStyleMargins(&text, rect, style, 2 * kPx, c.extraLeft, 0, 0, 0);
        EXPECT_EQ(text.GetTextXPos(), c.x * kPx) << c.name;
        EXPECT_EQ(text.GetTextYPos(), c.y * kPx) << c.name;
        EXPECT_EQ(text.GetTextWidth(), c.width * kPx) << c.name;
        EXPECT_EQ(text.GetTextHeight(), c.height * kPx) << c.name;
    }
    // A null text has to be accepted. There is nothing to check afterwards; the call just has to
    // return.
    TextObject::ApplyStyleMargins(nullptr, rect, TextStyle(), 0, 1, 1, 1, 1);
}

// The reserve is remembered and taken off the full width at each layout, not off the previous
// result: a second Layout gives 200 - 30 = 170 again and not 140.
TEST_F(TextObjectTest, RightReserveNarrowsEveryLaterLayout)
{
    TextObject text(&parent, "x", nullptr, 0, 0, 0);
    // Without padding the text has the parent's full 200 pixels, which makes the first reserve
    // exactly as wide as the room.
    text.SetPadding(0, 0, 0);
    text.ReserveRight(200 * kPx);
    EXPECT_EQ(text.GetTextWidth(), 200 * kPx) << "a reserve of all the room changes nothing";
    text.ReserveRight(30 * kPx);
    EXPECT_EQ(text.GetTextWidth(), 170 * kPx);
    text.Layout();
    EXPECT_EQ(text.GetTextWidth(), 170 * kPx);
}

// The native flags keep what earlier calls set, so SetAlignment(0, 0) clears nothing there, while
// the HorizontalAlignment field does follow the last call. Code that reads both can therefore see
// them differ.
TEST_F(TextObjectTest, AlignmentBitsAreOnlyAdded)
{
    TextObject text(&parent, "x", nullptr, 0, 0, 0);
    text.SetAlignment(2, 1);
    EXPECT_EQ(text.GetAlignmentFlags(), KitTextFormat::Center | KitTextFormat::Bottom);
    text.SetAlignment(0, 0);
    EXPECT_EQ(text.GetAlignmentFlags(), KitTextFormat::Center | KitTextFormat::Bottom);
    EXPECT_EQ(text.HorizontalAlignment, 0);
}

// Size 120 is the last one without a native description and 121 the first with one. The height is
// negative because Windows font descriptions give a character height that way, and the face name
// is Arial although the registered file is another sans font.
TEST_F(TextObjectTest, LargeFontGetsItsNativeDescription)
{
    CGUIResourceManager& resources = CGUIResourceManager::GetInstance();
    const auto small = static_cast<uint32_t>(resources.RegisterFont(TextsTest::kSansFont, 120, 0));
    const auto large = static_cast<uint32_t>(resources.RegisterFont(TextsTest::kSansFont, 121, 0));
    {
        TextObject text(&parent, "x", nullptr, 0, 0, 0);
        text.LoadFont(small);
        EXPECT_EQ(text.GetSystemFont()->height, 0) << "the kit draws size 120";
        text.LoadFont(large);
        EXPECT_EQ(text.GetSystemFont()->height, -121);
        EXPECT_EQ(text.GetSystemFont()->weight, 400);
        EXPECT_EQ(text.GetSystemFont()->faceName, u"Arial");
    }
    resources.Reset();
}

TEST(StaticTextBoxTest, DrawsOnlyWithASizeAndShowsItsText)
{
    TagTable tags;
    RecordingServices services;
    DirectBinder binder;
    CGUICompositeObject root(nullptr, CGUIRect::FromSize(0, 0, 100 * kPx, 100 * kPx));
    // Width and height are 0, so there is nothing to draw and DoDraw returns false.
    auto* empty = new StaticTextBox(&root, &binder, TextsTest::MakeTextStyle(TextStyle::FromTextId, 0), 0, 0, 0, 10 * kPx,
                                    ControlDefaults());
    EXPECT_FALSE(empty->DoDraw());
    auto* box = new StaticTextBox(&root, &binder, TextsTest::MakeTextStyle(TextStyle::FromTextId, 0), 0, 0, 40 * kPx,
                                  10 * kPx, ControlDefaults());
    box->SetText("Hello");
    EXPECT_EQ(box->Holder().GetText(), "Hello");
    EXPECT_TRUE(box->DoDraw());
    // The services can veto drawing: the box that has just drawn now returns false although its
    // size and text are unchanged.
    services.drawAllowed = false;
    EXPECT_FALSE(box->DoDraw());
}

// A tag change that arrives while the holder is not observing is missed, so the box has to read
// the tag afresh on activation. The text stays "1" after the tag has become 2, until
// OnScreenActivating brings it up to date.
TEST(StaticTextBoxTest, TagTextIsRefreshedWhenTheScreenActivates)
{
    TagTable tags;
    RecordingServices services;
    DirectBinder binder;
    TagValue* tag = tags.Make(3, 1);
    CGUICompositeObject root(nullptr, CGUIRect::FromSize(0, 0, 100 * kPx, 100 * kPx));
    auto* box = new StaticTextBox(&root, &binder, TextsTest::MakeTextStyle(TextStyle::FromTag, 3), 0, 0, 40 * kPx, 10 * kPx,
                                  ControlDefaults());
    EXPECT_EQ(box->Holder().GetText(), "1");
    tag->GetData()->RemoveObserver(&box->Holder()); // as while the screen defers its updates
    tag->SetFromInt32(2);
    RunGuiCalls();
    EXPECT_EQ(box->Holder().GetText(), "1");
    box->Common().OnScreenActivating();
    EXPECT_EQ(box->Holder().GetText(), "2");
}

// Requests count under SCROLL_ON_REQUEST; under SCROLL_ALWAYS the same call leaves IsScrolling
// false.
TEST(ScrollingTextTest, ScrollsOnRequestAndStopsWhenDestroyed)
{
    CGUIObject parent(nullptr, CGUIRect::FromSize(0, 0, 50 * kPx, 20 * kPx));
    auto text = std::make_unique<ScrollingText>(&parent, "a long running text", nullptr, 0, 0, 0);
    EXPECT_FALSE(text->IsScrolling());
    text->SetScrolling(true);
    EXPECT_TRUE(text->IsScrolling());
    text->SetScrolling(false);
    EXPECT_FALSE(text->IsScrolling());
    text->ScrollingCondition = CGUIScrollingText::SCROLL_ALWAYS;
    text->SetScrolling(true);
    EXPECT_FALSE(text->IsScrolling()) << "the kit's own conditions are not the runtime's to start";
    text->ScrollingCondition = CGUIScrollingText::SCROLL_ON_REQUEST;
    // Scrolling is switched on again before the destruction on purpose, so that there is a running
    // animation for the destructor to end. A timer entry left behind would make the Process call
    // below step a destroyed object.
    text->SetScrolling(true);
    text.reset();
    CGUITimer::GetInstance().Process(); // no step reaches the destroyed text
}

} // namespace
