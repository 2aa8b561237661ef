// Shapes read from screen files through the real factory and drawn on the headless display:
// fills inside, borders and lines on their edges, nothing outside; width tags; blinking on the
// fake tick.

#include "objects/shapes/ArcObject.h"
#include "objects/shapes/LineObject.h"
#include "objects/shapes/PolygonObject.h"
#include "objects/shapes/Rectangle.h"
#include "objects/shapes/ShapeReaders.h"
#include "tests/objects/support/DrawnScreenFixture.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

namespace Records = ProjectWriter::ScreenRecords;
using ProjectWriter::PixelRect;

namespace {

// Colours are ARGB with alpha in the top byte, the form in which At returns a pixel.
constexpr uint32_t kShapesBlack = 0xFF000000u;
constexpr uint32_t kShapesRed = 0xFFFF0000u;
constexpr uint32_t kShapesBlue = 0xFF0000FFu;
constexpr int32_t kShapesPx = ObjectsTest::kPx;

// Takes an ARGB number apart into the record's order of red, green, blue, alpha: 0xFFFF0000
// becomes {255, 0, 0, 255}.
ProjectWriter::ColourPart ShapeConstant(uint32_t argb)
{
    ProjectWriter::ColourPart part;
    part.colour = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                   static_cast<uint8_t>(argb >> 24)};
    return part;
}

// Red border, blue fill.
Records::ShapeRecord ShapeRedOnBlue(uint32_t width, bool filled = true)
{
    Records::ShapeRecord shape;
    // Bit 0x80 of the style byte switches the fill off. A test that assigns flags afterwards
    // replaces this bit too.
    shape.flags = filled ? 0 : 0x80;
    shape.lineWidth = width;
    shape.colour1 = ShapeConstant(kShapesRed);
    shape.colour2 = ShapeConstant(kShapesBlue);
    shape.objectBytes.fill(0xFF); // no blink tags
    return shape;
}

// Blinks for good: bits 1 (border) or 4 (fill) of the style byte.
Records::ShapeRecord ShapeBlinking(uint8_t blinkBits)
{
    Records::ShapeRecord shape = ShapeRedOnBlue(4);
    // Overwrites the whole style byte, so the shape stays filled: 0x02 blinks the border, 0x10 the
    // fill and 0x12 both.
    shape.flags = blinkBits;
    return shape;
}

// A plain red line that neither blinks nor has caps. Tests change single fields of the returned
// record before adding it.
Records::LineRecord ShapeRedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t width)
{
    Records::LineRecord line;
    // The field takes the id of the blink tag where a line blinks by one; all ones stands for no
    // tag.
    line.value = 0xFFFFFFFF;
    line.colour = ShapeConstant(kShapesRed);
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    line.width = width;
    return line;
}

using ObjectsTest::PixelCheck;

class ShapesTest : public ObjectsTest::DrawnScreenTest {
protected:
    // The readers have to be registered before the first Show, which builds the objects from the
    // records in screen.
    ShapesTest() { RegisterShapeReaders(readers); }
};

// One shape on an otherwise empty screen, with the pixels to probe. The record is moved out when
// its case runs, so a case can be run just once.
struct ShapeDrawCase {
    const char* name;
    ProjectWriter::ObjectRecord record;
    std::vector<PixelCheck> checks;
};

} // namespace

