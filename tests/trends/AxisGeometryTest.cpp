// Where a trend graph's axes put their line, ticks and labels beside the plot, from the flag words
// of the graph record; the percent scale, the time axis's tick step, the window of a data array,
// and a ruler that must never stand outside the window.

#include "TrendsTestSupport.h"

#include "trends/AxisBand.h"
#include "trends/AxisConfig.h"
#include "trends/AxisScale.h"
#include "trends/GraphAxes.h"
#include "trends/GraphColumn.h"
#include "trends/GraphRuler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace AxisGeometryTest {

// Coordinates are 16.16 fixed point, so Px(1) is 65536 and half pixels stay exact: Px(13) / 2 is
// 425984, which is 6.5 px. The tables below rely on that for half a label's height.
constexpr int32_t Px(int32_t pixels) { return pixels * 0x10000; }

TEST(AxisConfigTest, TheFlagWordSaysWhatTheAxisShows)
{
    // 0x23 is 0x01 for the line, 0x02 for the ticks and 0x20 for the labels. The step bytes can be
    // null here because bit 0x04, which asks for a fixed step, is not set.
    const AxisConfig plain = AxisConfig::FromFlags(AxisSide::Left, 0x0023, nullptr);
    EXPECT_TRUE(plain.lineShown && plain.ticksShown && plain.labelsShown);
    EXPECT_FALSE(plain.lineOutside || plain.labelsInside || plain.autoScale);
    EXPECT_TRUE(plain.percent) << "a value axis without the absolute bit shows a share";
    EXPECT_FALSE(AxisConfig::FromFlags(AxisSide::Right, 0x0100, nullptr).percent);
    EXPECT_FALSE(AxisConfig::FromFlags(AxisSide::Horizontal, 0x0000, nullptr).percent) << "never the horizontal axis";
    // 0xD0 adds up 0x10 (line outside), 0x40 (labels inside) and 0x80 (automatic scale). The
    // placement bits are taken over even though none of the bits that show a line, ticks or labels
    // is set.
    const AxisConfig placed = AxisConfig::FromFlags(AxisSide::Right, 0x00D0, nullptr);
    EXPECT_TRUE(placed.lineOutside && placed.labelsInside && placed.autoScale);

    const std::int32_t whole = 25;
    const float fraction = 0.5F;
    std::uint8_t bytes[4];
    // The flags decide how the same four bytes are read: 0x04 alone takes them as a 32-bit
    // integer, 0x04 together with 0x08 as a float. Without 0x04 they are ignored and the step is
    // 0.
    std::memcpy(bytes, &whole, 4);
    EXPECT_DOUBLE_EQ(AxisConfig::FromFlags(AxisSide::Left, 0x0004, bytes).fixedStep, 25.0);
    EXPECT_DOUBLE_EQ(AxisConfig::FromFlags(AxisSide::Left, 0x0000, bytes).fixedStep, 0.0) << "not asked for";
    EXPECT_DOUBLE_EQ(AxisConfig::FromFlags(AxisSide::Horizontal, 0x0004, bytes, true).fixedStep, 25000.0)
        << "a time axis's step is given in seconds";
    // Read as an integer, the bits of 0.5F would give 1056964608, so a step of 0.5 can only come
    // from honouring bit 0x08.
    std::memcpy(bytes, &fraction, 4);
    EXPECT_DOUBLE_EQ(AxisConfig::FromFlags(AxisSide::Left, 0x000C, bytes).fixedStep, 0.5);
}

