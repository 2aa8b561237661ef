// The trend graph's navigation and painting rules as the runtime reads the graph: the module
// factory's graph factory makes it from its screen record through the screen reader, the block of
// the project root records samples on the frozen clocks, and each case checks what the operator
// would see after the next paint.

#include "tests/trends/TrendsTestSupport.h"
#include "tests/screens/ScreenFileReading.h"

#include "factory/FactoryVRN.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/actions/TrendButtonLinksAbs.h"
#include "objects/pictures/PictureObject.h"
#include "objects/reading/ControlReaders.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "objects/style/FrameStyles.h"
#include "platform/kit/CGUIEvent.h"
#include "platform/kit/CGUIEventHandler.h"
#include "gui/GestureRouting.h"
#include "platform/os/DeviceConfig.h"
#include "project/ControlDefaults.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/rendering/RenderingFixture.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "trends/GraphBlock.h"
#include "trends/GraphBlockThread.h"
#include "trends/TrendGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <optional>

namespace {

using namespace TrendsTest;
namespace Controls = ProjectWriter::ControlRecords;

constexpr std::int32_t kPx = 0x10000;
constexpr std::uint32_t kCurveColour = 0xFF0000FF;
constexpr std::uint32_t kTickColour = 0xFF00C000;
constexpr std::uint32_t kFrameColour = 0xFFFF00FF;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Public: the cases' steps use the helpers.
class TrendGraphNavigationTest : public TrendsFixture {
public:
    void SetUp() override
    {
        TrendsFixture::SetUp();
        modules = Factory::VRN::Create(0);
        root = std::make_unique<ProjectRoot>(false, false, false, false, modules, nullptr, nullptr, nullptr, nullptr);
        blocks = dynamic_cast<GraphBlockManager*>(root->GetGraphBlockManager());
        ASSERT_NE(blocks, nullptr);
        blocks->SetSettings(settings);
        graphs = modules->CreateGraphFactory();
        RegisterControlReaders(readers, graphs->CreateScreenControls());
        // The level's source range: 50 is a quarter of it.
        level->SetMinimum(0);
        level->SetMaximum(200);
    }
    void TearDown() override
    {
        container.reset();
        root.reset();
        TrendsFixture::TearDown();
    }

    // A time trend of the level over block 1: a 60 s window with a tenth kept free, the left axis
    // 0-100 showing its values, touch navigation.
    static Controls::TrendGraphFields Trend()
    {
        Controls::TrendGraphFields trend;
        trend.blockId = 1;
        trend.flags = 0x08;
        trend.valueAxes = 0x01;
        trend.windowSeconds = 60;
        trend.endMarginPercent = 10;
        trend.axisFlags = {0x0003, 0x0103, 0};
        trend.rulerMode = 1;
        Controls::TrendCurveFields curve;
        curve.tagId = Level;
        curve.lineWidth = 3;
        curve.colour = kCurveColour;
        trend.curves = {curve.Bytes()};
        return trend;
    }

    // Reads a screen holding the graph, as the screen manager does; null when the reader made none.
    TrendGraph* Read(const Controls::TrendGraphFields& trend, std::uint8_t screenKind = 0, std::uint8_t frameStyle = 0)
    {
        ProjectWriter::ScreenFile screen;
        screen.Settings().kind = screenKind;
        screen.Settings().rect = {0, 0, kWidth, kHeight};
        ProjectWriter::ObjectRecord record = Controls::TrendGraph({0, 0, kWidth, kHeight}, trend);
        record.Header().frameStyle = frameStyle;
        screen.Add(std::move(record));
        ObjectReadEnvironment environment;
        environment.projectRoot = root.get();
        for (int i = 0; i < ControlDefaults::ColourCount; ++i) {
            frameStyle_.fields[static_cast<std::size_t>(i)] = kFrameColour;
        }
        environment.controlDefaults = &frameStyle_;
        container = TestSupport::ReadScreenFile(screen, (dir.Path() / "Screen_1.mgf").string(), readers, environment);
        auto* read = dynamic_cast<SubscribedControl*>(container.get());
        if (read == nullptr || read->GetNumberOfChildren() != 1) {
            return nullptr;
        }
        graph = dynamic_cast<TrendGraph*>(read->GetChild(0));
        if (graph != nullptr) {
            graph->OnActivating();
        }
        return graph;
    }

    GraphBlock& MakeBlock(std::uint32_t samples = 600) { return Make(Block(1, {Level}, samples), blocks); }

