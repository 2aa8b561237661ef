// Curves over the current contents of tag arrays: columns, lengths, point limits and the
// coalesced refresh.

#include "TrendsTestSupport.h"

#include "objects/core/TagBinderAbs.h"
#include "platform/kit/CGUIException.h"
#include "platform/kit/CGUITimer.h"
#include "trends/TagArrayGraphData.h"

namespace {

using namespace TrendsTest;

// Arrays of the table: 0 ten int16 from 100, 1 eight int16 from 110, 2 five int16 from 120,
// 3 two strings from 130.
enum ArrayId : std::uint32_t { Ten = 0, Eight = 1, Five = 2, Strings = 3, Unknown = 9 };

// Plots tag arrays as they stand now, without recording: columns read the tags on demand, and a
// changed tag leads to a delayed scale update of the registered graphs. Binder connects the data's
// observer to the tags, Graph counts the updates that arrive, and Painter limits how many points a
// column shows. The fixture gives each numeric tag its own id as value, so a value read back names
// the tag it came from. Changes pass through the GUI calls first and then through the timer, and a
// test has to run both.
class Binder : public TagBinderAbs {
public:
    void AddTagObserver(TagValue* tag, UpdateObserver* observer) override
    {
        tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(observer));
    }
    void RemoveTagObserver(TagValue* tag, UpdateObserver* observer) override { tag->GetData()->RemoveObserver(observer); }
};

// Stands in for a viewer and counts UpdateScales alone; the other notifications are accepted and
// dropped.
class Graph : public GraphViewerAbs {
public:
    void PostRefresh() override {}
    void PostReset() override {}
    void SetAutoScale(bool) override {}
    void Invalidate() override {}
    void UpdateScales() override { ++scaleUpdates; }
    int scaleUpdates = 0;
};

// A column asks its owner for this limit when it is read, so the owner must outlive the reads.
class Painter : public GraphColumnOwner {
public:
    explicit Painter(std::uint32_t limit) : m_limit(limit) {}
    std::uint32_t GetPointLimit() const override { return m_limit; }

private:
    std::uint32_t m_limit;
};

class TagArrayGraphDataTest : public TrendsFixture {
protected:
    void SetUp() override
    {
        TrendsFixture::SetUp();
        // Makes room for ids 100 to 139 before values are set there. Ids 118 and 119 get a tag but
        // belong to no array.
        TagRegistry::Instance().AppendBucket(100, 40);
        for (std::uint32_t id = 100; id < 125; ++id) {
            AddNumeric<std::int16_t>(id, static_cast<std::int16_t>(id));
        }
        for (std::uint32_t id = 130; id < 132; ++id) {
            TagRegistry::Instance().SetValue(
                id, TagRegistry::ValueWord::Owned(std::make_unique<StringTagValue>(8, DataModel::StrEncoding::Utf8)));
        }
        // The order matters: the position in the table is the array id that ArrayId names.
        table.Add({100, 10});
        table.Add({110, 8});
        table.Add({120, 5});
        table.Add({130, 2});
    }

    // The default config has axis kind 7, first value 1000 and step 10. Create may return null, so
    // a test with a refused setup must check the pointer.
    std::unique_ptr<TagArrayGraphData> Data(std::vector<std::uint32_t> y, std::vector<std::uint32_t> x = {},
                                            bool perArray = false, TagArrayGraphConfig config = {7, 1000, 10})
    {
        return TagArrayGraphData::Create(&binder, table, config, perArray, y, x);
    }

    GraphArrayTable table;
    Binder binder;
};

// Age 0 is the last shown position, so ages run against the array: of ten elements, age 0 is
// position 9 and its X is 1000 + 9 * 10 = 1090. Axis kind 3 gives the bare position instead.
TEST_F(TagArrayGraphDataTest, IndexColumnAndPointLimitCountBackFromTheLastShownElement)
{
    auto data = Data({Ten});
    GraphColumn& x = *data->GetXColumn(false);
    GraphColumn& y = *data->FindColumn(Ten, false);
    EXPECT_EQ(x.GetValue(0), 1000.0 + 9 * 10);
    EXPECT_EQ(x.GetValue(9), 1000.0);
    EXPECT_EQ(x.GetValue(10), 0.0);
    EXPECT_EQ(y.GetValue(0), 109.0) << "age 0 is position 9";
    EXPECT_EQ(Data({Ten}, {}, false, {3, 1000, 10})->GetXColumn(false)->GetValue(0), 9.0) << "axis kind 3";

    const Painter four(4);
    // A limit of 4 keeps positions 0 to 3, the start of the array and not its end. Age 0 becomes
    // position 3, hence 103 and X 1030, and age 4 is already outside.
    y.SetOwner(&four);
    x.SetOwner(&four);
    EXPECT_EQ(y.GetValue(0), 103.0);
    EXPECT_EQ(y.GetValue(3), 100.0);
    EXPECT_EQ(y.GetValue(4), 0.0);
    EXPECT_EQ(x.GetValue(0), 1030.0);
    EXPECT_EQ(x.GetValue(4), 0.0);
    EXPECT_EQ(data->GetInterval(), 1);
    EXPECT_EQ(data->FindColumn(Unknown, false), nullptr);
}

