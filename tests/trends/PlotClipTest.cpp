// Lines and areas cut to the plot in floating point: what is left inside lies on the true line,
// however far outside an end lies.

#include "trends/PlotClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A plot of 100 x 100 units, no margin, its edges at 0 and 100.
const PlotBox kBox = PlotBox::Around(0, 0, 100, 100, 0);

TEST(PlotClipTest, ASegmentKeepsItsSlopeInsideThePlot)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        bool visible;
        double ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {"inside stays as it is", 10, 20, 30, 40, true, 10, 20, 30, 40},
        {"from the centre to a point a million widths out, steeply", 50, 50, 50 + 1.0e8, 50 - 2.0e8, true, 50, 50, 75,
         0},
        {"across the plot from far left to far right", -1.0e8, 50, 1.0e8, 50, true, 0, 50, 100, 50},
        {"both ends far out, through a corner's neighbourhood", -1.0e8, -1.0e8 + 10, 1.0e8, 1.0e8 + 10, true, 0, 10,
         90, 100},
        {"beside the plot", -10, -10, -5, 200, false, 0, 0, 0, 0},
        {"a point far out above, the line passing beside", 150, 50, 150 + 1.0e6, -1.0e8, false, 0, 0, 0, 0},
        {"no number", 50, 50, std::nan(""), 0, false, 0, 0, 0, 0},
        {"infinite", 50, 50, inf, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(PlotClip::Segment(kBox, x1, y1, x2, y2), c.visible);
        if (c.visible) {
            EXPECT_NEAR(x1, c.ex1, 1e-6);
            EXPECT_NEAR(y1, c.ey1, 1e-6);
            EXPECT_NEAR(x2, c.ex2, 1e-6);
            EXPECT_NEAR(y2, c.ey2, 1e-6);
        }
    }
}

// The pixels of a cut segment count from the plot's left and bottom edge as the graph's own
// points do: truncated offsets.
TEST(PlotClipTest, PixelsAreTruncatedOffsetsFromThePlotsEdges)
{
    const PlotBox box = PlotBox::Around(100, 50, 500, 450, 4);
    std::vector<std::int32_t> out;
    PlotClip::AppendSegment(out, box, 100.9, 449.1, 1.0e12, 449.1);
    EXPECT_EQ(out, (std::vector<std::int32_t>{100, 450, 504, 450}));
}

// An area whose outline reaches far outside is cut to the plot along the true edges: a triangle
// from the bottom corners to a point a million heights above the middle fills the plot up to its
// top, its sides all but upright, not a roof that slants to the middle.
TEST(PlotClipTest, AnAreaIsCutAlongItsTrueEdges)
{
    std::vector<double> outline{0, 100, 50, -1.0e8, 100, 100};
    std::vector<double> scratch;
    std::vector<std::int32_t> out;
    PlotClip::Polygon(kBox, outline, scratch, out);
    ASSERT_EQ(out.size() % 2, 0u);
    ASSERT_GE(out.size(), 8u);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        EXPECT_GE(out[i], 0);
        EXPECT_LE(out[i], 100);
        EXPECT_GE(out[i + 1], 0);
        EXPECT_LE(out[i + 1], 100);
        if (out[i + 1] == 0) {
            EXPECT_TRUE(out[i] <= 1 || out[i] >= 99) << out[i] << ": the top is cut where the steep sides cross it";
        }
    }
    std::vector<double> outside{200, 200, 300, 200, 300, 300};
    PlotClip::Polygon(kBox, outside, scratch, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