    // An X/Y graph of block 1: the level (Y) over the temperature (X), the X range's ends from
    // two tags (0 to 100), touch navigation, the left axis 0-100.
    static Controls::TrendGraphFields XY()
    {
        Controls::TrendGraphFields xy = Trend();
        xy.shortCurves = true;
        xy.xMinTag = Count32;
        xy.xMaxTag = Word32;
        Controls::TrendCurveFields curve;
        curve.tagId = Temperature; // X
        curve.rulerValueTag = Level; // the Y tag of a 32-byte record
        curve.lineWidth = 3;
        curve.colour = kCurveColour;
        xy.curves = {curve.Bytes()};
        TagRegistry::Instance().Find(Count32)->SetFromDouble(0);
        TagRegistry::Instance().Find(Word32)->SetFromDouble(100);
        RunGuiCalls();
        return xy;
    }
    // One sample a second of X, Y points.
    void RecordPoints(GraphBlock& into, const std::vector<std::pair<float, int>>& points)
    {
        GraphBlockThread thread = Driver(into);
        if (!into.IsRunning()) {
            into.StartStop(true);
        }
        for (const auto& [x, y] : points) {
            temperature->SetFromFloat(x);
            level->SetFromInt16(static_cast<std::int16_t>(y));
            thread.Cycle();
            NextSecond();
        }
        RunGuiCalls();
    }
    static double TagValueOf(std::uint32_t id) { return TagRegistry::Instance().Find(id)->AsDouble(); }
    // The screen is shown, as the screen manager shows it: tag changes reach its objects.
    void Show()
    {
        dynamic_cast<SubscribedControl*>(container.get())->GetSubscriptions().Activate();
        Deliver();
    }

    // One sample a second of the level's values (by second), delivered to the graph.
    void Record(GraphBlock& into, int seconds, const std::function<int(int)>& value)
    {
        GraphBlockThread thread = Driver(into);
        if (!into.IsRunning()) {
            into.StartStop(true);
        }
        for (int i = 0; i < seconds; ++i) {
            level->SetFromInt16(static_cast<std::int16_t>(value(recorded++)));
            thread.Cycle();
            NextSecond();
        }
        RunGuiCalls();
    }

    // What the block's thread posted reaches the graph.
    static void Deliver() { RunGuiCalls(); }
    bool Paint()
    {
        GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, kWidth * kPx, kHeight * kPx));
        return graph->DoDraw();
    }
    std::uint32_t Pixel(int x, int y) const { return Rnd::GetRendererModel()->GetScreenBitmap()->GetPixel(x, y); }
    // Pixels of a colour, or that a test accepts, in a rectangle (right and bottom excluded).
    int Count(const std::function<bool(std::uint32_t)>& accept, int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, kWidth); ++x) {
                count += accept(Pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    int Count(std::uint32_t colour, int left, int top, int right, int bottom) const
    {
        return Count([colour](std::uint32_t p) { return p == colour; }, left, top, right, bottom);
    }
    // The plot's middle in 16.16 and its edges in pixels.
    std::int32_t MidX() const { return (graph->PlotRect().left + graph->PlotRect().right) / 2; }
    std::int32_t MidY() const { return (graph->PlotRect().top + graph->PlotRect().bottom) / 2; }
    int PlotLeft() const { return graph->PlotRect().left >> 16; }
    int PlotTop() const { return graph->PlotRect().top >> 16; }
    int PlotBottom() const { return graph->PlotRect().bottom >> 16; }
    // The newest, second-newest and oldest sample time.
    double Time(std::uint32_t age) const { return block->GetXColumn(false)->GetValue(age); }
    double Oldest() const { return Time(block->GetXColumn(false)->GetCount() - 1); }
    // Two fingers, as the runner's loop hands their records on (pixels).
    void Pinch(int x, int y, int from, int to)
    {
        for (const auto& [phase, distance] : {std::pair{1, from}, std::pair{1, to}, std::pair{0, 0}}) {
            gestures.push_back({x, y, distance, 0, 0, 0, phase});
            const CGUIUserEvent event(reinterpret_cast<intptr_t>(&gestures.back()));
            auto* screen = dynamic_cast<SubscribedControl*>(container.get());
            screen->SetInvisible(false);
            if (!CGUIEventHandler::GetInstance().HandleEvent(event, *screen)) {
                GestureRouting::RouteUnclaimed(event, *screen);
            }
        }
    }

    // An X/Y graph (XY()) over three recorded points, shown and painted.
    void ShowXYGraph()
    {
        block = &Make(Block(1, {Level, Temperature}, 600), blocks);
        RecordPoints(*block, {{10, 10}, {40, 20}, {70, 30}});
        ASSERT_NE(Read(XY()), nullptr);
        Show();
        ASSERT_TRUE(Paint());
    }
    // A button of the screen linked to the graph in a time role (3072 to 3074).
    PictureObject& LinkTimeButton(std::uint16_t role)
    {
        ObjectHeader buttonHeader;
        buttonHeader.right = 50;
        buttonHeader.bottom = 20;
        auto* screen = dynamic_cast<SubscribedControl*>(container.get());
        auto* button = new PictureObject(screen, screen, buttonHeader);
        graphs->GetButtonLinks()->LinkButton(static_cast<std::uint32_t>(graph->GetObjectId()), *button, 0, role);
        return *button;
    }
    // A project root of its own, so that the next graph starts on a block of its own.
    void RenewRoot()
    {
        root.reset();
        root = std::make_unique<ProjectRoot>(false, false, false, false, modules, nullptr, nullptr, nullptr, nullptr);
        blocks = dynamic_cast<GraphBlockManager*>(root->GetGraphBlockManager());
        blocks->SetSettings(settings);
    }
    // The middle of the curve's pixels in a row of the plot (a blue of the curve's colour, smoothed
    // or not); nothing when the row has none.
    std::optional<double> CurveColumn(int y) const
    {
        int count = 0;
        double sum = 0;
        for (int x = PlotLeft(); x < (graph->PlotRect().right >> 16); ++x) {
            const std::uint32_t p = Pixel(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            if (b > std::max(r, g) + 60) {
                ++count;
                sum += x + 0.5;
            }
        }
        return count > 0 ? std::optional<double>(sum / count) : std::nullopt;
    }

    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(kWidth, kHeight), ControlDefaults(), false};
    std::shared_ptr<Factory::VRN> modules;
    std::unique_ptr<ProjectRoot> root;
    GraphBlockManager* blocks = nullptr;
    std::shared_ptr<GraphFactoryAbs> graphs;
    ObjectReaderTable readers;
    TestSupport::TempDir dir;
    std::unique_ptr<ScreenContainerAbs> container;
    TrendGraph* graph = nullptr;
    GraphBlock* block = nullptr;
    std::deque<CGUIGestureRecord> gestures;
    int recorded = 0;
    // The project's control style: every colour the frame's.
    ControlDefaults frameStyle_;
};

// One behaviour: the record, the samples before the screen is read and after, what the operator
// or the block does, and what the next paint shows.
struct Case {
    const char* name;
    std::function<void(Controls::TrendGraphFields&)> record;
    int samplesBefore;
    int samplesAfter;
    std::function<void(TrendGraphNavigationTest&)> act;
    std::function<void(TrendGraphNavigationTest&)> check;
    std::uint8_t screenKind = 0;
    std::uint8_t frameStyle = 0;
};

class TrendGraphNavigationCases : public TrendGraphNavigationTest {
protected:
    void Run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            recorded = 0;
            block = &MakeBlock();
            Controls::TrendGraphFields trend = Trend();
            if (c.record) {
                c.record(trend);
            }
            const auto rising = [](int i) { return i % 100; };
            Record(*block, c.samplesBefore, rising);
            ASSERT_NE(Read(trend, c.screenKind, c.frameStyle), nullptr);
            Record(*block, c.samplesAfter, rising);
            ASSERT_TRUE(Paint());
            if (c.act) {
                c.act(*this);
            }
            ASSERT_TRUE(Paint());
            c.check(*this);
            graph->OnDeactivated();
            container.reset();
            graph = nullptr;
            block->StartStop(false);
            block = nullptr;
            // Each case on a block of its own.
            RenewRoot();
        }
    }
};

