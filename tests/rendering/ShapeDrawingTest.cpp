/*
 * Draws lines, outlines, borders, caps and ellipses into the kit's back buffer and checks single
 * pixels, which pins down geometry and blending. ShapeDrawing takes its colour and width from the
 * wrapper, where Pen sets them, unless a call passes its own. The screen starts black, so the red
 * channel alone tells how often a pixel was painted. The primitive tests build on the same fixture
 * but work on a RenderPrimitiveeGML directly: points or an arc are set first, then queried or
 * drawn.
 */
#include "tests/rendering/RenderTestSupport.h"

#include "rendering/RenderPrimitiveeGML.h"
#include "rendering/ShapeDrawing.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Rnd;

using RenderTest::Red;
using RenderTest::World;

// Whole pixels to 16.16 fixed point: P(10) is 655360. The largest pixel value that fits is 32767.
constexpr int32_t P(int32_t pixels) { return pixels << 16; }
// One coat over black gives a red of about 128 and a second would give about 192, which is how the
// tests tell one blend from two.
constexpr uint32_t kHalfRed = 0x80FF0000u;

class ShapeDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { world.gfx->GetScreen()->Clear(0xFF000000u); }
    void Pen(uint32_t colour, int32_t widthPx) {
        world.gfx->SetForegroundColor(colour);
        world.gfx->SetLineWidth(P(widthPx));
    }
    uint8_t RedAt(int32_t x, int32_t y) const { return Red(world.Pixel(x, y)); }
    // Half-transparent red over black, blended once.
    static bool Once(uint8_t red) { return red >= 126 && red <= 130; }

    World world{200, 120};
    // Declared after world because it works on the world's wrapper and must be destroyed before
    // it.
    ShapeDrawing draw{*world.gfx};
};

TEST_F(ShapeDrawingTest, TranslucentHorizontalLineCoversItsPixelsOnce) {
    Pen(kHalfRed, 3);
    // The width grows downwards from the given y, and both end columns are included: columns 0 to
    // 10 of rows 5 to 7.
    draw.Line(P(0), P(5), P(10), P(5));
    for (const auto& [x, y] : {std::pair{0, 5}, {10, 5}, {0, 7}, {10, 7}, {5, 6}}) {
        EXPECT_TRUE(Once(RedAt(x, y))) << x << "," << y << ": " << int{RedAt(x, y)};
    }
    for (const auto& [x, y] : {std::pair{11, 5}, {0, 4}, {0, 8}, {10, 8}}) {
        EXPECT_EQ(RedAt(x, y), 0) << x << "," << y;
    }
}

TEST_F(ShapeDrawingTest, TranslucentPolylineBlendsItsJointsOnce) {
    // A closed triangle with a two-pixel outline: the joints are painted by one stroke.
    const int32_t points[] = {P(20), P(20), P(80), P(20), P(80), P(80)};
    // The pen differs on purpose from the colour and width passed below. Black would not show on
    // the black ground, so the red proves that the call's own colour is used.
    Pen(0xFF000000u, 1);
    draw.DrawPolyline(points, 3, P(2), 0, kHalfRed);
    const uint8_t edge = RedAt(50, 20);
    EXPECT_TRUE(Once(edge)) << int{edge};
    for (const auto& [x, y] : {std::pair{79, 20}, {80, 20}, {80, 50}, {21, 20}}) {
        EXPECT_TRUE(Once(RedAt(x, y))) << x << "," << y << ": " << int{RedAt(x, y)};
    }
    // In row 50 the triangle reaches from the slanted side at x = 50 to the right side at x = 80,
    // so this pixel is inside.
    EXPECT_EQ(RedAt(60, 50), 0) << "the outline does not fill";
}