TEST_F(ShapesTest, ShapesDrawFillInsideBorderOnTheEdgeAndNothingOutside)
{
    // A right triangle whose long side runs along x + y = 120. The point (40, 40) has the sum 80
    // and is filled; (80, 80) has 160 and stays background although it lies inside the box.
    const auto poly = [](const Records::ShapeRecord& shape) {
        return Records::Polygon({20, 20, 100, 100}, shape, {{20, 20}, {100, 20}, {20, 100}});
    };
    // Without a fill the middle has to keep the background colour, which tells this case apart
    // from the filled ellipse.
    Records::ShapeRecord ellipseOutline = ShapeRedOnBlue(3, false);
    const Records::LineRecord line = ShapeRedLine(20, 60, 180, 60, 3);
    // Right and bottom edges are exclusive: the box {20, 20, 100, 80} covers x 20 to 99 and y 20
    // to 79, and its border lies inside. At 4 pixels the left border takes x 20 to 23 and the fill
    // starts at 24; the right border starts at 96. A corner size of 40 means a radius of 20, so
    // (21, 21) is outside the curve: it is about 27 px from the corner's centre at (40, 40).
    ShapeDrawCase cases[] = {
        {"rectangle, 1 pixel",
         Records::Rectangle({20, 20, 100, 80}, ShapeRedOnBlue(1)),
         {{60, 20, kShapesRed}, {20, 50, kShapesRed}, {99, 50, kShapesRed}, {60, 79, kShapesRed}, {21, 21, kShapesBlue}, {60, 50, kShapesBlue},
          {19, 50, kShapesBlack}, {100, 50, kShapesBlack}, {60, 80, kShapesBlack}}},
        {"rectangle, 4 pixels",
         Records::Rectangle({20, 20, 100, 80}, ShapeRedOnBlue(4)),
         {{23, 50, kShapesRed}, {96, 50, kShapesRed}, {60, 20, kShapesRed}, {60, 76, kShapesRed}, {24, 50, kShapesBlue},
          {60, 50, kShapesBlue}, {19, 50, kShapesBlack}, {100, 50, kShapesBlack}}},
        {"rounded rectangle",
         Records::Rectangle({20, 20, 100, 80}, [] { auto s = ShapeRedOnBlue(2); s.cornerWidth = 40; s.cornerHeight = 40; return s; }(), true),
         {{60, 20, kShapesRed}, {60, 50, kShapesBlue}, {21, 21, kShapesBlack}, {98, 78, kShapesBlack},
          {101, 50, kShapesBlack}}},
        {"filled ellipse",
         Records::Ellipse({20, 20, 100, 80}, ShapeRedOnBlue(2)),
         {{60, 50, kShapesBlue}, {60, 20, kShapesRed}, {20, 50, kShapesRed}, {22, 22, kShapesBlack},
          {98, 78, kShapesBlack}}},
        {"ellipse outline",
         Records::Ellipse({20, 20, 100, 80}, ellipseOutline),
         {{60, 50, kShapesBlack}, {60, 21, kShapesRed}, {21, 50, kShapesRed}, {22, 22, kShapesBlack}}},
        {"polygon",
         poly(ShapeRedOnBlue(1)),
         {{40, 40, kShapesBlue}, {60, 20, kShapesRed}, {20, 60, kShapesRed}, {80, 80, kShapesBlack},
          {60, 18, kShapesBlack}}},
        {"line",
         Records::Line({20, 60, 180, 60}, line),
         {{100, 60, kShapesRed}, {30, 61, kShapesRed}, {100, 55, kShapesBlack}, {100, 64, kShapesBlack},
          {10, 60, kShapesBlack}, {190, 60, kShapesBlack}}},
    };
    for (ShapeDrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so that one shape is drawn on its own and not over the one
        // before.
        screen = ProjectWriter::ScreenFile();
        screen.Settings().kind = 2;
        screen.Settings().rect = {0, 0, 200, 120};
        // Opaque black, which is what the checks for "nothing drawn" look for.
        screen.Settings().colour = {0, 0, 0, 255};
        screen.Add(std::move(c.record));
        SubscribedControl& read = Show();
        for (const PixelCheck& check : c.checks) {
            EXPECT_EQ(At(check.x, check.y), check.colour) << "at " << check.x << "," << check.y;
        }
        // Show returns a reference to an object on the heap. It is deleted here so that the next
        // case starts without it.
        delete &read;
    }
}