TEST(AxisBandTest, LineAndTicksStandBesideThePlotOnTheAxisSide)
{
    const GraphLayout::Rect plot{Px(100), Px(50), Px(500), Px(350)};
    struct Case {
        const char* what;
        AxisSide side;
        uint16_t flags;
        GraphLayout::Rect lineRect;
        std::array<int32_t, 4> line;
        int32_t width, height;
    };
    // The plot spans 100 to 500 px across and 50 to 350 px down. On the left the line stands 3 px
    // off the plot at 97 and the ticks reach 4 px further out to 93; a line outside goes one pixel
    // beyond them, to 92. Without a line the ticks move one pixel nearer the plot, 94 to 98. Below
    // the plot the ticks are 5 px deep, 352 to 357, and the outside line lies at 358.
    const Case cases[] = {
        {"left, line and ticks", AxisSide::Left, 0x23, {Px(93), Px(50), Px(97), Px(350)},
         {Px(97), Px(50), Px(97), Px(350)}, Px(15 + 30), Px(13) / 2},
        {"left, the line outside", AxisSide::Left, 0x33, {Px(93), Px(50), Px(97), Px(350)},
         {Px(92), Px(50), Px(92), Px(350)}, Px(15 + 30), Px(13) / 2},
        {"left, ticks only", AxisSide::Left, 0x22, {Px(94), Px(50), Px(98), Px(350)},
         {Px(98), Px(50), Px(98), Px(350)}, Px(12 + 30), Px(13) / 2},
        {"left, the line only, labels inside", AxisSide::Left, 0x61, {Px(98), Px(50), Px(98), Px(350)},
         {Px(98), Px(50), Px(98), Px(350)}, Px(5), Px(13) / 2},
        {"right, line and ticks", AxisSide::Right, 0x23, {Px(502), Px(50), Px(506), Px(350)},
         {Px(502), Px(50), Px(502), Px(350)}, Px(15 + 30), Px(13) / 2},
        {"right, the line outside", AxisSide::Right, 0x33, {Px(502), Px(50), Px(506), Px(350)},
         {Px(507), Px(50), Px(507), Px(350)}, Px(15 + 30), Px(13) / 2},
        {"below, line and ticks", AxisSide::Horizontal, 0x23, {Px(100), Px(352), Px(500), Px(357)},
         {Px(97), Px(352), Px(502), Px(352)}, Px(15), Px(15 + 13)},
        {"below, the line outside, no labels", AxisSide::Horizontal, 0x13, {Px(100), Px(352), Px(500), Px(357)},
         {Px(97), Px(358), Px(502), Px(358)}, Px(15), Px(15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AxisConfig config = AxisConfig::FromFlags(c.side, c.flags, nullptr);
        AxisBand band = AxisBand::Defaults(config);
        // Just the label width is replaced; the 13 px label height in the expected sizes comes
        // from Defaults. A value axis with labels outside asks for 15 + 30 = 45 px of width, while
        // labels inside add nothing to it.
        band.labelWidth = Px(30);
        const GraphLayout::Rect rect = band.LineRect(config, plot);
        EXPECT_EQ(rect.left, c.lineRect.left);
        EXPECT_EQ(rect.top, c.lineRect.top);
        EXPECT_EQ(rect.right, c.lineRect.right);
        EXPECT_EQ(rect.bottom, c.lineRect.bottom);
        // The 3 and 2 px lengthen a horizontal line at its left and right ends, 100 - 3 = 97 and
        // 500 + 2 = 502. Vertical lines keep the plot's height, 50 to 350.
        EXPECT_EQ(AxisBand::AxisLine(config, rect, Px(3), Px(2)), c.line);
        EXPECT_EQ(band.WidthRequest(config), c.side == AxisSide::Horizontal ? Px(15) : c.width);
        EXPECT_EQ(band.HeightRequest(config), c.height);
    }
}

TEST(AxisBandTest, TicksRunFromTheFirstOffsetOneSpacingApartAndLabelsKeepTheirSide)
{
    const GraphLayout::Rect rect{Px(93), Px(50), Px(97), Px(350)};
    std::vector<int32_t> segments;
    const AxisConfig left = AxisConfig::FromFlags(AxisSide::Left, 0x33, nullptr);
    // Each tick is four numbers, x1, y1, x2, y2. The first lies 10 px above the bottom, at 350 -
    // 10 = 340, and the others follow every 30 px up to 70; the next, at 40, would be above the
    // top edge at 50, which leaves ten.
    TickSegments(left, rect, Px(30), Px(10), 0, segments);
    ASSERT_EQ(segments.size(), 4U * 10);
    EXPECT_EQ((std::vector<int32_t>(segments.begin(), segments.begin() + 4)),
              (std::vector<int32_t>{Px(92), Px(340), Px(97), Px(340)}))
        << "upwards from the bottom, a pixel further out with the line outside";
    EXPECT_EQ(segments[segments.size() - 1], Px(70));

    const AxisConfig below = AxisConfig::FromFlags(AxisSide::Horizontal, 0x03, nullptr);
    // The extra 5 px shift the start: 100 + 5 + 20 = 125, then every 100 px up to 425, as 525 is
    // past the right edge. The vector still held the left axis's ticks, so the exact match also
    // shows that it is refilled, not appended to.
    TickSegments(below, {Px(100), Px(352), Px(500), Px(357)}, Px(100), Px(20), Px(5), segments);
    EXPECT_EQ(segments, (std::vector<int32_t>{Px(125), Px(352), Px(125), Px(357), Px(225), Px(352), Px(225), Px(357),
                                              Px(325), Px(352), Px(325), Px(357), Px(425), Px(352), Px(425), Px(357)}));
    // The vector holds four ticks on entry; a spacing below one pixel must empty it rather than
    // leave the old ticks to be drawn.
    TickSegments(below, rect, Px(1) - 1, 0, 0, segments);
    EXPECT_TRUE(segments.empty()) << "closer than a pixel";

    const GraphLayout::Rect outer{Px(0), Px(0), Px(600), Px(400)};
    const GraphLayout::Rect plot{Px(100), Px(50), Px(500), Px(350)};
    AxisBand band;
    band.labelWidth = Px(40);
    band.labelHeight = Px(14);
    const struct {
        uint16_t flags;
        AxisSide side;
        int32_t left;
    } places[] = {{0x20, AxisSide::Left, Px(0)},
                  {0x60, AxisSide::Left, Px(100)},
                  {0x20, AxisSide::Right, Px(560)},
                  {0x60, AxisSide::Right, Px(460)}};
    // Labels outside hug the outer rectangle, 0 on the left and 600 - 40 = 560 on the right; with
    // 0x40 they hug the plot from within, 100 and 500 - 40 = 460. The bottom is 350 + 14 / 2 =
    // 357, so the lowest label can be centred on the plot's edge.
    for (const auto& p : places) {
        const GraphLayout::Rect labels = band.ValueLabelBand(AxisConfig::FromFlags(p.side, p.flags, nullptr), outer, plot);
        EXPECT_EQ(labels.left, p.left) << p.flags;
        EXPECT_EQ(labels.right, p.left + Px(40));
        EXPECT_EQ(labels.top, Px(50));
        EXPECT_EQ(labels.bottom, Px(357)) << "half a label below the plot";
    }
}

TEST(GraphAxesTest, EachAxisTakesItsLabelFontAndColoursFromItsOwnTextStyleBlock)
{
    std::array<std::uint8_t, 256> h{};
    h[8] = 0x03;
    const std::uint8_t left[] = {0x10, 0x20, 0x30, 0xFF, 0xF0, 0xF0, 0xF0, 0xFF};
    // The left axis's style block starts at 136 and the right one's at 168. Colour bytes are
    // stored red, green, blue, alpha but expected as 0xAARRGGBB, so 10 20 30 FF becomes
    // 0xFF102030.
    std::memcpy(&h[136 + 8], left, sizeof left); // text colour, then background
    h[168 + 6] = 14;                             // the right axis's font size
    GraphAxes axes;
    // The 7 and 0xFF303030 are the graph's own label font and colour, the fallbacks for whatever a
    // style block leaves at zero.
    axes.Configure(h, GraphAxes::Horizontal::Time, false, 7, 0xFF303030);
    EXPECT_EQ(axes.Left().textColour, 0xFF102030U);
    EXPECT_EQ(axes.Left().backgroundColour, 0xFFF0F0F0U);
    EXPECT_EQ(axes.Left().fontId, 7U) << "no font size: the graph's label font";
    EXPECT_NE(axes.Right().fontId, 7U) << "a font of its own";
    EXPECT_EQ(axes.Below().textColour, 0xFF303030U) << "an empty block: the graph's colour";
    EXPECT_EQ(axes.Below().backgroundColour, 0U) << "and no background";
    EXPECT_TRUE(axes.Left().present && axes.Right().present && axes.Below().present);
}

TEST(AxisScaleTest, PercentModeMapsShareOfTheCallersBoundsAndTicksInPixels)
{
    AxisScale scale(0.0, 400.0);
    scale.SetPercent(true);
    // 100 % over 200 px makes 2 px per percent, and the 20 px tick distance then gives a step of
    // 10 %. The value 50 between bounds 0 and 200 is 25 %, or 50 px, counted back from the origin
    // at 300 because SetOrigin got false.
    scale.SetRange(0.0, 400.0, 200.0, 20.0);
    scale.SetOrigin(Px(300), false);
    EXPECT_DOUBLE_EQ(scale.ShownMax(), 100.0);
    EXPECT_DOUBLE_EQ(scale.PixelsPerUnit(), 2.0) << "pixels per percent";
    EXPECT_EQ(scale.PixelOfChecked(50.0, 0.0, 200.0, false), Px(300 - 50)) << "50 of 0-200 is 25 %";
    EXPECT_EQ(scale.PixelOfChecked(50.0, 7.0, 7.0, false), 0) << "equal bounds";
    EXPECT_DOUBLE_EQ(scale.OffsetOfChecked(100.0, 0.0, 100.0), 200.0);
    EXPECT_EQ(scale.TickSpacing(), Px(20)) << "a step of 10 % at 2 px each";

    AxisScale plain(-5.0, 15.0);
    // Here 20 units share 200 px, 10 px each, so 0 lies 5 units or 50 px past the origin at 10.
    plain.SetRange(-5.0, 15.0, 200.0, 20.0);
    plain.SetOrigin(Px(10), true);
    EXPECT_EQ(plain.PixelOfChecked(0.0, 100.0, 200.0, false), Px(60)) << "absolute: the bounds are not used";
    EXPECT_DOUBLE_EQ(plain.Step(), 2.0);
    EXPECT_EQ(plain.FirstTick(), Px(10)) << "-5 is no multiple of 2: the first tick is at -4, 10 px on";
}

TEST(AxisScaleTest, AValueAxisZoomsAroundAPointWithinItsLimits)
{
    AxisScale scale(0.0, 100.0);
    // The span shrinks from 100 to 50 while the point a fifth of the way along, 20, stays put: the
    // new minimum is 20 - 0.2 * 50 = 10. A refused zoom below must leave the range as it was.
    EXPECT_TRUE(scale.Zoom(0.5, 0.2));
    EXPECT_DOUBLE_EQ(scale.Min(), 10.0) << "20 stays where it was";
    EXPECT_DOUBLE_EQ(scale.Max(), 60.0);
    AxisScale tiny(1.0, 1.00015);
    EXPECT_FALSE(tiny.Zoom(0.5, 0.5)) << "0.000075 is below 0.0001";
    EXPECT_DOUBLE_EQ(tiny.Max(), 1.00015);
    AxisScale wide(0.0, 600000.0);
    EXPECT_FALSE(wide.Zoom(2.0, 0.5)) << "1200000 is beyond 1000000";
    EXPECT_TRUE(wide.Zoom(1.5, 0.0));
    EXPECT_DOUBLE_EQ(wide.Max(), 900000.0);
}

TEST(TimeWindowTest, TheTimeAxisTicksFallOnSamplesAndDoubleUntilEightPixelsApart)
{
    const TimeWindow window{100500, 160500};
    // The 60 s window starts half way between two samples, so the first tick is 500 ms in. On 200
    // px one second is 3.3 px and two are 6.7, both under eight, so the step doubles to 4 s at
    // 13.3 px.
    const TimeWindow::Ticks everySecond = window.TickStep(600.0, 1000.0, 0.0, 159000.0);
    EXPECT_DOUBLE_EQ(everySecond.step, 1000.0) << "60 ticks of 10 px";
    EXPECT_DOUBLE_EQ(everySecond.firstOffset, 500.0) << "on the sample times";
    EXPECT_DOUBLE_EQ(window.TickStep(200.0, 1000.0, 0.0, 159000.0).step, 4000.0) << "room for 25 ticks";
    // The first multiple of 10 s in the window is 110000, hence 9500. Counting back from the
    // newest sample at 159000 would put the tick at 109000 instead.
    const TimeWindow::Ticks fixed = window.TickStep(600.0, 1000.0, 10000.0, 159000.0);
    EXPECT_DOUBLE_EQ(fixed.step, 10000.0);
    EXPECT_DOUBLE_EQ(fixed.firstOffset, 9500.0) << "a long step counts from whole multiples";

    TimeWindow positions{-3.0, 7.0};
    // The window moves as a whole, 3 up at both ends, so its length of 10 is kept. The second call
    // finds the start already past the limit and reports no change.
    EXPECT_TRUE(positions.ClampToOldest(0.0));
    EXPECT_DOUBLE_EQ(positions.start, 0.0);
    EXPECT_DOUBLE_EQ(positions.end, 10.0);
    EXPECT_FALSE(positions.ClampToOldest(-1.0));
}

TEST(GraphRulerTest, ARulerLeftBehindOverAGapInTheRecordingComesBackToTheWindowEdge)
{
    // Recording stopped between 50 s and 98 s; the window shows the gap.
    TrendsTest::TimesColumn times({100000, 99000, 98000, 50000, 49000});
    TimeWindow window{80000, 90000};
    // The ruler is not told of later changes to the window; it reads this very object, so the
    // variable must outlive it and assigning to it is enough to move the window.
    GraphRuler ruler({}, 1000, window, &times, nullptr, GraphTimeFormat());
    ruler.MoveBy(2.0); // 20 s on, beyond the window's end
    window = {60000, 70000};
    ruler.KeepInWindow();
    EXPECT_GE(ruler.Position(), window.start);
    EXPECT_LE(ruler.Position(), window.end) << "nor does it snap onto the nearest sample, 20 s before the window";

    // The nearest sample, 98000, lies 1500 ms past the end of a window just 1000 ms wide, so
    // snapping to a sample would again leave the window.
    window = {95500, 96500};
    ruler.MoveBy(-1.0);
    window = {95500, 96500};
    ruler.KeepInWindow();
    EXPECT_GE(ruler.Position(), window.start) << "a window narrower than the gap to the next sample";
    EXPECT_LE(ruler.Position(), window.end);
}

} // namespace AxisGeometryTest
