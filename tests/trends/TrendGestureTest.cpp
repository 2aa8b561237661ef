// Two-finger gestures on the trend graph as the runtime routes them: the kit offers a gesture
// event to the focused object, and the runner hands an unclaimed one to the gesture routing,
// which arms the graph under the gesture. A pinch zooms the time window around its centre, a
// flick scrolls it on by itself, and the gesture's end lets the focus go.

#include "TrendsTestSupport.h"

#include "gui/GestureRouting.h"
#include "objects/core/TagBinderAbs.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIEvent.h"
#include "platform/kit/CGUIEventHandler.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "tests/rendering/RenderingFixture.h"
#include "trends/TrendGraph.h"

namespace {

using namespace TrendsTest;

class TrendGestureTest : public TrendsFixture {
protected:
    std::unique_ptr<TrendGraph> MakeGraph(std::uint8_t flags)
    {
        std::array<std::uint8_t, 256> h = GraphHeader();
        h[0] = 1;
        h[4] = flags;
        h[12] = 60;
        ObjectHeader header;
        header.right = 400;
        header.bottom = 300;
        auto graph = std::make_unique<TrendGraph>(&root, &binder, header, h, std::vector<std::vector<std::uint8_t>>{},
                                                  manager.get());
        GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000));
        EXPECT_TRUE(graph->DoDraw());
        return graph;
    }
    // What the runner's loop does with one gesture record.
    bool Deliver(std::int32_t phase, std::int32_t x, std::int32_t y, std::int32_t distance, std::int32_t count = 0,
                 std::int32_t value = 0)
    {
        records.push_back({x, y, distance, count, value, 0, phase});
        const CGUIUserEvent event(reinterpret_cast<intptr_t>(&records.back()));
        return CGUIEventHandler::GetInstance().HandleEvent(event, root) || GestureRouting::RouteUnclaimed(event, root);
    }
    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(400, 300), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000)};
    NoBinder binder;
    std::deque<CGUIGestureRecord> records;
};

TEST_F(TrendGestureTest, APinchZoomsTheWindowAroundItsCentreUntilTheGestureEnds)
{
    Make(Block(1, {Level}));
    auto graph = MakeGraph(0x08);
    const TimeWindow before = graph->Window();
    ASSERT_TRUE(graph->IsAutoScroll());

    EXPECT_TRUE(Deliver(1, 200, 150, 100)) << "the first step arms the graph and is its sample";
    EXPECT_TRUE(graph->IsGestureArmed());
    EXPECT_DOUBLE_EQ(graph->Window().Span(), before.Span());
    EXPECT_TRUE(Deliver(1, 200, 150, 200)) << "the fingers moved apart";
    EXPECT_NEAR(graph->Window().Span(), before.Span() / 2, 1.0);
    EXPECT_FALSE(graph->IsAutoScroll());
    EXPECT_TRUE(graph->IsInGesture());
    EXPECT_TRUE(graph->KeepsFocus());

    EXPECT_TRUE(Deliver(0, 200, 150, 0)) << "the end";
    EXPECT_FALSE(graph->IsInGesture());
    EXPECT_FALSE(graph->IsGestureArmed());
    const double span = graph->Window().Span();
    EXPECT_TRUE(Deliver(1, 200, 150, 200));
    EXPECT_DOUBLE_EQ(graph->Window().Span(), span) << "a new gesture starts with its sample again";
    Deliver(0, 200, 150, 0);
}

TEST_F(TrendGestureTest, AFlickScrollsTheWindowOnByItself)
{
    Make(Block(1, {Level}));
    auto graph = MakeGraph(0x08);
    const double start = graph->Window().start;
    // 3000 px/s to the right over a plot of about 390 px: older samples come into view.
    EXPECT_TRUE(Deliver(2, 200, 150, 0, 2, 3000));
    EXPECT_FALSE(graph->IsGestureArmed()) << "a flick is a gesture of its own";
    ASSERT_TRUE(graph->IsFlickRunning());
    graph->OnFlickStep();
    const double first = start - graph->Window().start;
    EXPECT_GT(first, 0.0);
    graph->OnFlickStep();
    EXPECT_NEAR(start - graph->Window().start, first * 1.9, first * 0.01) << "each step a tenth slower";
    EXPECT_LT(first, graph->Window().Span()) << "a step moves less than a whole plot";
}

TEST_F(TrendGestureTest, WithoutTouchNavigationGesturesLeaveTheWindowAlone)
{
    Make(Block(1, {Level}));
    auto graph = MakeGraph(0x04);
    const TimeWindow before = graph->Window();
    Deliver(1, 200, 150, 100);
    Deliver(1, 200, 150, 200);
    Deliver(0, 200, 150, 0);
    Deliver(2, 200, 150, 0, 2, 3000);
    EXPECT_DOUBLE_EQ(graph->Window().start, before.start);
    EXPECT_DOUBLE_EQ(graph->Window().Span(), before.Span());
    EXPECT_FALSE(graph->IsFlickRunning());
}

} // namespace