// Without the flag, a column is as long as the longest array seen up to it, so the order of the
// arrays counts. With the flag, an array is matched with its own X array, and both take the longer
// length.
TEST_F(TagArrayGraphDataTest, ColumnLengthsWithAndWithoutThePerArrayFlag)
{
    const struct {
        const char* what;
        std::vector<std::uint32_t> y;
        std::vector<std::uint32_t> x;
        bool perArray;
        std::vector<std::uint32_t> lengths; // by column position
    } cases[] = {
        {"8 then 5: both as long as the longest so far", {Eight, Five}, {}, false, {8, 8}},
        {"5 then 8: the first is shorter", {Five, Eight}, {}, false, {5, 8}},
        {"per array: 5 paired with an X of 8", {Five}, {Eight}, true, {8, 8}},
    };
    for (const auto& c : cases) {
        auto data = Data(c.y, c.x, c.perArray);
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            ASSERT_NE(data->ColumnAt(i), nullptr) << c.what << " " << i;
            EXPECT_EQ(data->ColumnAt(i)->GetCount(), c.lengths[i]) << c.what << " " << i;
        }
    }
    auto eightFive = Data({Eight, Five});
    GraphColumn& five = *eightFive->ColumnAt(1);
    // The column is 8 long but the array has 5 elements: ages 0 to 2 are positions 7 to 5, which
    // do not exist, and age 3 is position 4, the tag with 124.
    EXPECT_EQ(five.GetValue(0), 0.0) << "positions 5 to 7 of the shorter array read 0";
    EXPECT_EQ(five.GetValue(2), 0.0);
    EXPECT_EQ(five.GetValue(3), 124.0);
    EXPECT_EQ(eightFive->GetXColumn(false)->GetCount(), 8u);
}

// Three outcomes to keep apart: a string array throws, too many X arrays give null, and an unknown
// array leaves an empty place so that the columns after it keep their positions.
TEST_F(TagArrayGraphDataTest, RefusedConfigurations)
{
    EXPECT_THROW(Data({Strings}), CGUIException);
    EXPECT_EQ(Data({Ten}, {Eight, Five}), nullptr) << "more X arrays than Y arrays";
    auto unknown = Data({Unknown, Ten});
    EXPECT_EQ(unknown->ColumnAt(0), nullptr);
    EXPECT_NE(unknown->ColumnAt(1), nullptr);
}

// The first change starts the 100 ms and later ones do not restart it; otherwise a steadily
// changing array would never be redrawn.
TEST_F(TagArrayGraphDataTest, ThirtyChangesWithin50MsGiveOneScaleUpdate100MsAfterTheFirst)
{
    auto data = Data({Ten});
    Graph graph;
    data->RegisterViewer(&graph, false);
    for (int i = 0; i < 30; ++i) {
        TagRegistry::Instance().Find(100 + static_cast<std::uint32_t>(i % 10))->SetFromInt32(i + 1000);
        RunGuiCalls();
        // Three steps of 16 ms spread the 30 changes over 48 ms.
        if (i % 10 == 9) {
            Os::AdvanceFakeTick(16);
        }
        CGUITimer::GetInstance().Process();
    }
    EXPECT_EQ(graph.scaleUpdates, 0);
    EXPECT_EQ(data->PendingUpdates(), 30u);
    // Brings the time since the first change to 48 + 51 = 99 ms, one short of the update; the next
    // single millisecond releases it.
    Os::AdvanceFakeTick(100 - 48 - 1);
    CGUITimer::GetInstance().Process();
    EXPECT_EQ(graph.scaleUpdates, 0);
    Os::AdvanceFakeTick(1);
    CGUITimer::GetInstance().Process();
    EXPECT_EQ(graph.scaleUpdates, 1);
    EXPECT_EQ(data->PendingUpdates(), 0u);
    // A long further wait shows that the timer fires once per batch and does not repeat.
    Os::AdvanceFakeTick(500);
    CGUITimer::GetInstance().Process();
    EXPECT_EQ(graph.scaleUpdates, 1);
    // Needed before graph goes out of scope, since the data holds a pointer to it. With the last
    // viewer gone the tags are no longer observed.
    data->UnregisterViewer(&graph, false);
    EXPECT_EQ(TagRegistry::Instance().Find(100)->GetData()->GetObserverCount(), 0u);
}

} // namespace