TEST_F(ShapesTest, ReadersCorrectWhatTheObjectsCannotTakeAsItIs)
{
    // Half of 30 and 100 would give radii of 15 and 50, but the box is only 20 x 40 px. The reader
    // cuts them to 10 and 20, half the box each way.
    Records::ShapeRecord wideCorner = ShapeRedOnBlue(1);
    wideCorner.cornerWidth = 30;
    wideCorner.cornerHeight = 100;
    // The last argument chooses the rounded kind. The next record has the same corner sizes but is
    // a plain rectangle, so its radii must come out as 0.
    screen.Add(Records::Rectangle({10, 10, 30, 50}, wideCorner, true));
    screen.Add(Records::Rectangle({10, 10, 30, 50}, wideCorner, false));
    screen.Add(Records::Line({10, 50, 100, 50}, ShapeRedLine(100, 50, 10, 50, 1)));
    // Start and end are the same point, while the box is one pixel high, from 6 to 7. The reader
    // has to choose a direction here and takes the one mirrored in y.
    screen.Add(Records::Line({7, 6, 7, 7}, ShapeRedLine(7, 7, 7, 7, 1)));
    screen.Add(Records::Line({10, 5, 10, 20}, ShapeRedLine(10, 5, 10, 20, 1)));
    screen.Add(Records::Polygon({0, 0, 40, 40}, ShapeRedOnBlue(1), {{0, 0}, {40, 0}, {0, 40}}));
    Show();

    // The index is the order of the Add calls above: rectangles at 0 and 1, lines at 2 to 4, the
    // polygon at 5.
    const auto& rounded = Object<Rectangle>(0);
    EXPECT_EQ(rounded.GetCornerRadiusX(), 10 * kShapesPx) << "half the box, not half the corner width";
    EXPECT_EQ(rounded.GetCornerRadiusY(), 20 * kShapesPx);
    EXPECT_EQ(Object<Rectangle>(1).GetCornerRadiusX(), 0) << "type 3 has no corners";

    struct MirrorCase {
        const char* name;
        std::size_t index;
        bool x, y;
    };
    // Mirroring follows the direction from the first point to the second. From x 100 to x 10 runs
    // against the axis and is mirrored in x; from y 5 to y 20 runs with it and is not mirrored.
    for (const MirrorCase& c : {MirrorCase{"right to left", 2, true, false}, MirrorCase{"single point", 3, false, true},
                                MirrorCase{"downwards", 4, false, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Object<LineObject>(c.index).Common().IsXMirrored(), c.x);
        EXPECT_EQ(Object<LineObject>(c.index).Common().IsYMirrored(), c.y);
    }

    const auto& points = Object<PolygonObject>(5).GetPoints();
    // The record has three points. The reader closes the outline by repeating the first as a
    // fourth, and turns pixels into 16.16.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[3].x, points[0].x);
    EXPECT_EQ(points[3].y, points[0].y);
    EXPECT_EQ(points[1].x, 40 * kShapesPx);
}

TEST_F(ShapesTest, LineWithACapGetsItsMarginAroundTheBox)
{
    Records::LineRecord thin = ShapeRedLine(20, 50, 120, 50, 1);
    // A cap in either nibble is enough for a margin: this line sets the high one, the next line
    // the low one.
    thin.nibbles = 0x10;
    Records::LineRecord wide = ShapeRedLine(20, 50, 120, 50, 3);
    wide.nibbles = 0x01;
    screen.Add(Records::Line({20, 50, 120, 50}, thin));
    screen.Add(Records::Line({20, 50, 120, 50}, wide));
    Show();
    // The box has no height of its own, yet the margin goes on all four sides. Here it is 10 px,
    // so 20, 50, 120, 50 becomes 10, 40, 130, 60; for the 3 px line it is 15 px.
    EXPECT_EQ(Object<LineObject>(0).GetRelRect(), CGUIRect::FromPixels(10, 40, 130, 60));
    EXPECT_EQ(Object<LineObject>(1).GetRelRect(), CGUIRect::FromPixels(5, 35, 135, 65));
}

// A damaged record's width reaches the geometry's largest value; the margins and the overhang
// drawn around it stop at the limit instead of wrapping round into negative sizes.
TEST_F(ShapesTest, LineOfTheLargestWidthIsPlacedAndDrawnWithoutOverflow)
{
    Records::LineRecord plain = ShapeRedLine(20, 50, 120, 50, 0xFFFF);
    Records::LineRecord capped = ShapeRedLine(20, 50, 120, 50, 0xFFFF);
    // Caps in both nibbles, so the cap margin is worked out from the huge width as well. The plain
    // line covers the path without it.
    capped.nibbles = 0x11;
    screen.Add(Records::Line({20, 50, 120, 50}, plain));
    screen.Add(Records::Line({20, 50, 120, 50}, capped));
    Show();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const LineObject& line = Object<LineObject>(i);
        // The width is held at the largest pixel count that 16.16 can carry, and the overhang
        // stops at INT32_MAX.
        EXPECT_EQ(line.GetLineWidth(), Fixed16::FromPixels(Fixed16::kLargestPixels));
        EXPECT_EQ(line.GetDrawOverhang(), INT32_MAX);
        EXPECT_GT(line.GetOutlineMargin(), 0);
        // A margin that wrapped round to a negative value would push the left edge past the right
        // one.
        EXPECT_LE(line.GetRelRect().x1, line.GetRelRect().x2);
    }
}