TEST_F(TrendGraphNavigationCases, ZoomResetScrollAndWindowRules)
{
    const std::vector<Case> cases = {
        {"a second double tap gives back the window and the value range of the first",
         nullptr, 0, 10,
         [](TrendGraphNavigationTest& t) {
             t.graph->OnDoubleClick(t.MidX(), t.MidY());
             ASSERT_TRUE(t.Paint());
             EXPECT_DOUBLE_EQ(t.graph->Window().Span(), 30000.0);
             EXPECT_DOUBLE_EQ(t.graph->LeftScale().Max() - t.graph->LeftScale().Min(), 50.0);
             t.graph->OnDoubleClick(t.MidX(), t.MidY());
         },
         [](TrendGraphNavigationTest& t) {
             EXPECT_DOUBLE_EQ(t.graph->Window().Span(), 60000.0);
             EXPECT_NEAR(t.graph->LeftScale().Min(), 0.0, 1e-9);
             EXPECT_NEAR(t.graph->LeftScale().Max(), 100.0, 1e-9);
         }},
        {"a zoom key zooms the value axes around the plot's centre too",
         nullptr, 0, 10,
         [](TrendGraphNavigationTest& t) { t.graph->ZoomBy(0.5); },
         [](TrendGraphNavigationTest& t) {
             EXPECT_DOUBLE_EQ(t.graph->Window().Span(), 30000.0);
             EXPECT_NEAR(t.graph->LeftScale().Min(), 25.0, 1e-9);
             EXPECT_NEAR(t.graph->LeftScale().Max(), 75.0, 1e-9);
         }},
        {"a pinch zooms the value axes at the fingers' row",
         nullptr, 0, 10,
         [](TrendGraphNavigationTest& t) {
             // A quarter of the plot from its bottom: the value 25 stays where it is.
             const int row = t.PlotBottom() - (t.PlotBottom() - t.PlotTop()) / 4;
             t.Pinch(200, row, 100, 200);
         },
         [](TrendGraphNavigationTest& t) {
             EXPECT_NEAR(t.graph->LeftScale().Max() - t.graph->LeftScale().Min(), 50.0, 1e-6);
             EXPECT_NEAR(t.graph->LeftScale().Min(), 12.5, 1.0);
         }},
        {"a double tap on an auto-scaled axis keeps its zoom when the next samples differ",
         [](Controls::TrendGraphFields& f) { f.axisFlags[1] = 0x0183; }, 0, 20,
         [](TrendGraphNavigationTest& t) {
             ASSERT_TRUE(t.Paint()); // the auto-scaled range of what the curve drew
             t.graph->OnDoubleClick(t.MidX(), t.MidY());
             ASSERT_TRUE(t.Paint());
             t.Record(*t.block, 5, [](int i) { return 200 + i; });
         },
         [](TrendGraphNavigationTest& t) {
             EXPECT_FALSE(t.graph->LeftScale().IsAutoScale());
             EXPECT_LT(t.graph->LeftScale().Max(), 30.0) << "the new extremes did not scale the axis again";
         }},
        {"a reset shows the oldest samples with auto-scroll off, also after the next samples",
         nullptr, 0, 120,
         [](TrendGraphNavigationTest& t) {
             t.graph->Zoom(0.5, -1, -1);
             ASSERT_TRUE(t.blocks->ResetViewers(1));
             t.Deliver();
             ASSERT_TRUE(t.Paint());
             t.Record(*t.block, 2, [](int) { return 1; });
         },
         [](TrendGraphNavigationTest& t) {
             EXPECT_FALSE(t.graph->IsAutoScroll());
             EXPECT_DOUBLE_EQ(t.graph->Window().start, t.Oldest());
             EXPECT_DOUBLE_EQ(t.graph->Window().Span(), 60000.0) << "the zoom was reset";
             EXPECT_EQ(t.graph->WindowZoom(), kPx);
         }},
        {"scrolling to the end starts the window at the second-newest sample and puts the ruler on the newest",
         [](Controls::TrendGraphFields& f) { f.rulerMode = 0; }, 0, 120,
         [](TrendGraphNavigationTest& t) {
             t.graph->Scroll(-0.5);
             t.graph->ScrollToEnd();
         },
         [](TrendGraphNavigationTest& t) {
             EXPECT_TRUE(t.graph->IsAutoScroll());
             EXPECT_DOUBLE_EQ(t.graph->Window().start, t.Time(1));
             ASSERT_NE(t.graph->Ruler(), nullptr);
             EXPECT_DOUBLE_EQ(t.graph->Ruler()->Position(), t.Time(0));
         }},
        {"the end margin is the record's byte 9: a tenth of the window after the newest sample",
         nullptr, 0, 120, nullptr,
         [](TrendGraphNavigationTest& t) { EXPECT_DOUBLE_EQ(t.graph->Window().end - t.Time(0), 6000.0); }},
        {"a graph read over a recording starts at the oldest sample that leaves the margin free",
         nullptr, 120, 0, nullptr,
         [](TrendGraphNavigationTest& t) {
             // 54 s of samples before the margin: the window starts 53 s before the newest.
             EXPECT_DOUBLE_EQ(t.graph->Window().start, t.Time(53));
         }},
        {"on a screen in a container the window ends at the newest sample and does not follow",
         nullptr, 120, 5, nullptr,
         [](TrendGraphNavigationTest& t) {
             EXPECT_FALSE(t.graph->IsAutoScroll());
             EXPECT_DOUBLE_EQ(t.graph->Window().start, t.Time(5 + 60));
         },
         1},
        {"a drag back and forward to the newest sample switches auto-scroll off and on again",
         nullptr, 0, 120,
         [](TrendGraphNavigationTest& t) {
             const std::int32_t width = t.graph->PlotRect().right - t.graph->PlotRect().left;
             t.graph->DoDrag(width / 2, 0, 0, 0);
             EXPECT_FALSE(t.graph->IsAutoScroll());
             t.graph->DoDrag(-width / 2, 0, 0, 0);
         },
         [](TrendGraphNavigationTest& t) { EXPECT_TRUE(t.graph->IsAutoScroll()); }},
        {"activating a cached screen again keeps the window the operator scrolled to",
         nullptr, 0, 120,
         [](TrendGraphNavigationTest& t) {
             t.graph->Scroll(-0.5);
             t.graph->OnDeactivated();
             t.graph->OnActivating();
         },
         [](TrendGraphNavigationTest& t) {
             EXPECT_FALSE(t.graph->IsAutoScroll());
             EXPECT_LT(t.graph->Window().end, t.Time(0));
         }},
    };
    Run(cases);
}