TEST_F(ShapeDrawingTest, TranslucentRectangleOutlineCoversEachBorderPixelOnce) {
    Pen(kHalfRed, 2);
    draw.Rect(P(10), P(10), P(50), P(40));
    // Corners and edges: every painted pixel carries one blend; none carries two.
    int painted = 0;
    for (int32_t y = 8; y < 43; ++y) {
        // Columns around the left side, in the middle and around the right side.
        for (const int32_t x : {9, 10, 11, 30, 47, 48, 49, 50}) {
            const uint8_t red = RedAt(x, y);
            EXPECT_TRUE(red == 0 || Once(red)) << x << "," << y << ": " << int{red};
            painted += red != 0 ? 1 : 0;
        }
    }
    // The loop accepts a red of 0, so an empty drawing would pass it; this bound demands a real
    // outline.
    EXPECT_GT(painted, 100);
    EXPECT_EQ(RedAt(30, 25), 0);
}

// A damaged record's line width reaches the geometry's largest value: the frame's edges saturate
// (under the sanitizers an overflow ends the test) and the outline still covers the rectangle.
TEST_F(ShapeDrawingTest, FrameOfTheLargestWidthDoesNotOverflow) {
    for (const uint32_t colour : {kHalfRed, 0xFFFF0000u}) {
        world.gfx->SetForegroundColor(colour);
        // This is 32767 pixels. Added to an edge at 20 pixels it would make 32787, more than 16.16
        // can hold in 32 bits.
        world.gfx->SetLineWidth(0x7FFF0000);
        // This frame's rectangle lies below the 120-pixel screen; the next one lies on it.
        draw.Rect(P(20), P(200), P(60), P(230));
        draw.Rect(P(10), P(10), P(50), P(40));
    }
    EXPECT_NE(RedAt(30, 25), 0);
}

TEST_F(ShapeDrawingTest, DashStyleFiveIsFivePixelsOnFiveOff) {
    Pen(0xFFFF0000u, 1);
    draw.DrawDashedLine(P(0), P(20), P(30), P(20), 5);
    draw.DrawDottedLine(P(40), P(0), P(40), P(30));
    // Dashes start at 0, 10 and 20 and gaps at 5, 15 and 25. The samples keep away from the pixels
    // where one turns into the other. The dotted line must show the same pattern vertically.
    for (const int32_t at : {2, 3, 12, 13, 22, 23}) {
        EXPECT_EQ(RedAt(at, 20), 255) << "dash at " << at;
        EXPECT_EQ(RedAt(40, at), 255) << "vertical dash at " << at;
    }
    for (const int32_t at : {6, 7, 8, 16, 17, 18, 26, 27, 28, 31}) {
        EXPECT_EQ(RedAt(at, 20), 0) << "gap at " << at;
        EXPECT_EQ(RedAt(40, at), 0) << "vertical gap at " << at;
    }
}

TEST_F(ShapeDrawingTest, NothingIsDrawnWithoutWidthLengthOrAlpha) {
    Pen(0xFFFF0000u, 0);
    draw.Line(P(0), P(5), P(50), P(5));
    Pen(0xFFFF0000u, 3);
    draw.Line(P(10), P(10), P(10), P(10));
    Pen(0x00FF0000u, 3);
    draw.Line(P(0), P(30), P(50), P(30));
    draw.FilledRect(P(0), P(40), P(50), P(60));
    // Column 10 crosses every attempt: row 5 for zero width, row 10 for zero length, rows 30 and
    // 50 for zero alpha.
    for (const int32_t y : {5, 10, 30, 50}) {
        EXPECT_EQ(RedAt(10, y), 0) << y;
    }
}

