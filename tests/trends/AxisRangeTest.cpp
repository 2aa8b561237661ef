// The value axes' range ends: constants as doubles or 64-bit integers, and tags that move the
// axis when the PLC changes them and take the range when the operator drags the axis.

#include "TrendsTestSupport.h"

#include "objects/core/TagBinderAbs.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "tests/platform/lq/OperatorPlc.h"
#include "tests/rendering/RenderingFixture.h"
#include "trends/TrendGraph.h"
#include "utility/Exceptions.h"

#include <cstring>

namespace {

using namespace TrendsTest;

class DirectBinder : public TagBinderAbs {
public:
    void AddTagObserver(TagValue* tag, UpdateObserver* observer) override
    {
        tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(observer));
    }
    void RemoveTagObserver(TagValue* tag, UpdateObserver* observer) override { tag->GetData()->RemoveObserver(observer); }
};

template <class T>
void Put(std::array<std::uint8_t, 256>& h, std::size_t at, T value)
{
    std::memcpy(&h[at], &value, sizeof value);
}

class AxisRangeTest : public TrendsFixture {
protected:
    // A time trend of block 1 with a left axis from `flags` (byte 33) and the 16 bytes at 52.
    static std::array<std::uint8_t, 256> Header(std::uint8_t flags)
    {
        std::array<std::uint8_t, 256> h = GraphHeader();
        h[0] = 1;
        h[4] = 0x08; // touch navigation
        h[8] = 0x01; // the left axis
        h[12] = 60;
        h[33] = flags;
        return h;
    }
    std::unique_ptr<TrendGraph> Make(const std::array<std::uint8_t, 256>& h)
    {
        ObjectHeader header;
        header.right = 200;
        header.bottom = 200;
        return std::make_unique<TrendGraph>(&root, &binder, header, h, std::vector<std::vector<std::uint8_t>>{},
                                            manager.get());
    }
    Rnd::ModuleVRN module{std::make_shared<RenderingTest::HeadlessDisplay>(200, 200), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 200 * 0x10000, 200 * 0x10000)};
    DirectBinder binder;
};

TEST_F(AxisRangeTest, ConstantEndsAreDoublesOrWholeNumbersByTheirFlag)
{
    std::array<std::uint8_t, 256> h = Header(0x0A);
    Put(h, 52, -12.5);
    Put(h, 60, 250.0);
    EXPECT_DOUBLE_EQ(Make(h)->LeftScale().Min(), -12.5);
    EXPECT_DOUBLE_EQ(Make(h)->LeftScale().Max(), 250.0);

    h = Header(0x00);
    Put(h, 52, std::int64_t{-40});
    Put(h, 60, std::int64_t{3000000000});
    EXPECT_DOUBLE_EQ(Make(h)->LeftScale().Min(), -40.0);
    EXPECT_DOUBLE_EQ(Make(h)->LeftScale().Max(), 3000000000.0) << "a 64-bit integer, not a double's bits";
}

TEST_F(AxisRangeTest, AMissingRangeTagLeavesTheGraphUnbuilt)
{
    std::array<std::uint8_t, 256> h = Header(0x01 | 0x08);
    Put(h, 52, std::uint32_t{999});
    Put(h, 60, 100.0);
    EXPECT_THROW(
        {
            try {
                Make(h);
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Invalid tag");
                throw;
            }
        },
        Exception);
}

TEST_F(AxisRangeTest, TheTagsMoveTheAxisAndAnEmptyRangeIsRepairedInTheChangedTag)
{
    temperature->SetFromFloat(10.0f);
    RunGuiCalls();
    pressure->SetFromDouble(50.0);
    RunGuiCalls();
    std::array<std::uint8_t, 256> h = Header(0x01 | 0x04);
    Put(h, 52, std::uint32_t{Temperature});
    Put(h, 60, std::uint32_t{Pressure});
    auto graph = Make(h);
    EXPECT_DOUBLE_EQ(graph->LeftScale().Min(), 10.0);
    EXPECT_DOUBLE_EQ(graph->LeftScale().Max(), 50.0);

    pressure->SetFromDouble(80.0); // the PLC
    RunGuiCalls();
    EXPECT_DOUBLE_EQ(graph->LeftScale().Max(), 80.0);
    temperature->SetFromFloat(-20.0f);
    RunGuiCalls();
    EXPECT_DOUBLE_EQ(graph->LeftScale().Min(), -20.0);

    pressure->SetFromDouble(-30.0);
    RunGuiCalls();
    EXPECT_DOUBLE_EQ(pressure->AsDouble(), -19.0) << "the maximum was written back above the minimum";
    EXPECT_DOUBLE_EQ(graph->LeftScale().Max(), -19.0);
    EXPECT_DOUBLE_EQ(graph->LeftScale().Min(), -20.0);
    temperature->SetFromFloat(0.0f);
    RunGuiCalls();
    EXPECT_FLOAT_EQ(temperature->AsFloat(), -20.0f) << "the minimum was written back below the maximum";
    EXPECT_DOUBLE_EQ(graph->LeftScale().Min(), -20.0);

    // An empty range at start-up goes into the maximum tag.
    graph.reset();
    temperature->SetFromFloat(5.0f);
    RunGuiCalls();
    pressure->SetFromDouble(5.0);
    RunGuiCalls();
    auto repaired = Make(h);
    EXPECT_DOUBLE_EQ(pressure->AsDouble(), 6.0);
    EXPECT_DOUBLE_EQ(repaired->LeftScale().Max(), 6.0);
}