TEST_F(TrendGraphNavigationCases, WhatThePaintShows)
{
    const std::vector<Case> cases = {
        {"a percent axis draws the curve as a share of its tag's range: 50 of 0-200 at a quarter",
         [](Controls::TrendGraphFields& f) { f.axisFlags[1] = 0x0003; }, 0, 10,
         [](TrendGraphNavigationTest& t) { t.Record(*t.block, 10, [](int) { return 50; }); },
         [](TrendGraphNavigationTest& t) {
             const int quarter = t.PlotBottom() - (t.PlotBottom() - t.PlotTop()) / 4;
             const int right = t.graph->PlotRect().right >> 16;
             EXPECT_GT(t.Count(kCurveColour, t.PlotLeft(), quarter - 3, right, quarter + 4), 20);
             const int half = (t.PlotBottom() + t.PlotTop()) / 2;
             EXPECT_EQ(t.Count(kCurveColour, t.PlotLeft(), half - 3, right, half + 4), 0);
         }},
        {"the value axis's line and ticks take its tick colour",
         [](Controls::TrendGraphFields& f) { f.tickColours[0] = kTickColour; }, 0, 0, nullptr,
         [](TrendGraphNavigationTest& t) {
             // The line and ticks are smoothed: green, if not always the colour itself.
             const auto green = [](std::uint32_t p) {
                 const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                 return g > r + 60 && g > b + 60;
             };
             EXPECT_GT(t.Count(green, t.PlotLeft() - 10, t.PlotTop(), t.PlotLeft() + 1, t.PlotBottom()), 100);
         }},
        {"the time axis's line reaches 2 px beyond the plot to the value axis's line",
         [](Controls::TrendGraphFields& f) {
             f.axisFlags = {0x0001, 0x0103, 0};
             f.indicatorColour = kTickColour;
             f.tickColours[0] = kCurveColour;
         },
         0, 0, nullptr,
         [](TrendGraphNavigationTest& t) {
             const auto green = [](std::uint32_t p) {
                 const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                 return g > r + 60 && g > b + 60;
             };
             // The line lies a few rows below the plot; the columns left of the plot's edge.
             const auto column = [&](int x) { return t.Count(green, x, t.PlotBottom(), x + 1, t.PlotBottom() + 5); };
             EXPECT_GT(column(t.PlotLeft() - 2), 0);
             EXPECT_EQ(column(t.PlotLeft() - 3), 0);
         }},
        {"the frame of the record's style lies around the control and the plot inside it",
         nullptr, 0, 0, nullptr,
         [](TrendGraphNavigationTest& t) {
             EXPECT_EQ(t.Pixel(0, kHeight / 2), kFrameColour);
             const FrameStylePainter* frame = t.graph->Common().GetFrameStyle();
             ASSERT_NE(frame, nullptr);
             const std::int32_t border = frame->GetBorderWidth();
             ASSERT_GT(border, 0);
             // Without the frame the plot lies by the border's width further out on every side.
             const GraphRuler::Plot framed = t.graph->PlotRect();
             t.graph->Common().SetFramePainter(nullptr);
             ASSERT_TRUE(t.Paint());
             const GraphRuler::Plot bare = t.graph->PlotRect();
             EXPECT_EQ(framed.left - bare.left, border);
             EXPECT_EQ(framed.top - bare.top, border);
             EXPECT_EQ(bare.right - framed.right, border);
             EXPECT_EQ(bare.bottom - framed.bottom, border);
         },
         0, 1},
        {"an X/Y graph takes its X range from whole-number constants",
         [](Controls::TrendGraphFields& f) {
             f.shortCurves = true;
             f.xIntegers = true;
             f.xMin = 10;
             f.xMax = 20;
             f.rulerMode = 0;
         },
         0, 0, nullptr,
         [](TrendGraphNavigationTest& t) {
             EXPECT_DOUBLE_EQ(t.graph->Window().start, 10.0);
             EXPECT_DOUBLE_EQ(t.graph->Window().end, 20.0);
         }},
        {"an X/Y graph takes its X range from tags",
         [](Controls::TrendGraphFields& f) {
             f.shortCurves = true;
             f.xMinTag = Count32;
             f.xMaxTag = Word32;
         },
         0, 0, nullptr,
         [](TrendGraphNavigationTest& t) {
             EXPECT_DOUBLE_EQ(t.graph->Window().start, -5.0);
             EXPECT_DOUBLE_EQ(t.graph->Window().end, 50.0);
         }},
    };
    TagRegistry::Instance().Find(Count32)->SetFromDouble(-5);
    TagRegistry::Instance().Find(Word32)->SetFromDouble(50);
    Run(cases);
}