TEST_F(ShapesTest, WidthTagSetsTheBorderAndAPolygonBoxGrowsOnlyFromItsBase)
{
    // The starting width of 2 comes from this tag, not from the record.
    TagValue* width = tags.Make(5, 2);
    Records::ShapeRecord byTag = ShapeRedOnBlue(5);
    // Bit 0x01 turns the record's line width into a tag id, so the 5 above means tag 5 and not
    // five pixels.
    byTag.flags = 0x01;
    screen.Add(Records::Rectangle({20, 20, 100, 80}, byTag));
    screen.Add(Records::Polygon({120, 20, 180, 80}, byTag, {{120, 20}, {180, 20}, {150, 80}}));
    Show();
    // At width 2 the border takes x 20 and 21. At width 6, below, it reaches x 25 and the fill
    // begins at 26.
    EXPECT_EQ(At(21, 50), kShapesRed);
    EXPECT_EQ(At(22, 50), kShapesBlue);

    Set(width, 6);
    Draw();
    EXPECT_EQ(At(25, 50), kShapesRed) << "the border follows the tag";
    EXPECT_EQ(At(26, 50), kShapesBlue);
    // The polygon's box 120, 20, 180, 80 grows by half the width, 3 px, on the left and top, and
    // by one pixel more on the right and bottom.
    EXPECT_EQ(Object<PolygonObject>(1).GetRelRect(), CGUIRect::FromPixels(117, 17, 184, 84));

    // Goes down and up again. If the box grew from its current size instead of its base, each
    // change would add to the last and the second result would be larger.
    Set(width, 2);
    Set(width, 6);
    EXPECT_EQ(Object<PolygonObject>(1).GetRelRect(), CGUIRect::FromPixels(117, 17, 184, 84))
        << "the same width gives the same box however often it changed";
    Set(width, 0);
    Draw();
    EXPECT_EQ(At(20, 50), kShapesBlue) << "no border at width 0, the fill stays";
    EXPECT_EQ(Object<Rectangle>(0).GetLineWidth(), 0);

    // Far more than the screen can hold, so the width is limited to the screen's 120 px of height.
    Set(width, 5000);
    EXPECT_EQ(Object<Rectangle>(0).GetLineWidth(), 120 * kShapesPx) << "at most the screen's height";
}

TEST_F(ShapesTest, BlinkingPartsAreLeftOutInTheOffPhaseOnTheFakeTick)
{
    screen.Add(Records::Rectangle({20, 20, 100, 80}, ShapeBlinking(0x02)));   // border
    screen.Add(Records::Rectangle({110, 20, 190, 80}, ShapeBlinking(0x10)));  // fill
    screen.Add(Records::Ellipse({20, 85, 100, 118}, ShapeBlinking(0x12)));    // both
    Show();
    // One entry for each shape: the ellipse counts once although both its border and its fill
    // blink.
    ASSERT_EQ(services.scheduler.GetCount(), 3u);
    const std::vector<PixelCheck> on = {{21, 50, kShapesRed},   {50, 50, kShapesBlue}, {111, 50, kShapesRed},
                                        {150, 50, kShapesBlue}, {60, 101, kShapesBlue}};
    // With its border off, the first rectangle shows background at x 21 and 23. The fill does not
    // spread into the border's 4 pixels but still starts at 24.
    const std::vector<PixelCheck> off = {{21, 50, kShapesBlack},  {23, 50, kShapesBlack}, {24, 50, kShapesBlue},
                                         {111, 50, kShapesRed},   {150, 50, kShapesBlack}, {60, 101, kShapesBlack},
                                         {20, 101, kShapesBlack}};
    // The numbers are steps, not points in time: the display is on at 0 ms, off after 500 ms and
    // on again after 1000 ms.
    for (const auto& [elapsed, expected] : {std::pair{0u, on}, {500u, off}, {500u, on}}) {
        Tick(elapsed);
        for (const PixelCheck& check : expected) {
            EXPECT_EQ(At(check.x, check.y), check.colour) << "at " << check.x << "," << check.y << " after " << elapsed;
        }
    }
}

