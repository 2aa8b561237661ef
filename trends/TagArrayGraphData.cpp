/*
 * Presents arrays of tags as graph columns, with an array position taking the place of a sample's
 * age, counted from the end. The constructor builds the Y columns, then either X columns or one
 * computed index column. Registering a graph makes the object observe the element tags; their
 * changes start a timer, and its tick updates the graph once for all changes gathered until then.
 */
#include "trends/TagArrayGraphData.h"

#include "objects/core/TagBinderAbs.h"
#include "platform/kit/CGUIException.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "trends/GraphArrayTable.h"
#include "utility/Logging.h"

#include <algorithm>

double IndexColumn::GetValue(std::uint32_t age) const
{
    // Age 0 is the last point shown. With start 10, step 5 and 4 points shown, age 0 gives 10 + 3
    // * 5 = 25 and age 3 gives 10.
    const std::uint32_t shown = std::min(PointLimit(), m_capacity);
    // Without this test the unsigned subtraction below would wrap.
    if (age >= shown) {
        return 0.0;
    }
    return static_cast<double>(static_cast<std::uint32_t>(m_start + (shown - age - 1) * m_step));
}

// The count is taken from m_elements because the parameter has been moved from by then; m_elements
// must therefore stay declared before m_count. It is the number of elements before any padding.
TagArrayColumn::TagArrayColumn(std::uint32_t length, std::vector<TagValue*> elements, std::uint32_t shownLength)
    : m_length(length), m_elements(std::move(elements)), m_count(static_cast<std::uint32_t>(m_elements.size())),
      m_shownLength(shownLength)
{
    // The added places hold no tag and read as 0.
    if (m_elements.size() < m_length) {
        m_elements.resize(m_length, nullptr);
    }
}

double TagArrayColumn::GetValue(std::uint32_t age) const
{
    const std::uint32_t shown = std::min(PointLimit(), m_shownLength);
    // With 5 points shown and 3 elements, ages 0 and 1 fall on positions 4 and 3 and read as 0,
    // and age 2 is the last element. An age equal to `shown` wraps to the largest unsigned value,
    // which the test below catches.
    const std::uint32_t position = shown - age - 1;
    if (position >= m_count || position >= m_elements.size() || m_elements[position] == nullptr) {
        return 0.0;
    }
    return m_elements[position]->AsDouble();
}

namespace {

// The ranges of the first element tag, in the element type's conversion to double.
template <class T>
class TypedTagArrayColumn final : public TagArrayColumn {
public:
    using TagArrayColumn::TagArrayColumn;

    void GetLimitRange(double& low, double& high) const override
    {
        // The first element speaks for the whole array; when it gives no numeric value of type T,
        // the base class's range is used.
        const NumericValueBase<T>* first = Numeric();
        if (first == nullptr) {
            return GraphColumn::GetLimitRange(low, high);
        }
        low = static_cast<double>(first->GetLowLimit());
        high = static_cast<double>(first->GetHighLimit());
    }

    void GetValueRange(double& minimum, double& maximum) const override
    {
        const NumericValueBase<T>* first = Numeric();
        if (first == nullptr) {
            return GraphColumn::GetValueRange(minimum, maximum);
        }
        minimum = static_cast<double>(first->GetMinimum());
        maximum = static_cast<double>(first->GetMaximum());
    }

private:
    const NumericValueBase<T>* Numeric() const
    {
        // The cast yields null when the first element is of another type, so callers have to test
        // the result.
        return HasPositions() ? dynamic_cast<const NumericValueBase<T>*>(FirstElement()) : nullptr;
    }
};

// Boolean elements need no tag to ask for a range: with positions present it is fixed at 0 to 1.
class BoolTagArrayColumn final : public TagArrayColumn {
public:
    using TagArrayColumn::TagArrayColumn;

    void GetLimitRange(double& low, double& high) const override { Range(low, high); }
    void GetValueRange(double& minimum, double& maximum) const override { Range(minimum, maximum); }

private:
    void Range(double& low, double& high) const
    {
        if (!HasPositions()) {
            return GraphColumn::GetLimitRange(low, high);
        }
        low = 0.0;
        high = 1.0;
    }
};

template <class Column>
std::unique_ptr<TagArrayColumn> MakeColumn(std::uint32_t length, std::vector<TagValue*> elements, std::uint32_t shown)
{
    return std::make_unique<Column>(length, std::move(elements), shown);
}

} // namespace