TEST_F(TrendGraphNavigationTest, TheRulerWritesItsTimeBeforeTheFirstPaint)
{
    block = &MakeBlock();
    Record(*block, 10, [](int i) { return i; });
    Controls::TrendGraphFields trend = Trend();
    trend.rulerMode = 0;
    trend.rulerSaveTag = Text;
    ASSERT_NE(Read(trend), nullptr);
    EXPECT_FALSE(dynamic_cast<StringTagValue*>(TagRegistry::Instance().Find(Text))->GetText().empty());
    graph->OnDeactivated();
    block->StartStop(false);
}

// A button that shows the window's end keeps its text while it is invisible and takes the new one
// once it shows again.
TEST_F(TrendGraphNavigationTest, AnInvisibleWindowTimeButtonIsLeftAlone)
{
    block = &MakeBlock();
    Record(*block, 120, [](int i) { return i; });
    ASSERT_NE(Read(Trend()), nullptr);
    PictureObject* button = &LinkTimeButton(TrendButtonLinksAbs::kWindowEnd);
    ASSERT_EQ(graph->GetLinkedButtonCount(), 1u);
    ASSERT_TRUE(Paint());
    const std::string shown = graph->GetLinkedText(0);
    ASSERT_FALSE(shown.empty());
    button->SetInvisible(true);
    graph->Scroll(-0.5);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(graph->GetLinkedText(0), shown);
    button->SetInvisible(false);
    ASSERT_TRUE(Paint());
    EXPECT_NE(graph->GetLinkedText(0), shown);
    graph->OnDeactivated();
    block->StartStop(false);
}

