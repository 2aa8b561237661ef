// A trend legend record (type 1027) read from a screen file through a control factory that makes
// legends with MakeTrendLegend: the legend finds the trend graph of its screen by the record's
// object id when the screen is activated, and lists its curves in rows of the record's height.

#include "objects/core/ScreenObjectBases.h"
#include "objects/periphery/TrendGraphAbs.h"
#include "objects/periphery/TrendLegend.h"
#include "objects/periphery/TrendLegendRow.h"
#include "objects/reading/ControlReaders.h"
#include "tests/fixtures/ControlScreenReading.h"

#include <gtest/gtest.h>

namespace LegendControls = ProjectWriter::ControlRecords;

namespace {

// A trend graph of two curves on a plain screen object.
class LegendGraphObject final : public ScreenObjectBase, public TrendGraphAbs {
public:
    // Only the second curve gets a colour here; the first keeps the record's default.
    LegendGraphObject(CGUICompositeObject* parent, TagBinderAbs* binder, const CGUIRect& rect)
        : ScreenObjectBase(parent, binder)
    {
        SetObjectRect(*this, rect);
        m_curves[1].colour = 0xFF00FF00u;
    }
    int32_t GetObjectId() const override { return ScreenObjectBase::GetObjectId(); }
    uint16_t GetCurveCount() const override { return 2; }
    const TrendCurveRecord* GetCurveRecord(uint32_t index) const override
    {
        // The limit matches GetCurveCount: indices 0 and 1 have a record, from 2 on there is none.
        return index < 2 ? &m_curves[index] : nullptr;
    }
    // Flags, mask and scaling do nothing here, because the test looks only at how the graph is
    // found and how the rows are laid out.
    uint8_t GetCurveFlag(uint32_t) const override { return 0; }
    void SetMaskBit(uint32_t) override {}
    void ClearMaskBit(uint32_t) override {}
    void ToggleMaskBit(uint32_t) override {}
    bool TestMaskBit(uint32_t) const override { return false; }
    void UpdateScales() override {}
    void RequestScaleUpdate(bool) override {}
    void InvalidatePlot() override {}
    void SetAutoScale(bool) override {}

private:
    TrendCurveRecord m_curves[2];
};

// Trend graphs and scroll screens are the two kinds made here; other records get whatever the null
// factory answers.
class LegendScreenControls final : public ScreenControlFactoryNull {
public:
    MadeControl CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord&) override
    {
        const RecordRect& r = context.read.header.rect;
        // The rectangle is given by its two corners, not by corner and size. The new graph is
        // attached to the parent of the reading context, and the result only points at it.
        auto* graph = new LegendGraphObject(context.parent, context.tagBinder,
                                            CGUIRect(r.FixedX1(), r.FixedY1(), r.FixedX2(), r.FixedY2()));
        return {&graph->Common(), graph, false};
    }
    MadeControl CreateScrollScreen(const SerializedItemContext& context, const ScrollScreenRecord& record) override
    {
        // The legend arrives through the scroll screen call, so the record written by ScrollScreen
        // below ends up as a TrendLegend.
        return MakeTrendLegend(context, record);
    }
};

class TrendLegendReaderTest : public testing::Test, protected TestSupport::ControlScreenReading {
protected:
    TrendLegendReaderTest()
    {
        screen.Settings().kind = 2;
        RegisterControlReaders(readers, std::make_shared<LegendScreenControls>(), nullptr);
    }
    // The gesture registry is static and would otherwise carry over into the next test.
    ~TrendLegendReaderTest() override { TouchGestureRegistry::Destroy(); }
};

} // namespace

TEST_F(TrendLegendReaderTest, TheLegendListsTheCurvesOfTheGraphItsRecordNames)
{
    ProjectWriter::ObjectRecord graph = LegendControls::TrendGraph(Box(0, 0, 100, 50), {});
    // This number is what a legend's value must equal to find the graph.
    graph.Header().objectNumber = 9;
    screen.Add(std::move(graph));
    LegendControls::ScrollScreenFields named;
    // The value is the id of the graph and the byte value the row height in pixels.
    named.value = 9;
    named.byteValue = 20;
    named.flag = true;
    screen.Add(LegendControls::ScrollScreen(Box(0, 60, 100, 60), named));
    LegendControls::ScrollScreenFields orphan;
    // No object on the screen has the number 10, so this legend must stay without a list.
    orphan.value = 10;
    screen.Add(LegendControls::ScrollScreen(Box(100, 60, 100, 60), orphan));
    bool read = false;
    std::unique_ptr<SubscribedControl> shown = Read(read);
    ASSERT_TRUE(read);
    // Children keep the order in which the records were added: 0 is the graph, 1 the named legend,
    // 2 the orphan.
    auto* legend = dynamic_cast<TrendLegend*>(shown->GetChild(1));
    auto* lonely = dynamic_cast<TrendLegend*>(shown->GetChild(2));
    ASSERT_NE(legend, nullptr);
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(legend->GetTypeId(), 1027);

    // The lists are checked only after this call, since a legend looks for its graph on
    // activation.
    shown->Activate();
    ASSERT_NE(legend->GetView(), nullptr);
    EXPECT_EQ(legend->GetGraphObjectId(), 9);
    ASSERT_EQ(legend->GetView()->GetRowCount(), 2u);
    // Row 1 starts one row height down: 20 pixels, with 0x10000 units to a pixel.
    EXPECT_EQ(legend->GetView()->GetRow(1).GetRelYPos(), 20 * 0x10000);
    EXPECT_EQ(lonely->GetView(), nullptr) << "no graph with its id on the screen";
}
