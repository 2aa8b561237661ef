#pragma once
// The data of a trend graph whose curves show the current contents of tag arrays instead of a
// graph block's history: each curve plots the elements of a Y array against the elements of an X
// array, or against their positions. Nothing is copied or sampled: the columns read the element
// tags when the graph draws, and the data watches those tags so that the graph's scales are
// updated at most once per 100 ms after they change. GUI thread only.

#include "platform/kit/CGUIAnimatable.h"
#include "trends/GraphColumn.h"
#include "trends/GraphDataSource.h"

#include <cstdint>
#include <memory>
#include <vector>

class GraphArrayTable;
class TagBinderAbs;

// The fields of the trend graph's record that the data reads.
struct TagArrayGraphConfig {
    // 3: the X values are the element positions 0, 1, 2, ...; otherwise start + n x step.
    std::uint16_t xAxisKind = 0;
    std::uint32_t xStart = 0;
    std::uint32_t xStep = 1;
};

// The X values of curves without an X array.
class IndexColumn final : public GraphColumn {
public:
    IndexColumn(std::uint32_t capacity, std::uint32_t start, std::uint32_t step)
        : m_capacity(capacity), m_start(start), m_step(step)
    {
    }
    double GetValue(std::uint32_t age) const override;
    std::uint32_t GetCount() const override { return m_capacity; }
    std::uint32_t GetCapacity() const override { return m_capacity; }
    std::uint32_t AgeToSlot(std::uint32_t age) const override { return age; }

private:
    std::uint32_t m_capacity;
    std::uint32_t m_start;
    std::uint32_t m_step;
};

// The elements of one array; age 0 is the last element shown.
class TagArrayColumn : public GraphColumn {
public:
    TagArrayColumn(std::uint32_t length, std::vector<TagValue*> elements, std::uint32_t shownLength);

    double GetValue(std::uint32_t age) const override;
    std::uint32_t GetCount() const override { return m_length; }
    std::uint32_t GetCapacity() const override { return m_length; }
    bool IsValueColumn() const override { return true; }
    std::uint32_t AgeToSlot(std::uint32_t age) const override { return age; }

    // The column of the first element's value type; throws CGUIException "Unsupported array tag
    // value type" (after a log line on "GraphBlock") for bit, string and duration elements.
    static std::unique_ptr<TagArrayColumn> Make(std::uint32_t length, std::vector<TagValue*> elements,
                                                std::uint32_t shownLength);

protected:
    TagValue* FirstElement() const { return m_count > 0 ? m_elements.front() : nullptr; }
    bool HasPositions() const { return m_length > 0; }

private:
    std::uint32_t m_length;
    std::vector<TagValue*> m_elements;
    std::uint32_t m_count;
    std::uint32_t m_shownLength;
};

class TagArrayGraphData final : public GraphDataSource, private CGUIAnimatable {
public:
    static constexpr std::uint16_t RefreshDelayMs = 100;

    // Null, after a log line, for more X arrays than Y arrays (their positions could not be laid
    // out); throws as TagArrayColumn::Make does.
    static std::unique_ptr<TagArrayGraphData> Create(TagBinderAbs* owner, const GraphArrayTable& arrays,
                                                     const TagArrayGraphConfig& config, bool perArrayLength,
                                                     const std::vector<std::uint32_t>& yArrays,
                                                     const std::vector<std::uint32_t>& xArrays);
    TagArrayGraphData(TagBinderAbs* owner, const GraphArrayTable& arrays, const TagArrayGraphConfig& config,
                      bool perArrayLength, const std::vector<std::uint32_t>& yArrays,
                      const std::vector<std::uint32_t>& xArrays);
    ~TagArrayGraphData() override;

    void RegisterViewer(GraphViewerAbs* graph, bool viewer) override;
    void UnregisterViewer(GraphViewerAbs* graph, bool viewer) override;
    GraphColumn* GetXColumn(bool viewer) override;
    GraphColumn* FindColumn(std::uint32_t arrayId, bool viewer) override;
    void Reset() override {}
    // Seconds, unlike the graph blocks' milliseconds.
    std::int64_t GetInterval() const override { return GetIntervalOperand().ToMilliseconds() / 1000; }

    std::uint32_t PendingUpdates() const { return m_pending; }
    // The column at a curve position: Y columns from 0, X columns from the tag count.
    GraphColumn* ColumnAt(std::size_t position) const;

protected:
    void OnUpdate(DataModel::DataAbs* data) override;

private:
    void DoAnimate() override;
    void BuildColumns(const GraphArrayTable& arrays, const std::vector<std::uint32_t>& ids, std::size_t firstPosition,
                      const std::vector<std::uint32_t>& lengths, bool perArrayLength);

    TagBinderAbs* m_owner;
    GraphViewerAbs* m_graph = nullptr;
    std::unique_ptr<IndexColumn> m_indexColumn;
    std::vector<std::unique_ptr<TagArrayColumn>> m_columns;
    std::uint32_t m_pending = 0;
    std::vector<std::uint32_t> m_arrayIds;
    std::vector<std::vector<TagValue*>> m_elementTags;
    std::vector<TagArrayColumn*> m_builtColumns;
};