// A range the graph cannot use as it stands is drawn repaired, with one message, and no axis
// divides by its width or counts ticks without end.
TEST_F(TrendGraphNavigationTest, BadRangesAreDrawnRepairedWithOneMessage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Range {
        const char* name;
        double min, max;
        bool xy;
        double shownMin, shownMax;
    };
    const Range cases[] = {
        {"zero width", 50, 50, false, 50, 51},
        {"minimum above maximum", 100, 0, false, 100, 101},
        {"not a number", nan, 100, false, 0, 100},
        {"infinite", 0, inf, false, 0, 1},
        {"beyond a float", -1e300, 10, false, 0, 10},
        {"zero-width X range", 5, 5, true, 5, 6},
    };
    block = &MakeBlock();
    for (const Range& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        Controls::TrendGraphFields trend = Trend();
        trend.axisFlags = {0x0023, 0x0123, 0};
        (c.xy ? trend.xMin : trend.leftMin) = c.min;
        (c.xy ? trend.xMax : trend.leftMax) = c.max;
        trend.shortCurves = c.xy;
        ASSERT_NE(Read(trend), nullptr);
        EXPECT_TRUE(Paint());
        const double low = c.xy ? graph->Window().start : graph->LeftScale().Min();
        const double high = c.xy ? graph->Window().end : graph->LeftScale().Max();
        EXPECT_DOUBLE_EQ(low, c.shownMin);
        EXPECT_DOUBLE_EQ(high, c.shownMax);
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), TrendGraph::kInvalidRange), 1);
        graph->OnDeactivated();
        container.reset();
    }
    // A range tag that does not exist leaves the graph unbuilt: the reader hands the failure on.
    Controls::TrendGraphFields missing = Trend();
    missing.leftMaxTag = Missing;
    try {
        Read(missing);
        ADD_FAILURE() << "a graph was built";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), TrendGraph::kInvalidTag);
    }
}

// An X/Y graph whose X ends are tags writes every zoom and pan into them, and still gives back the
// range the tags held before the operator moved it: a second double tap and the block's reset
// restore it, however often the operator zooms.
TEST_F(TrendGraphNavigationTest, AnXYGraphGivesBackItsXRangeAndWritesItsPans)
{
    ASSERT_NO_FATAL_FAILURE(ShowXYGraph());
    const auto range = [this] { return std::pair{graph->Window().start, graph->Window().end}; };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        graph->OnDoubleClick(MidX(), MidY());
        Deliver();
        ASSERT_TRUE(Paint());
        EXPECT_DOUBLE_EQ(graph->Window().Span(), 50.0);
        EXPECT_DOUBLE_EQ(TagValueOf(Count32), 25.0) << "the zoom is written into the X tags";
        EXPECT_DOUBLE_EQ(TagValueOf(Word32), 75.0);
        graph->OnDoubleClick(MidX(), MidY());
        Deliver();
        ASSERT_TRUE(Paint());
        EXPECT_EQ(range(), (std::pair{0.0, 100.0})) << "the second double tap gives the range back";
    }
    graph->ZoomBy(0.5);
    Deliver();
    ASSERT_TRUE(blocks->ResetViewers(1));
    Deliver();
    ASSERT_TRUE(Paint());
    EXPECT_EQ(range(), (std::pair{0.0, 100.0})) << "the block's reset gives the range back";

    // The keys and a sideways drag move the X range and write it into the tags.
    graph->Scroll(0.1);
    Deliver();
    EXPECT_EQ(range(), (std::pair{10.0, 110.0}));
    const std::int32_t width = graph->PlotRect().right - graph->PlotRect().left;
    graph->DoDrag(width / 5, 0, 0, 0);
    Deliver();
    EXPECT_NEAR(graph->Window().start, -10.0, 0.01);
    EXPECT_NEAR(TagValueOf(Count32), graph->Window().start, 1.0);
    EXPECT_NEAR(TagValueOf(Word32), graph->Window().end, 1.0);
    // A range the PLC writes is the one a reset gives back.
    TagRegistry::Instance().Find(Word32)->SetFromDouble(300);
    Deliver();
    graph->ZoomBy(0.5);
    graph->ResetZoom(-1, -1);
    EXPECT_NEAR(graph->Window().Span(), 300.0 - TagValueOf(Count32), 1e-9);
    graph->OnDeactivated();
    block->StartStop(false);
}

// A sideways move leaves an auto-scaled X axis following the X values; moving the curves up or
// down stops it, as it stops the value axes.
TEST_F(TrendGraphNavigationTest, OnlyAVerticalMoveStopsTheXAxisFollowingItsValues)
{
    block = &Make(Block(1, {Level, Temperature}, 600), blocks);
    RecordPoints(*block, {{10, 10}, {40, 20}, {70, 30}});
    Controls::TrendGraphFields xy = XY();
    xy.axisFlags[0] = 0x0083;
    ASSERT_NE(Read(xy), nullptr);
    ASSERT_TRUE(Paint());
    ASSERT_TRUE(Paint());
    ASSERT_LT(graph->Window().end, 100.0) << "fitted to the X values";
    const std::int32_t width = graph->PlotRect().right - graph->PlotRect().left;
    const std::int32_t height = graph->PlotRect().bottom - graph->PlotRect().top;
    graph->DoDrag(width / 4, 0, 0, 0);
    graph->Scroll(0.1);
    ASSERT_TRUE(Paint());
    RecordPoints(*block, {{200, 40}});
    ASSERT_TRUE(Paint());
    ASSERT_TRUE(Paint());
    EXPECT_GE(graph->Window().end, 200.0) << "the X axis still follows the X values";
    graph->DoDrag(0, height / 4, 0, 0);
    RecordPoints(*block, {{400, 50}});
    ASSERT_TRUE(Paint());
    ASSERT_TRUE(Paint());
    EXPECT_LT(graph->Window().end, 400.0) << "a vertical move stopped the X axis following";
    graph->OnDeactivated();
    block->StartStop(false);
}