std::unique_ptr<TagArrayColumn> TagArrayColumn::Make(std::uint32_t length, std::vector<TagValue*> elements,
                                                     std::uint32_t shownLength)
{
    // The type is read before the vector is moved into a column. An empty vector has no type and
    // ends in the exception below, so BuildColumns calls this only with at least one tag.
    const int code = elements.empty() ? TagTypeNone : elements.front()->GetTypeCode();
    switch (code) {
    case TagTypeBool: return MakeColumn<BoolTagArrayColumn>(length, std::move(elements), shownLength);
    case TagTypeInt8: return MakeColumn<TypedTagArrayColumn<std::int8_t>>(length, std::move(elements), shownLength);
    case TagTypeInt16: return MakeColumn<TypedTagArrayColumn<std::int16_t>>(length, std::move(elements), shownLength);
    case TagTypeInt32: return MakeColumn<TypedTagArrayColumn<std::int32_t>>(length, std::move(elements), shownLength);
    case TagTypeInt64: return MakeColumn<TypedTagArrayColumn<std::int64_t>>(length, std::move(elements), shownLength);
    case TagTypeUInt8: return MakeColumn<TypedTagArrayColumn<std::uint8_t>>(length, std::move(elements), shownLength);
    case TagTypeUInt16: return MakeColumn<TypedTagArrayColumn<std::uint16_t>>(length, std::move(elements), shownLength);
    case TagTypeUInt32: return MakeColumn<TypedTagArrayColumn<std::uint32_t>>(length, std::move(elements), shownLength);
    case TagTypeUInt64: return MakeColumn<TypedTagArrayColumn<std::uint64_t>>(length, std::move(elements), shownLength);
    case TagTypeFloat: return MakeColumn<TypedTagArrayColumn<float>>(length, std::move(elements), shownLength);
    case TagTypeDouble: return MakeColumn<TypedTagArrayColumn<double>>(length, std::move(elements), shownLength);
    default: break;
    }
    static const char* const text = "Unsupported array tag value type";
    if (IsLogLineEnabled(lq::Logger::Log::Error, "GraphBlock")) {
        LogLine(lq::Logger::Log::Error, "GraphBlock") << text << "\n";
    }
    // BuildColumns does not catch this, so an unsupported type ends the construction of the whole
    // data source and reaches the caller of Create.
    throw CGUIException(text);
}

std::unique_ptr<TagArrayGraphData> TagArrayGraphData::Create(TagBinderAbs* owner, const GraphArrayTable& arrays,
                                                             const TagArrayGraphConfig& config, bool perArrayLength,
                                                             const std::vector<std::uint32_t>& yArrays,
                                                             const std::vector<std::uint32_t>& xArrays)
{
    // X array i belongs to Y array i, so an X array beyond the last Y array would have no partner.
    // Fewer X arrays are accepted. Callers must be ready for the null result.
    if (xArrays.size() > yArrays.size()) {
        if (IsLogLineEnabled(lq::Logger::Log::Error, "GraphBlock")) {
            LogLine(lq::Logger::Log::Error, "GraphBlock") << "More X arrays (" << xArrays.size() << ") than Y arrays ("
                                                          << yArrays.size() << ")\n";
        }
        return nullptr;
    }
    return std::make_unique<TagArrayGraphData>(owner, arrays, config, perArrayLength, yArrays, xArrays);
}

TagArrayGraphData::TagArrayGraphData(TagBinderAbs* owner, const GraphArrayTable& arrays,
                                     const TagArrayGraphConfig& config, bool perArrayLength,
                                     const std::vector<std::uint32_t>& yArrays, const std::vector<std::uint32_t>& xArrays)
    : GraphDataSource(0, TimeOperand::Seconds(1),
                      static_cast<std::uint8_t>(std::min<std::size_t>(std::max(yArrays.size(), xArrays.size()), 255))),
      m_owner(owner)
{
    // A pair is as long as its longer array: a Y array of 10 with an X array of 12 gives 12. A Y
    // array without a partner keeps its own length.
    std::vector<std::uint32_t> lengths(yArrays.size());
    for (std::size_t i = 0; i < yArrays.size(); ++i) {
        lengths[i] = arrays.GetElementCount(yArrays[i]);
        if (i < xArrays.size()) {
            lengths[i] = std::max<std::uint32_t>(lengths[i], arrays.GetElementCount(xArrays[i]));
        }
    }
    // Y columns come first and X columns start at GetTagCount(), the first position passed to the
    // second BuildColumns call.
    m_columns.resize(xArrays.empty() ? GetTagCount() : 2u * GetTagCount());
    BuildColumns(arrays, yArrays, 0, lengths, perArrayLength);
    if (!xArrays.empty()) {
        BuildColumns(arrays, xArrays, GetTagCount(), lengths, perArrayLength);
    } else if (config.xAxisKind == 3) {
        // Created after the Y columns, since BuildColumns has by then raised the capacity to the
        // largest element count. This kind ignores the configured start and step and counts 0, 1,
        // 2.
        m_indexColumn = std::make_unique<IndexColumn>(GetCapacity(), 0, 1);
    } else {
        m_indexColumn = std::make_unique<IndexColumn>(GetCapacity(), config.xStart, config.xStep);
    }
}

