// The trend graph's keys: the steps and factors they hand the graph, the graph they look up, and
// the clearing of a block's samples.

#include "objects/TrendGraphAbs.h"
#include "project/GraphBlockManagerAbs.h"
#include "specialfunctions/TrendFunctions.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FakeGraph final : public TrendGraphAbs {
public:
    int32_t GetObjectId() const override { return 5; }
    uint16_t GetCurveCount() const override { return 0; }
    const TrendCurveRecord* GetCurveRecord(uint32_t) const override { return nullptr; }
    uint8_t GetCurveFlag(uint32_t) const override { return 0; }
    void SetMaskBit(uint32_t) override {}
    void ClearMaskBit(uint32_t) override {}
    void ToggleMaskBit(uint32_t) override {}
    bool TestMaskBit(uint32_t) const override { return false; }
    void UpdateScales() override { ++scaleUpdates; }
    void RequestScaleUpdate(bool) override {}
    void InvalidatePlot() override {}
    void SetAutoScale(bool on) override { autoScale = on; }
    bool ShowsGraphBlock() const override { return showsBlock; }
    void ScrollBy(double fraction) override { scrolls.push_back(fraction); }
    void ZoomBy(double factor) override { zooms.push_back(factor); }
    bool GetAutoScroll() const override { return autoScroll; }
    void SetAutoScrollOn(bool on) override { autoScroll = on; }

    bool showsBlock = true;
    bool autoScroll = true;
    bool autoScale = false;
    int scaleUpdates = 0;
    std::vector<double> scrolls;
    std::vector<double> zooms;
};

class GraphScreens final : public SF::ScreenOperationsNull {
public:
    TrendGraphAbs* FindTrendGraph(std::uint32_t objectId) override { return objectId == 5 ? &graph : nullptr; }
    FakeGraph graph;
};

struct Messages : SystemMessage::Observer {
    void OnMessage(std::uint32_t, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

class TrendFunctionsTest : public testing::Test {
protected:
    TrendFunctionsTest()
    {
        SystemMessage::Dispatcher::DestroyInstance();
        SystemMessage::Dispatcher::AddObserver(messages);
    }
    ~TrendFunctionsTest() override { SystemMessage::Dispatcher::DestroyInstance(); }

    std::int32_t Run(std::uint16_t id, std::uint32_t first, std::uint32_t second)
    {
        const SF::Argument a = SF::Argument::FromText(first, {});
        const SF::Argument b = SF::Argument::FromText(second, {});
        return SF::TrendGraphKey(&screens)({id, a, b, nullptr, -1, 1, &completion});
    }

    GraphScreens screens;
    SF::Completion completion;
    std::shared_ptr<Messages> messages = std::make_shared<Messages>();
};

TEST_F(TrendFunctionsTest, StepsAndFactorsInFixedPoint)
{
    EXPECT_EQ(SF::TrendGraphKey::ScrollStep(100, false), 65500) << "just under a whole window";
    EXPECT_EQ(SF::TrendGraphKey::ScrollStep(0x0105, true), -5 * 655) << "the low byte, negated";
    const struct {
        std::uint32_t n;
        bool in;
        std::int64_t factor;
    } cases[] = {{2, true, 0x8000}, {3, true, 0x5555}, {3, false, 0x30000}, {0, true, 0}, {0x0100, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SF::TrendGraphKey::ZoomFactor(c.n, c.in), c.factor) << c.n << (c.in ? " in" : " out");
    }
}

TEST_F(TrendFunctionsTest, KeysActOnTheGraphOfTheirObjectId)
{
    EXPECT_EQ(Run(0x0C07, 5, 100), 1);
    EXPECT_EQ(Run(0x0C06, 5, 25), 1);
    EXPECT_EQ(screens.graph.scrolls, (std::vector<double>{65500.0 / 65536, -25 * 655.0 / 65536}));
    EXPECT_EQ(Run(0x0C0E, 5, 2), 1);
    EXPECT_EQ(screens.graph.zooms, std::vector<double>{0.5});
    EXPECT_EQ(Run(0x0C0F, 5, 0), 0);
    EXPECT_EQ(messages->texts, std::vector<std::string>{"Invalid zoomFactor"});
    EXPECT_EQ(Run(0x0C12, 5, 0), 1);
    EXPECT_FALSE(screens.graph.autoScroll);
    EXPECT_EQ(Run(0x0C12, 5, 0), 1);
    EXPECT_TRUE(screens.graph.autoScroll);
    EXPECT_EQ(screens.graph.scaleUpdates, 1) << "only when auto-scroll comes back on";
    EXPECT_EQ(Run(0x0C1C, 5, 0), 1);
    EXPECT_TRUE(screens.graph.autoScale);

    EXPECT_EQ(Run(0x0C07, 6, 100), 0) << "no graph of that id";
    screens.graph.showsBlock = false;
    EXPECT_EQ(Run(0x0C07, 5, 100), 0) << "a graph without a block";
}

TEST_F(TrendFunctionsTest, ClearingTheBufferOfAMissingBlockSaysSo)
{
    GraphBlockManagerNull blocks;
    const SF::Argument a = SF::Argument::FromText(3, {});
    const SF::Argument b;
    EXPECT_EQ(SF::ClearGraphBuffer(&blocks)({0x0C14, a, b, nullptr, -1, 1, &completion}), 0);
    EXPECT_EQ(messages->texts, std::vector<std::string>{"Could not clear buffer: GraphBlock not found"});
}

} // namespace