// A point far outside the X range stands just beyond the plot: its segment leaves the plot on
// the side the point lies on, never across it.
TEST_F(TrendGraphNavigationTest, APointAMillionPlotWidthsOutsideIsDrawnOnItsOwnSide)
{
    block = &Make(Block(1, {Level, Temperature}, 600), blocks);
    RecordPoints(*block, {{50, 50}, {1.0e8F, 50}});
    ASSERT_NE(Read(XY()), nullptr);
    ASSERT_TRUE(Paint());
    const int right = graph->PlotRect().right >> 16;
    const int middle = (PlotLeft() + right) / 2;
    EXPECT_EQ(Count(kCurveColour, PlotLeft(), PlotTop(), middle - 3, PlotBottom()), 0);
    EXPECT_GT(Count(kCurveColour, middle + 3, PlotTop(), right, PlotBottom()), 20);
    graph->OnDeactivated();
    block->StartStop(false);
}

// A steep segment to a point a million plot extents outside is drawn with the slope of the data:
// the X/Y curve runs from the plot's centre to a point a million widths to the right and two
// million heights up, so inside the plot it meets the top a quarter of the width right of the
// centre, and every row it crosses on the way lies on that line.
TEST_F(TrendGraphNavigationTest, ASteepSegmentToAPointAMillionPlotWidthsOutHasTheSlopeOfTheData)
{
    block = &Make(Block(1, {Level, Temperature}, 600), blocks);
    // The level is X (whole numbers, 0.01 of them the plot's width), the temperature Y (0-100).
    RecordPoints(*block, {{50.0F, 0}, {50.0F + 2.0e8F, 10000}});
    Controls::TrendGraphFields xy = XY();
    xy.xMinTag = xy.xMaxTag = 0xFFFFFFFF;
    xy.xMin = -0.005;
    xy.xMax = 0.005;
    Controls::TrendCurveFields curve;
    curve.tagId = Level;
    curve.rulerValueTag = Temperature;
    curve.lineWidth = 1;
    curve.colour = kCurveColour;
    xy.curves = {curve.Bytes()};
    ASSERT_NE(Read(xy), nullptr);
    ASSERT_TRUE(Paint());
    const double left = graph->PlotRect().left / double(kPx), right = graph->PlotRect().right / double(kPx);
    const double top = graph->PlotRect().top / double(kPx), bottom = graph->PlotRect().bottom / double(kPx);
    const double width = right - left, height = bottom - top;
    const double centreX = left + width / 2, centreY = top + height / 2;
    // Each row between the top and the centre: the curve's pixels against the true line, which
    // rises two plot heights per plot width.
    int rows = 0;
    double worst = 0.0;
    int worstRow = 0;
    for (int y = PlotTop() + 3; y < static_cast<int>(centreY) - 3; ++y) {
        const double expected = centreX + width * (centreY - (y + 0.5)) / (2.0 * height);
        const std::optional<double> column = CurveColumn(y);
        ASSERT_TRUE(column) << "row " << y;
        if (std::abs(*column - expected) > worst) {
            worst = std::abs(*column - expected);
            worstRow = y;
        }
        ++rows;
    }
    EXPECT_GT(rows, 50);
    EXPECT_LT(worst, 2.0) << "pixels off the true line at row " << worstRow;
    for (int y = PlotTop(); y < PlotBottom(); ++y) {
        const std::optional<double> column = CurveColumn(y);
        EXPECT_TRUE(!column || *column < centreX + width / 4 + 4) << "right of where the line leaves the plot, row " << y;
    }
    graph->OnDeactivated();
    block->StartStop(false);
}

// The same on a time trend zoomed in to a few samples: the line from a sample at the centre row to
// the next, a million plot heights up, rises upright from it instead of slanting over the next
// columns.
TEST_F(TrendGraphNavigationTest, ALineToAValueAMillionPlotHeightsUpRisesUpright)
{
    block = &Make(Block(1, {Level, Temperature}, 600), blocks);
    std::vector<std::pair<float, int>> points(10, {50.0F, 0});
    points.emplace_back(1.0e8F, 0);
    RecordPoints(*block, points);
    Controls::TrendGraphFields trend = Trend();
    Controls::TrendCurveFields curve;
    curve.tagId = Temperature;
    curve.lineWidth = 3;
    curve.colour = kCurveColour;
    trend.curves = {curve.Bytes()};
    ASSERT_NE(Read(trend), nullptr);
    ASSERT_TRUE(Paint());
    graph->ZoomBy(0.1); // the window stops at four sample periods
    graph->Scroll(-0.25); // the sample before the newest a quarter into the plot
    ASSERT_TRUE(Paint());
    const int centre = (PlotTop() + PlotBottom()) / 2;
    double leftmost = graph->PlotRect().right >> 16;
    double rightmost = 0;
    for (int y = PlotTop() + 3; y < centre - 3; ++y) {
        const std::optional<double> column = CurveColumn(y);
        ASSERT_TRUE(column) << "row " << y;
        leftmost = std::min(leftmost, *column);
        rightmost = std::max(rightmost, *column);
    }
    EXPECT_LT(rightmost - leftmost, 2.0) << "the rising line slants";
    graph->OnDeactivated();
    block->StartStop(false);
}