TEST_F(ShapeDrawingTest, BorderTypesDrawTheirFrameStyle) {
    std::array<BevelFrameStyle, 3> styles{};
    // Outer line, upper-left bevel, lower-right bevel, then a line width of 1 and a bevel width of
    // 2. For the rectangle below, the right bevel lies at columns 57 to 58 and the bottom one at
    // rows 47 to 48.
    styles[1] = BevelFrameStyle{0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 1, 2};
    draw.SetFrameStyles(styles);
    // Blue instead of the usual black, since the black outer line would not show otherwise.
    world.gfx->GetScreen()->Clear(0xFF0000FFu);
    draw.DrawBorder(CGUIRect::FromPixels(10, 10, 60, 50), 1);
    EXPECT_EQ(world.Pixel(10, 30), 0xFF000000u);    // outer line
    EXPECT_EQ(world.Pixel(11, 30), 0xFFFFFFFFu);    // left bevel
    EXPECT_EQ(world.Pixel(35, 12), 0xFFFFFFFFu);    // top bevel
    EXPECT_EQ(world.Pixel(58, 30), 0xFF808080u);    // right bevel
    EXPECT_EQ(world.Pixel(35, 47), 0xFF808080u);    // bottom bevel
    EXPECT_EQ(world.Pixel(35, 30), 0xFF0000FFu);    // inside untouched
    world.gfx->GetScreen()->Clear(0xFF0000FFu);
    // Type 3 is past the three styles, so nothing is drawn.
    draw.DrawBorder(CGUIRect::FromPixels(10, 10, 60, 50), 3);
    EXPECT_EQ(world.Pixel(10, 30), 0xFF0000FFu);
}

TEST_F(ShapeDrawingTest, EndCapTriangleOnAOnePixelLine) {
    Pen(0xFFFF0000u, 1);
    // The last argument is the cap at the line's end, at x = 70. Three rows off the axis is inside
    // its base, seven rows is outside.
    draw.DrawStyledLine(P(10), P(60), P(70), P(60), 0, 0, 1);
    EXPECT_EQ(RedAt(68, 60), 255);      // near the tip
    EXPECT_GT(RedAt(61, 57), 128);      // inside the base's half width of 4.5
    EXPECT_EQ(RedAt(61, 53), 0);        // beyond it
    EXPECT_EQ(RedAt(72, 60), 0);        // past the tip
    EXPECT_EQ(RedAt(30, 60), 255);      // the line itself
}

TEST_F(ShapeDrawingTest, ThickRingClosesAtZeroDegrees) {
    // A whole ring's outline meets itself at 3 o'clock without a seam: the pixels there carry the
    // ring's colour like those at 12 o'clock.
    Pen(0xFFFF0000u, 6);
    // The ring has its centre at (70, 60) and lies inside its bounds: six pixels in from the top
    // at 10 and from the right at 120. Row 13 and column 116 are therefore well within it.
    draw.Ellipse(P(20), P(10), P(120), P(110), false);
    const uint8_t top = RedAt(70, 13);
    ASSERT_EQ(top, 255);
    // The rows around the centre row 60, where the outline's start and end meet.
    for (int32_t y = 57; y <= 63; ++y) {
        EXPECT_EQ(RedAt(116, y), 255) << "3 o'clock, y " << y;
    }
    EXPECT_EQ(RedAt(70, 60), 0) << "an outline, not a disc";
}

TEST_F(ShapeDrawingTest, FilledEllipseAndRoundRectangle) {
    draw.FillEllipseWithBorder(CGUIRect::FromPixels(10, 10, 50, 50), P(1), 0xFF00FF00u, 0xFFFF0000u);
    EXPECT_EQ(world.Pixel(30, 30), 0xFF00FF00u);
    EXPECT_EQ(world.Pixel(11, 11), 0xFF000000u); // outside the ellipse
    // The round rectangle takes no border width, unlike the ellipse above, so the pen is set
    // first.
    Pen(0xFFFF0000u, 1);
    draw.FillRoundRect(CGUIRect::FromPixels(100, 10, 160, 50), P(8), P(8), 0xFFFF0000u, 0xFF0000FFu);
    EXPECT_EQ(world.Pixel(130, 30), 0xFF0000FFu);
    EXPECT_EQ(world.Pixel(100, 10), 0xFF000000u); // the rounded corner stays free
}

class RenderPrimitiveTest : public ShapeDrawingTest {
protected:
    RenderPrimitiveeGML primitive{world.gfx->GetScreen()};
};

