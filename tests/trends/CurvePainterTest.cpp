// The curve painters' geometry: threshold colouring broken on the rows, bar widths of one and
// several curves, and the style a curve record gives.

#include "trends/CurvePainter.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kPx = 0x10000;

TEST(CurvePainterTest, ALineCrossingBothThresholdsIsBrokenOnTheRowsIntoThreeColours)
{
    // Rows grow downwards: row 1 (the low threshold) at 80 px, row 2 (the high one) at 20 px.
    const std::int32_t row1 = 80 * kPx;
    const std::int32_t row2 = 20 * kPx;
    CurvePainter::BandSegments bands;
    CurvePainter::AddSegment(bands, 0, 100 * kPx, 100 * kPx, 0, row1, row2);
    ASSERT_EQ(bands[0].size(), 4u);
    ASSERT_EQ(bands[1].size(), 4u);
    ASSERT_EQ(bands[2].size(), 4u);
    EXPECT_EQ(bands[0][3], row1);
    EXPECT_EQ(bands[0][2], 20 * kPx) << "the break lies on the low row";
    EXPECT_EQ(bands[1][1], row1);
    EXPECT_EQ(bands[1][3], row2);
    EXPECT_EQ(bands[2][0], 80 * kPx) << "and on the high row";
    EXPECT_EQ(bands[2][3], 0);

    CurvePainter::BandSegments down;
    CurvePainter::AddSegment(down, 0, 0, 10 * kPx, 50 * kPx, row1, row2);
    EXPECT_TRUE(down[0].empty());
    EXPECT_EQ(down[2].size(), 4u);
    EXPECT_EQ(down[1].size(), 4u) << "falling from above the high row into the middle band";
    CurvePainter::BandSegments inside;
    CurvePainter::AddSegment(inside, 0, 50 * kPx, 10 * kPx, 60 * kPx, row1, row2);
    EXPECT_EQ(inside[1].size(), 4u) << "one band: one segment";
}

TEST(CurvePainterTest, BarsShareTheSlotAndWideBarsOfSeveralCurvesKeepAGap)
{
    const struct {
        std::int32_t slot, curves, width, drawn, offset;
    } cases[] = {
        {20, 1, 10, 10, 5},  // one curve: the slot minus the spacing, centred
        {33, 2, 11, 10, 5},  // two curves of 11 px: one pixel narrower than their step
        {30, 2, 10, 10, 5},  // 10 px: neighbours touch
        {0, 3, 1, 1, -1},    // a slot narrower than a pixel still draws
    };
    for (const auto& c : cases) {
        const CurvePainter::BarGeometry bars = CurvePainter::Bars(c.slot, c.curves);
        EXPECT_EQ(bars.width, c.width) << c.slot << "/" << c.curves;
        EXPECT_EQ(bars.drawn, c.drawn) << c.slot << "/" << c.curves;
        EXPECT_EQ(bars.offset, c.offset) << c.slot << "/" << c.curves;
    }
}

TEST(CurvePainterTest, TheRecordGivesColoursLimitedInAlphaAndTheSampleLimit)
{
    std::vector<std::uint8_t> record(40, 0);
    record[8] = CurveStyle::kThresholds | CurveStyle::kLimitUsed;
    record[10] = 3;
    record[13] = 0x80;
    record[16] = 0x11;
    record[19] = 0xFF;
    record[32] = 10;
    const CurveStyle style = CurveStyle::FromRecord(record);
    EXPECT_EQ(style.colours[0], 0x80000011u);
    EXPECT_EQ(style.width, 3 * kPx);
    EXPECT_TRUE(style.thresholds);
    EXPECT_FALSE(style.lineVisible);
    EXPECT_EQ(style.sampleLimit, 10u);
    record[8] |= CurveStyle::kLimitFromTag;
    EXPECT_EQ(CurveStyle::FromRecord(record).limitTagId, 10u);
    EXPECT_EQ(CurveStyle::FromRecord(record).sampleLimit, CurveStyle::kNoLimit);
    EXPECT_EQ(CurvePainter::ChartOf(3), CurvePainter::Chart::Bars);
    EXPECT_EQ(CurvePainter::ChartOf(9), CurvePainter::Chart::Line);
}

} // namespace