TEST_F(ShapesTest, BlinkingShapesRedrawTheirWholeDrawnExtent)
{
    // Anti-aliased edges and outlines reach past the shapes' rectangles: each phase drawn on its
    // own leaves the display exactly as a whole redraw does, with no marks of the other phase.
    screen.Add(Records::Ellipse({60, 30, 140, 90}, ShapeBlinking(0x12)));
    Records::LineRecord line = ShapeRedLine(20, 105, 180, 105, 5);
    // Blinks without a tag, since the record's value still says that there is none.
    line.flags = 0x02;
    screen.Add(Records::Line({20, 105, 180, 105}, line));
    Show();
    // Reads the full 200 x 120 pixels, including those outside the shapes, where marks of the
    // other phase would be left.
    const auto snapshot = [this] {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 120; ++y) {
            for (int32_t x = 0; x < 200; ++x) {
                pixels.push_back(At(x, y));
            }
        }
        return pixels;
    };
    // Show starts in the on phase, so three steps of 500 ms give off, on, off.
    for (const char* phase : {"off", "on", "off"}) {
        // The display is read once after the blink's own drawing and again after a whole redraw.
        // Drawing first would wipe out the marks the test is looking for.
        Tick(500);
        const std::vector<uint32_t> changed = snapshot();
        Draw();
        const std::vector<uint32_t> whole = snapshot();
        std::size_t marks = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // Counting the differences keeps a failure to one number instead of printing two lists
            // of 24000 pixels.
            marks += changed[i] != whole[i] ? 1 : 0;
        }
        EXPECT_EQ(marks, 0u) << phase << " phase";
    }
    // The centre of the ellipse would be blue if nothing had blinked, in which case the
    // comparisons above would prove nothing.
    EXPECT_EQ(At(100, 60), kShapesBlack) << "the lamp is off after three phases";
}

TEST_F(ShapesTest, EndOfALineBlinkKeepsALineHiddenByItsVisibility)
{
    TagValue* blink = tags.Make(7, 1);
    TagValue* visible = tags.Make(8, 1);
    // Two lines share the blink tag 7, and the one at y 60 also depends on the visibility tag 8.
    // They differ in nothing else that decides whether they are shown.
    for (const int16_t y : {int16_t{30}, int16_t{60}}) {
        Records::LineRecord line = ShapeRedLine(20, y, 180, y, 3);
        line.flags = 0x0E; // blinks by its tag while it is true
        line.value = 7;
        ProjectWriter::ObjectRecord record = Records::Line({20, y, 180, y}, line);
        if (y == 60) {
            // The tag and the count belong together: the count says how many entries of itemTags
            // are in use.
            record.Header().itemTags[0] = 8;
            record.Header().itemTagCount = 1;
        }
        screen.Add(std::move(record));
    }
    Show();
    auto& free = Object<LineObject>(0);
    auto& conditional = Object<LineObject>(1);
    ASSERT_TRUE(free.IsBlinkingNow());
    // The blink has to end during the off phase. In the on phase the first line would be visible
    // anyway, and its return would show nothing.
    Tick(500);
    EXPECT_EQ(At(100, 30), kShapesBlack) << "off phase";

    // Hides the second line through its condition while it is still blinking, so two reasons for
    // being hidden overlap before the blink ends.
    Set(visible, 0);
    ASSERT_TRUE(conditional.Invisible);
    // Ending the blink takes away one reason only. The free line comes back, while the other stays
    // hidden until its condition holds again.
    Set(blink, 0);
    EXPECT_FALSE(free.IsBlinkingNow());
    EXPECT_FALSE(conditional.IsBlinkingNow());
    EXPECT_FALSE(free.Invisible);
    EXPECT_TRUE(conditional.Invisible) << "its visibility condition still hides it";
    Draw();
    EXPECT_EQ(At(100, 30), kShapesRed) << "shown again although the phase is off";
    EXPECT_EQ(At(100, 60), kShapesBlack);
}

