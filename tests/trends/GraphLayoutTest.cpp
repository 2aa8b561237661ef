// The plot inside a trend graph's content from what its axes ask for: each side gets the larger
// of its own request and the minimum extent, the label widths go beside the plot, and an axis
// the graph does not have asks for nothing.

#include "trends/GraphLayout.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t Px(int32_t pixels) { return pixels * 0x10000; }

TEST(GraphLayoutTest, ThePlotLeavesEachAxisTheRoomItAsksFor)
{
    const GraphLayout::Rect content{Px(100), Px(50), Px(500), Px(350)};
    struct Case {
        const char* what;
        bool left, right;
        int32_t band, timeHalf, leftHalf, rightHalf, leftWidth, rightWidth;
        GraphLayout::Rect plot;
    };
    const Case cases[] = {
        {"both axes", true, true, Px(20), 0, Px(7), Px(7), Px(30), Px(40), {Px(130), Px(57), Px(460), Px(330)}},
        {"the taller half label wins", true, true, Px(20), 0, Px(5), Px(9), Px(30), Px(40),
         {Px(130), Px(59), Px(460), Px(330)}},
        {"no value axes: the minimum extent", false, false, Px(20), 0, Px(7), Px(7), Px(30), Px(40),
         {Px(104), Px(50), Px(496), Px(330)}},
        {"small requests grow to 4 px", true, false, Px(2), Px(1), Px(1), 0, Px(2), 0,
         {Px(104), Px(54), Px(496), Px(346)}},
        {"a wide time label pushes the ends in", true, true, Px(20), Px(35), Px(7), Px(7), Px(30), Px(40),
         {Px(135), Px(57), Px(460), Px(330)}},
        {"a half label taller than the band lifts the bottom", true, false, Px(3), 0, Px(8), 0, Px(10), 0,
         {Px(110), Px(58), Px(496), Px(342)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphLayout::Requests requests;
        requests.leftAxis = c.left;
        requests.rightAxis = c.right;
        requests.timeBand = c.band;
        requests.timeHalfLabel = c.timeHalf;
        requests.leftHalfLabel = c.leftHalf;
        requests.rightHalfLabel = c.rightHalf;
        const GraphLayout::Rect vertical = GraphLayout::Vertical(content, requests);
        const GraphLayout::Rect plot = GraphLayout::Horizontal(vertical, content, requests, c.leftWidth, c.rightWidth);
        EXPECT_EQ(plot.left, c.plot.left);
        EXPECT_EQ(plot.top, c.plot.top);
        EXPECT_EQ(plot.right, c.plot.right);
        EXPECT_EQ(plot.bottom, c.plot.bottom);
    }
}

} // namespace