void TagArrayGraphData::BuildColumns(const GraphArrayTable& arrays, const std::vector<std::uint32_t>& ids,
                                     std::size_t firstPosition, const std::vector<std::uint32_t>& lengths,
                                     bool perArrayLength)
{
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // m_arrayIds, m_builtColumns and m_elementTags each get one entry per array, in the same
        // order; FindColumn relies on the first two staying in step.
        m_arrayIds.push_back(ids[i]);
        const std::uint32_t count = arrays.GetElementCount(ids[i]);
        SetCapacity(std::max(GetCapacity(), count));
        const std::uint32_t first = arrays.GetFirstTagId(ids[i]);
        std::vector<TagValue*> found;
        // The element tags of an array have consecutive ids from its first one on.
        for (std::uint32_t n = 0; n < count; ++n) {
            if (TagValue* tag = TagRegistry::Instance().Find(first + n)) {
                found.push_back(tag);
            }
        }
        // `lengths` is indexed by pair, so an X array gets the same length as its Y array.
        const std::uint32_t positionLength = i < lengths.size() ? lengths[i] : count;
        const std::uint32_t length = perArrayLength ? positionLength : GetCapacity();
        const std::uint32_t shown = perArrayLength ? positionLength : std::max(length, positionLength);
        if (found.empty()) {
            // An array without tags still takes its place in the lists, with a null column; its
            // entry in m_columns stays null too.
            m_builtColumns.push_back(nullptr);
            m_elementTags.emplace_back();
            continue;
        }
        // Copied before the next statement moves `found` away; observers are added and removed
        // through this copy.
        m_elementTags.push_back(found);
        std::unique_ptr<TagArrayColumn> column = TagArrayColumn::Make(length, std::move(found), shown);
        // A plain pointer beside the owning one in m_columns. It has to be taken before the move
        // empties `column`, and stays valid as long as that entry is not replaced.
        m_builtColumns.push_back(column.get());
        m_columns[firstPosition + i] = std::move(column);
    }
}

TagArrayGraphData::~TagArrayGraphData()
{
    if (IsAnimationTimerRunning()) {
        StopAnimationTimer();
    }
    // A graph that did not unregister leaves no observer behind in its owner.
    if (m_graph != nullptr) {
        // This goes through m_owner, so the owner must still exist when a graph is registered at
        // this point.
        UnregisterViewer(m_graph, false);
    }
}

// Holds one graph at a time: a further call replaces it and adds the observers again. Without an
// owner the graph is remembered but no changes arrive through observers.
void TagArrayGraphData::RegisterViewer(GraphViewerAbs* graph, bool)
{
    m_graph = graph;
    if (m_owner == nullptr) {
        return;
    }
    for (const auto& elements : m_elementTags) {
        for (TagValue* tag : elements) {
            m_owner->AddTagObserver(tag, this);
        }
    }
}

// The viewer passed in is not compared with the registered one; whichever graph is held is
// dropped. The loops run over the same tags as in RegisterViewer, so each observer added there is
// removed here.
void TagArrayGraphData::UnregisterViewer(GraphViewerAbs*, bool)
{
    if (m_owner != nullptr) {
        for (const auto& elements : m_elementTags) {
            for (TagValue* tag : elements) {
                m_owner->RemoveTagObserver(tag, this);
            }
        }
    }
    m_graph = nullptr;
}

// Null when X arrays were given; their columns are then reached by array id or position.
GraphColumn* TagArrayGraphData::GetXColumn(bool)
{
    return m_indexColumn.get();
}

// The first entry with this id wins, so an array used for both Y and X yields its Y column. Null
// means an unknown id or an array without tags.
GraphColumn* TagArrayGraphData::FindColumn(std::uint32_t arrayId, bool)
{
    for (std::size_t i = 0; i < m_arrayIds.size(); ++i) {
        if (m_arrayIds[i] == arrayId) {
            return m_builtColumns[i];
        }
    }
    return nullptr;
}

GraphColumn* TagArrayGraphData::ColumnAt(std::size_t position) const
{
    return position < m_columns.size() ? m_columns[position].get() : nullptr;
}

void TagArrayGraphData::OnUpdate(DataModel::DataAbs*)
{
    // Only the first change starts the timer; later ones do not push it back. If 50 elements
    // change before it fires, m_pending reaches 50 and the graph is updated once.
    if (!IsAnimationTimerRunning()) {
        StartAnimationTimer(RefreshDelayMs);
    }
    ++m_pending;
}

void TagArrayGraphData::DoAnimate()
{
    if (m_graph != nullptr) {
        m_graph->UpdateScales();
    }
    // Stopping the timer makes it fire once per batch; the next change starts it again. The graph
    // may have unregistered meanwhile, hence the null test above.
    StopAnimationTimer();
    m_pending = 0;
}