TEST_F(AxisRangeTest, ADragOfTheValueAxisWritesItsTagsOnceAndTheEchoDoesNotMoveItAgain)
{
    level->SetFromInt16(0);
    pressure->SetFromDouble(100.0);
    RunGuiCalls();
    std::array<std::uint8_t, 256> h = Header(0x01 | 0x04);
    Put(h, 52, std::uint32_t{Level});
    Put(h, 60, std::uint32_t{Pressure});
    auto graph = Make(h);
    GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 200 * 0x10000, 200 * 0x10000));
    ASSERT_TRUE(graph->DoDraw());

    std::vector<double> seen;
    struct Watch : UpdateObserver {
        explicit Watch(std::vector<double>& out, TagValue& t) : values(out), tag(t) {}
        void OnUpdate(DataModel::DataAbs*) override { values.push_back(tag.AsDouble()); }
        std::vector<double>& values;
        TagValue& tag;
    } watch(seen, *pressure);
    pressure->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(&watch));

    // The finger moves a quarter of the plot's height down: the range follows it down.
    const std::int32_t quarter = (graph->PlotRect().bottom - graph->PlotRect().top) / 4;
    graph->OnButtonDown(100 * 0x10000, 100 * 0x10000);
    graph->DoDrag(0, quarter, 100 * 0x10000, 100 * 0x10000);
    RunGuiCalls();
    EXPECT_NEAR(graph->LeftScale().Min(), 25.0, 0.01);
    EXPECT_NEAR(graph->LeftScale().Max(), 125.0, 0.01);
    EXPECT_EQ(level->AsInt16(), 25);
    EXPECT_NEAR(pressure->AsDouble(), 125.0, 0.01);
    EXPECT_EQ(seen.size(), 1u) << "written once";
    EXPECT_NEAR(graph->LeftScale().Max(), 125.0, 0.01) << "the echo leaves the axis where the finger put it";

    pressure->SetFromDouble(200.0); // the PLC again
    RunGuiCalls();
    EXPECT_DOUBLE_EQ(graph->LeftScale().Max(), 200.0);
    pressure->GetData()->RemoveObserver(&watch);
}

// The range tags on a simulated PLC: a drag of the value axis writes them at once, as a typed
// value is written. With the PLC's communication switched off the drag leaves them as they were,
// is said once for all its steps, the axis keeps where the finger put it, and nothing of the drag
// reaches the PLC when it is back; the PLC's own change of a range tag still moves the axis.
TEST_F(AxisRangeTest, ADragOfTheValueAxisThePlcDidNotTakeLeavesItsTagsAndIsSaidOnce)
{
    LqTest::OperatorPlc plc;
    plc.Place(*level, 8);
    plc.Place(*speed, 12);
    speed->SetFromUInt16(100);
    plc.plc->WriteU16("M", 12, 100);
    ASSERT_TRUE(plc.Start());
    RunGuiCalls();
    std::array<std::uint8_t, 256> h = Header(0x01 | 0x04);
    Put(h, 52, std::uint32_t{Level});
    Put(h, 60, std::uint32_t{Speed});
    auto graph = Make(h);
    GetDrawRenderer()->SetClipRect(CGUIRect(0, 0, 200 * 0x10000, 200 * 0x10000));
    ASSERT_TRUE(graph->DoDraw());
    MessageRecorder messages;
    const std::int32_t twelfth = (graph->PlotRect().bottom - graph->PlotRect().top) / 12;
    const auto dragDownAQuarter = [&] {
        graph->OnButtonDown(100 * 0x10000, 100 * 0x10000);
        for (int step = 0; step < 3; ++step) {
            graph->DoDrag(0, twelfth, 100 * 0x10000, 100 * 0x10000);
        }
        graph->DoDragEnd(100 * 0x10000, 100 * 0x10000);
        RunGuiCalls();
    };

    ASSERT_TRUE(plc.Off());
    dragDownAQuarter();
    EXPECT_EQ(level->AsInt16(), 0) << "the tags keep the range the PLC holds";
    EXPECT_EQ(speed->AsUInt16(), 100);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The value entered could not be written to the PLC"})
        << "one message for the whole drag";
    EXPECT_NEAR(graph->LeftScale().Min(), 25.0, 0.5) << "the axis stays where the finger put it";
    EXPECT_NEAR(graph->LeftScale().Max(), 125.0, 0.5);
    ASSERT_TRUE(plc.On());
    plc.Cycle();
    EXPECT_EQ(plc.At(8), 0) << "nothing of the drag arrives later";
    EXPECT_EQ(plc.At(12), 100);

    speed->SetFromUInt16(80); // the PLC
    RunGuiCalls();
    EXPECT_DOUBLE_EQ(graph->LeftScale().Max(), 80.0) << "no echo of the refused write is left to swallow it";
    dragDownAQuarter();
    EXPECT_NEAR(plc.At(8), 20, 1) << "with the PLC back the drag is in it at once";
    EXPECT_NEAR(plc.At(12), 100, 1);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

} // namespace
