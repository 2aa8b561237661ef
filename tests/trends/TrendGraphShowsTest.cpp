// What the trend graph shows besides its curves: the recording indicator for a stopped and a
// recording block, the legend name a curve record gives, and the window after the block's reset.

#include "TrendsTestSupport.h"

#include "objects/core/TagBinderAbs.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "tests/rendering/RenderingFixture.h"
#include "trends/GraphBlock.h"
#include "trends/TrendGraph.h"

#include <cstring>

namespace {

using namespace TrendsTest;

// Builds small trend graphs from hand-made header bytes, draws them on a headless display and
// reads pixels, curve records or the time window back. The graph finds its block through the
// fixture's manager, so a block has to be made before the graph that shows it. Recording is
// switched on the block itself, and the next draw picks the change up. The reset travels through
// the GUI call queue, which has to be run before the window is looked at.
constexpr std::uint32_t kIndicatorColour = 0xFFC00000;

class TrendGraphShowsTest : public TrendsFixture {
protected:
    std::unique_ptr<TrendGraph> MakeGraph(std::uint8_t flags, const std::vector<std::vector<std::uint8_t>>& curves = {})
    {
        std::array<std::uint8_t, 256> h = GraphHeader();
        h[0] = 1;
        h[4] = flags;
        h[12] = 60;
        std::memcpy(&h[200], &kIndicatorColour, 4);
        std::memset(&h[20], 0xFF, 4); // a white plot
        ObjectHeader header;
        header.right = 400;
        header.bottom = 300;
        return std::make_unique<TrendGraph>(&root, &binder, header, h, curves, manager.get());
    }
    std::uint32_t PixelAfterDraw(TrendGraph& graph, int x, int y)
    {
        GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000));
        EXPECT_TRUE(graph.DoDraw());
        return Rnd::GetRendererModel()->GetScreenBitmap()->GetPixel(x, y);
    }
    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(400, 300), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 400 * 0x10000, 300 * 0x10000)};
    NoBinder binder;
};

// With the box at 378-396 x 0-18 and a 4 px inset, the square covers about 382-392 x 4-14. So
// (387, 9) is its middle, (380, 9) lies in the free border, and (391, 5) belongs to the square's
// corner but not to the triangle.
TEST_F(TrendGraphShowsTest, TheIndicatorBoxStandsInThePlotsTopRightCornerAlsoForAStoppedBlock)
{
    GraphBlock& block = Make(Block(1, {Level}));
    // Without value axes the plot runs to x 396 from y 0: the box covers 378-396 x 0-18.
    auto graph = MakeGraph(0x10);
    EXPECT_EQ(PixelAfterDraw(*graph, 387, 9), kIndicatorColour) << "stopped: the square";
    EXPECT_NE(PixelAfterDraw(*graph, 380, 9), kIndicatorColour) << "the square lies 4 px inside the box";
    block.StartStop(true);
    EXPECT_EQ(PixelAfterDraw(*graph, 383, 9), kIndicatorColour) << "recording: the triangle's left part";
    EXPECT_NE(PixelAfterDraw(*graph, 391, 5), kIndicatorColour) << "not the square's corner";
    block.StartStop(false);

    auto plain = MakeGraph(0x00);
    EXPECT_NE(PixelAfterDraw(*plain, 387, 9), kIndicatorColour) << "no indicator asked for";
}

TEST_F(TrendGraphShowsTest, ACurveIsNamedByTheRecordsTextOrElseByItsSampledTag)
{
    Make(Block(1, {Level, Temperature}));
    std::vector<std::uint8_t> named(40, 0);
    named[0] = Level;
    named[8] = 0x01;
    const std::uint32_t text = 411;
    std::memcpy(&named[28], &text, 4);
    std::vector<std::uint8_t> unnamed(40, 0);
    unnamed[0] = Temperature;
    unnamed[8] = 0x01;
    // All bits set stand for a record without a text number. The name then falls back to the
    // sampled tag, as 0xC0000 plus its id.
    std::memset(&unnamed[28], 0xFF, 4);
    auto graph = MakeGraph(0x08, {named, unnamed});
    EXPECT_EQ(graph->GetCurveRecord(0)->textId, 411);
    EXPECT_EQ(graph->GetCurveRecord(1)->textId, static_cast<std::int32_t>(0xC0000 + Temperature));
}

TEST_F(TrendGraphShowsTest, AResetGivesTheWindowItsLengthBackAtTheOldestSample)
{
    GraphBlock& block = Make(Block(1, {Level}));
    auto graph = MakeGraph(0x08);
    GraphBlockThread thread = Driver(block);
    block.StartStop(true);
    for (int i = 0; i < 3; ++i) {
        thread.Cycle();
        NextSecond();
    }
    // A quarter of 60 s is 15 s, so the length checked after the reset cannot be left over from
    // before it.
    graph->Zoom(0.25, -1, -1);
    ASSERT_LT(graph->Window().Span(), 20000.0);
    graph->PostReset();
    RunGuiCalls();
    EXPECT_DOUBLE_EQ(graph->Window().Span(), 60000.0);
    // Columns count from the newest sample at index 0, so index 2 is the first one taken.
    EXPECT_DOUBLE_EQ(graph->Window().start, block.GetXColumn(false)->GetValue(2)) << "the oldest of three samples";
    EXPECT_FALSE(graph->IsAutoScroll()) << "the oldest samples stay in sight";
    block.StartStop(false);
}

} // namespace