// The X ends the PLC writes keep the X zoom factor, as the value axes keep theirs: after the
// change a double tap gives the new range back instead of zooming in again.
TEST_F(TrendGraphNavigationTest, AnXRangeFromOutsideKeepsTheXZoomFactor)
{
    ASSERT_NO_FATAL_FAILURE(ShowXYGraph());
    graph->ZoomBy(0.5);
    Deliver();
    ASSERT_EQ(graph->WindowZoom(), kPx / 2);
    TagRegistry::Instance().Find(Word32)->SetFromDouble(300);
    Deliver();
    ASSERT_TRUE(Paint());
    EXPECT_EQ(graph->WindowZoom(), kPx / 2);
    EXPECT_DOUBLE_EQ(graph->Window().end, 300.0);
    const double start = graph->Window().start;
    graph->OnDoubleClick(MidX(), MidY());
    Deliver();
    EXPECT_EQ(graph->WindowZoom(), kPx);
    EXPECT_DOUBLE_EQ(graph->Window().start, start) << "the double tap gave back the range, it did not zoom";
    EXPECT_DOUBLE_EQ(graph->Window().end, 300.0);
    graph->OnDeactivated();
    block->StartStop(false);
}

// A button that shows the ruler's time (3074) on a graph without a ruler keeps its own text: only
// a ruler writes that time, however many samples come. With a ruler it shows where the ruler stands.
TEST_F(TrendGraphNavigationTest, ARulerTimeButtonShowsOnlyWhatARulerWrote)
{
    for (const std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(mode == 1 ? "no ruler" : "a ruler");
        block = &MakeBlock();
        Record(*block, 30, [](int i) { return i; });
        Controls::TrendGraphFields trend = Trend();
        trend.rulerMode = mode;
        ASSERT_NE(Read(trend), nullptr);
        ASSERT_EQ(graph->Ruler() != nullptr, mode == 0);
        LinkTimeButton(TrendButtonLinksAbs::kRulerTime);
        ASSERT_EQ(graph->GetLinkedButtonCount(), 1u);
        ASSERT_TRUE(Paint());
        Record(*block, 5, [](int i) { return i; });
        ASSERT_TRUE(Paint());
        if (mode == 1) {
            EXPECT_EQ(graph->GetLinkedText(0), "") << "not the newest sample's time";
        } else {
            EXPECT_FALSE(graph->GetLinkedText(0).empty());
        }
        graph->OnDeactivated();
        container.reset();
        graph = nullptr;
        block->StartStop(false);
        RenewRoot();
    }
}

// A wrong tag id fails the graph the same way whichever tag it names: the reader hands the
// failure on and no graph is built without its ruler.
TEST_F(TrendGraphNavigationTest, AMissingRulerTagLeavesTheGraphUnbuilt)
{
    block = &MakeBlock();
    const struct {
        std::uint8_t mode;
        std::uint32_t enableTag, saveTag;
        const char* message;
    } cases[] = {
        {2, Missing, 0xFFFFFFFF, GraphRuler::kEnableTagNotFound},
        {0, 0, Missing, GraphRuler::kSaveTagNotFound},
        {0, 0, Level, TrendGraph::kInvalidTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Controls::TrendGraphFields trend = Trend();
        trend.rulerMode = c.mode;
        trend.rulerEnableTag = c.enableTag;
        trend.rulerSaveTag = c.saveTag;
        try {
            Read(trend);
            ADD_FAILURE() << "a graph was built";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// An axis end the operator types that leaves the range empty is repaired in its tag, and the
// message says what the end became, as the entry's clamp says what the value became.
TEST_F(TrendGraphNavigationTest, ARepairedAxisEndSaysSo)
{
    block = &MakeBlock();
    Controls::TrendGraphFields trend = Trend();
    trend.leftMinTag = Count32;
    trend.leftMaxTag = Word32;
    TagRegistry::Instance().Find(Count32)->SetFromDouble(0);
    TagRegistry::Instance().Find(Word32)->SetFromDouble(80);
    Deliver();
    ASSERT_NE(Read(trend), nullptr);
    Show();
    MessageRecorder messages;
    TagRegistry::Instance().Find(Count32)->SetFromDouble(32767);
    Deliver();
    ASSERT_TRUE(Paint());
    EXPECT_DOUBLE_EQ(TagValueOf(Count32), 79.0);
    EXPECT_DOUBLE_EQ(graph->LeftScale().Min(), 79.0);
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::string(TrendGraph::kInvalidRange) + ": the minimum is set to 79");
    graph->OnDeactivated();
    block->StartStop(false);
}

} // namespace