TEST_F(RenderPrimitiveTest, ArcSegmentsFollowTheSize) {
    const struct {
        int32_t side;
        int32_t start;
        int32_t end;
        // A full circle of side 100 has 99 segments. A quarter of that is 24.75, so a quarter arc
        // takes 25 segments and 26 vertices.
        uint32_t vertices; // closed: one per segment; open: one more
    } cases[] = {{100, 0, 360, 99}, {5, 0, 360, 8}, {100, 0, 90, 26}, {100, 90, 180, 26}};
    for (const auto& c : cases) {
        ASSERT_TRUE(primitive.SetArc(CGUIRect::FromPixels(0, 0, c.side, c.side), 0x7FFF, false, P(1), P(c.start),
                                     P(c.end)));
        EXPECT_EQ(primitive.GetVertexCount(), c.vertices) << c.side << " " << c.end;
    }
    // Equal start and end angles are refused as an empty arc; they do not mean a full circle.
    EXPECT_FALSE(primitive.SetArc(CGUIRect::FromPixels(0, 0, 100, 100), 0x7FFF, false, P(1), P(90), P(90)));
}

TEST_F(RenderPrimitiveTest, KindsGiveTheirDrawFlags) {
    const int32_t points[] = {0, 0, P(10), 0, P(10), P(10), 0, P(10)};
    const struct {
        uint32_t kind;
        uint32_t flags;
        bool filled;
    } cases[] = {{0, 1, false}, {1, 2, false}, {2, 26, false}, {3, 18, false}, {4, 4, true}, {6, 4, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(primitive.SetPoints(points, 4, c.kind));
        EXPECT_EQ(primitive.GetDrawFlags(), c.flags) << c.kind;
        EXPECT_EQ(primitive.IsFilledKind(), c.filled);
        EXPECT_EQ(primitive.HasSeparateSegments(), c.kind == 1);
    }
    // SetKind accepts an unknown kind without complaint; the queries that depend on it throw.
    primitive.SetKind(7);
    EXPECT_THROW(primitive.IsFilledKind(), std::logic_error);
    uint8_t kind = 0;
    EXPECT_THROW(primitive.GetKind(kind), std::invalid_argument);
}

TEST_F(RenderPrimitiveTest, SolidArcKeepsTheFillFlags) {
    // A width of 12 exceeds the radius of 10, so no hole is left and the arc counts as solid. Kind
    // 1 would otherwise give the flags 2, as in the table above.
    ASSERT_TRUE(primitive.SetArc(CGUIRect::FromPixels(0, 0, 20, 20), 0x7FFF, false, P(12), 0, P(360)));
    EXPECT_TRUE(primitive.IsSolid());
    primitive.SetKind(1);
    EXPECT_EQ(primitive.GetDrawFlags(), 4u);
}

TEST_F(RenderPrimitiveTest, SeparateSegmentsAndMoving) {
    const int32_t points[] = {P(10), P(10), P(40), P(10), P(10), P(30), P(40), P(30)};
    ASSERT_TRUE(primitive.SetPoints(points, 4, 1));
    // Acts as an offset added to the points: the segments at rows 10 and 30 are drawn at 30 and
    // 50.
    primitive.MoveTo(0, P(20));
    primitive.SetLineWidth(P(2));
    // The colour has no alpha byte set, yet the segments come out fully red.
    world.gfx->GetScreen()->SetRenderState(eGML_RS_COLOR, 0xFF0000);
    ASSERT_TRUE(primitive.Draw(world.gfx->GetScreen(), world.gfx->GetScreen()));
    EXPECT_EQ(RedAt(25, 30), 255); // first segment, moved down by 20
    EXPECT_EQ(RedAt(25, 50), 255); // second segment
    EXPECT_EQ(RedAt(25, 40), 0);   // nothing joins them
    EXPECT_EQ(RedAt(25, 10), 0);
}

} // namespace