TEST_F(ShapesTest, WideEllipseOutlinesAreDrawnAsRingsOfTenPixels)
{
    struct RingCase {
        uint32_t width;
        bool filled;
        std::size_t rings;
    };
    // Two rings are enough for 18 px but not for 20, so neighbouring rings of ten pixels overlap.
    // A filled ellipse uses no rings, whatever its width.
    const RingCase cases[] = {{1, false, 1}, {10, false, 1}, {11, false, 2}, {18, false, 2}, {20, false, 3}, {20, true, 0}};
    for (const RingCase& c : cases) {
        // The ellipses lie on top of each other, which does no harm because the test reads ring
        // counts and no pixels.
        screen.Add(Records::Ellipse({20, 10, 120, 110}, ShapeRedOnBlue(c.width, c.filled)));
    }
    Show();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Object<ArcObject>(i).RingCount(), cases[i].rings) << "width " << cases[i].width;
    }
}

TEST_F(ShapesTest, TwentyPixelOutlineCoversItsWholeWidthAndNoMore)
{
    screen.Add(Records::Ellipse({20, 10, 120, 110}, ShapeRedOnBlue(20, false)));
    Show();
    // The ellipse has its centre at (70, 60) and a radius of 50. Its 20 px outline spans x 20 to
    // 39 on the left and y 10 to 29 at the top, so 38 is red and 43 is background again. The
    // points keep a little away from the inner edge itself, and (22, 12) lies in the box but
    // outside the curve.
    for (const PixelCheck& check : std::vector<PixelCheck>{{21, 60, kShapesRed},
                                                           {30, 60, kShapesRed},
                                                           {38, 60, kShapesRed},
                                                           {43, 60, kShapesBlack},
                                                           {70, 60, kShapesBlack},
                                                           {70, 12, kShapesRed},
                                                           {70, 27, kShapesRed},
                                                           {22, 12, kShapesBlack}}) {
        EXPECT_EQ(At(check.x, check.y), check.colour) << "at " << check.x << "," << check.y;
    }
}

TEST_F(ShapesTest, PolygonMovedByItsPositionTagKeepsItsSizeAndMovesItsPoints)
{
    TagValue* x = tags.Make(9, 120);
    ProjectWriter::ObjectRecord record =
        Records::Polygon({120, 20, 180, 80}, ShapeRedOnBlue(4), {{120, 20}, {180, 20}, {150, 80}});
    // The tag starts at 120, the polygon's own left edge, and from then on sets where the box
    // begins.
    record.Header().positionXTag = 9;
    screen.Add(std::move(record));
    Show();
    auto& polygon = Object<PolygonObject>(0);
    const CGUIRect before = polygon.GetRelRect();
    // Returns to a place it has been before, so that any growth or drift from a single move would
    // add up and be seen.
    for (const int32_t to : {60, 100, 60}) {
        Set(x, to);
    }
    const CGUIRect after = polygon.GetRelRect();
    EXPECT_EQ(after.GetWidth(), before.GetWidth()) << "moving does not grow the box";
    EXPECT_EQ(after.GetHeight(), before.GetHeight());
    EXPECT_EQ(after.x1, 60 * kShapesPx);
    // Half of the 4 px border lies outside the points, so the first point is 2 px inside the box,
    // at x 62.
    EXPECT_EQ(polygon.GetPoints()[0].x, after.x1 + 2 * kShapesPx) << "the first point keeps its place in the box";
    Draw();
    // The first point went from 120 to 62, so the triangle's tip is now at x 92 and (92, 30) lies
    // inside it. The point (150, 30) was inside at the old place and has to be cleared.
    EXPECT_EQ(At(92, 30), kShapesBlue) << "filled at its new place";
    EXPECT_EQ(At(150, 30), kShapesBlack) << "nothing left at the old one";
}
