#include "trends/TrendGraph.h"

#include "objects/reading/CompositeRecord.h"
#include "objects/reading/ControlRecords.h"
#include "platform/kit/EcString.h"
#include "platform/os/Clock.h"
#include "platform/kit/CGUITimer.h"
#include "project/GraphBlockManagerAbs.h"
#include "trends/GraphLayout.h"
#include "platform/kit/CGUIException.h"
#include "trends/GraphMenu.h"
#include "trends/GraphRegistry.h"
#include "objects/text/PageTextTarget.h"
#include "objects/pictures/PictureObject.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "trends/ColumnReducer.h"
#include "trends/GraphBlock.h"
#include "trends/PlotClip.h"
#include "trends/SampleRunWalker.h"
#include "trends/GraphBlockManager.h"
#include "trends/GraphBlockSettings.h"
#include "trends/TagArrayGraphData.h"
#include "utility/Exceptions.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kAxisColour = 0xFF303030;
constexpr uint32_t kGridColour = 0xFFD8D8D8;
constexpr double kDefaultWindowMs = 60000.0;
// Milliseconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifferenceMs = 11644473600000LL;
// Zoom limits of the time window: four sample periods, ten years.
constexpr double kMaximumWindowMs = 315360000000.0;
constexpr uint16_t kAutoScale = 0x80;

// Pixels from the plot's edge of a single point (a marker, a bar, a threshold row). One far
// outside the plot stands just beyond it, at most a plot's extent away, so that its pixel stays
// an int32; lines and areas are cut to the plot instead (PlotClip).
int32_t PlotOffset(double offset, double extent)
{
    return static_cast<int32_t>(std::clamp(offset, -extent, 2.0 * extent));
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

double F64(const uint8_t* p)
{
    double value = 0;
    std::memcpy(&value, p, sizeof value);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

TrendGraphLayout TrendGraphLayout::FromHeader(const std::array<std::uint8_t, 256>& h)
{
    TrendGraphLayout l;
    l.blockId = U16(&h[0]);
    l.flags = h[4];
    l.sourceMode = h[5];
    l.chartType = h[7];
    l.menuButtons = h[6];
    l.menuColour = U32(&h[28]);
    l.leftAxis = (h[8] & 0x01) != 0;
    l.rightAxis = (h[8] & 0x02) != 0;
    l.windowSeconds = U32(&h[12]);
    l.plotColour = U32(&h[20]);
    l.backgroundColour = U32(&h[24]);
    l.leftMin = F64(&h[52]);
    l.leftMax = F64(&h[60]);
    l.rightMin = F64(&h[68]);
    l.rightMax = F64(&h[76]);
    l.axisFlags = {U16(&h[84]), U16(&h[86]), U16(&h[88])};
    l.indicatorColour = U32(&h[200]);
    l.endMarginPercent = h[9];
    l.rulerMode = h[248];
    l.labelMode = U16(&h[90]);
    l.xStart = U32(&h[212]);
    l.xStep = U32(&h[216]);
    l.rulerSaveTag = U32(&h[240]);
    l.rulerEnableTag = U32(&h[244]);
    l.rulerWidth = std::max<uint8_t>(1, h[249]);
    if (U32(&h[252]) != 0) {
        l.rulerColour = U32(&h[252]);
    }
    return l;
}

TrendGraph::TrendGraph(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                       const std::array<std::uint8_t, 256>& raw, const std::vector<std::vector<std::uint8_t>>& curves,
                       GraphBlockManagerAbs* blocks, bool containerFlag)
    : DraggableObjectBase(parent, header.Rect()), m_common(this, tagBinder), m_layout(TrendGraphLayout::FromHeader(raw)),
      m_frameStyle(header.frameStyle), m_containerFlag(containerFlag),
      m_left(m_layout.leftMin, m_layout.leftMax), m_right(m_layout.rightMin, m_layout.rightMax)
{
    m_mask.set();
    m_mask.reset(255);
    // Inside a container the graph starts without following new samples.
    m_autoScroll = !containerFlag;
    m_left.SetAutoScale((m_layout.axisFlags[1] & kAutoScale) != 0);
    m_right.SetAutoScale((m_layout.axisFlags[2] & kAutoScale) != 0);
    try {
        if (m_layout.leftAxis) {
            m_leftRange = MakeAxisRange(raw, 52, 33);
            m_left.Configure(m_leftRange.min.Read(), m_leftRange.max.Read());
        }
        if (m_layout.rightAxis) {
            m_rightRange = MakeAxisRange(raw, 68, 34);
            m_right.Configure(m_rightRange.min.Read(), m_rightRange.max.Read());
        }
        if (IsXYGraph()) {
            m_xRange = MakeAxisRange(raw, 36, 32);
        }
    } catch (...) {
        UnbindTags();
        throw;
    }
    // Without touch navigation a tap still opens the menu; drags, double taps and gestures do nothing.
    NotHitTestable = 0;
    SetFocussable(false);
    Rnd::FontRequest font;
    font.size = 11;
    m_fontId = LookUpRunnerFont(font);
    const GraphAxes::Horizontal below = IsXYGraph()          ? GraphAxes::Horizontal::Values
                                        : IsDataArrayGraph() ? GraphAxes::Horizontal::Positions
                                                             : GraphAxes::Horizontal::Time;
    m_axes.Configure(raw, below, CurvePainter::ChartOf(m_layout.chartType) == CurvePainter::Chart::Bars, m_fontId,
                     kAxisColour, kGridColour);
    m_axes.ApplySteps(m_left, m_right);
    m_left.SetPercent(m_axes.Left().config.percent);
    m_right.SetPercent(m_axes.Right().config.percent);

    const bool viewer = m_layout.sourceMode == 1;
    // An X/Y graph reads a data array only with source mode 3; a time trend never does.
    const bool arrays = IsXYGraph() ? m_layout.sourceMode == 3 : m_layout.sourceMode >= 2;
    if (arrays) {
        MakeArrayData(blocks, curves);
    } else {
        FindBlock(blocks);
    }
    if (m_source != nullptr) {
        m_times = m_source->GetXColumn(viewer);
    }
    // The time labels in the record's format (its name-table id at 16-19).
    const std::string format = m_block != nullptr ? m_block->GetSettings().GetTagName(U32(&raw[16])) : std::string();
    if (!IsXYGraph() && !IsDataArrayGraph() && !format.empty()) {
        m_timeFormat = GraphTimeFormat::FromText(format, true);
    }
    CheckRanges();
    if (IsXYGraph()) {
        m_autoScroll = false;
        m_window = {m_xRange.min.Read(), m_xRange.max.Read()};
        m_xFit.Configure(m_window.start, m_window.end);
        m_xFit.SetAutoScale(true);
    } else if (m_arrayData) {
        SetIndexWindow();
        BindLabelList();
    } else {
        const double length = m_layout.windowSeconds != 0 ? m_layout.windowSeconds * 1000.0 : kDefaultWindowMs;
        // Until samples come, the window starts now.
        m_window.start = static_cast<double>(Os::DeviceClock::Instance().NowUtcMilliseconds() + kEpochDifferenceMs);
        m_window.end = m_window.start + length;
        InitWindow();
    }

    for (std::size_t i = 0; i < curves.size(); ++i) {
        if (IsXYGraph()) {
            AddXYCurve(curves[i], i, viewer);
        } else {
            AddCurve(curves[i], viewer);
        }
    }
    try {
        MakeRuler();
    } catch (...) {
        UnbindTags();
        throw;
    }
    m_common.SetScreenHooks([this] { OnActivating(); }, [this] { OnDeactivated(); });
    m_common.SetReaction([this](DataModel::DataAbs* changed) {
        if (m_ruler && m_rulerEnableTag != nullptr && (changed == nullptr || m_rulerEnableTag->GetData() == changed)) {
            m_ruler->SetEnabled(m_rulerEnableTag->AsDouble() != 0.0);
            UpdateScales();
        }
        if (m_listTag != nullptr && (changed == nullptr || m_listTag->GetData() == changed)) {
            m_labels = SplitLabelList(m_listTag->ToString());
        }
        double min = 0.0;
        double max = 0.0;
        if (changed != nullptr) {
            for (const auto& [range, scale] : {std::pair{&m_leftRange, &m_left}, std::pair{&m_rightRange, &m_right}}) {
                if (FollowRangeTag(*range, changed, min, max)) {
                    scale->Configure(min, max);
                    UpdateScales();
                }
            }
            // The zoom factor stays, as the value axes keep theirs: a double tap after the change
            // gives the new range back rather than zooming in again.
            if (FollowRangeTag(m_xRange, changed, min, max)) {
                m_window = {min, max};
                m_xFit.Configure(min, max);
                UpdateScales();
            }
        }
        ApplyVisibility(changed);
        Invalidate();
    });
}

TrendGraph::AxisRange TrendGraph::MakeAxisRange(const std::array<std::uint8_t, 256>& raw, std::size_t at,
                                                std::size_t flagsAt)
{
    // Bit 0: the minimum is a tag, bit 1: its constant is a double; bits 2 and 3 the same for the maximum.
    const std::uint8_t flags = raw[flagsAt];
    const AxisOperand::TagLookup lookup = [this](std::uint32_t id) {
        return Bind(id);
    };
    AxisRange range;
    range.min = AxisOperand::FromRecord(&raw[at], (flags & 0x01) != 0, (flags & 0x02) != 0, lookup);
    range.max = AxisOperand::FromRecord(&raw[at + 8], (flags & 0x04) != 0, (flags & 0x08) != 0, lookup);
    const double min = range.min.Read();
    const double max = range.max.Read();
    // An empty or backwards range is repaired in a bound tag, the maximum first; two constants
    // get the maximum the minimum + 1, so that no axis divides by a range of no width.
    if (!(max > min)) {
        if (range.max.IsTag()) {
            range.maxWritten = range.max.Write(min + 1.0);
        } else if (range.min.IsTag()) {
            range.minWritten = range.min.Write(max - 1.0);
        } else {
            range.max = AxisOperand(min + 1.0);
        }
        range.repaired = true;
    }
    range.repaired = range.repaired || !range.min.IsNumber() || !range.max.IsNumber();
    return range;
}

void TrendGraph::CheckRanges()
{
    for (const AxisRange* range : {&m_leftRange, &m_rightRange, &m_xRange}) {
        if (range->repaired) {
            SystemMessage::PostError(kInvalidRange, SystemMessage::Action::None);
            return;
        }
    }
}

bool TrendGraph::FollowRangeTag(AxisRange& range, DataModel::DataAbs* changed, double& min, double& max)
{
    const bool minChanged = range.min.IsTag() && range.min.Tag()->GetData() == changed;
    const bool maxChanged = range.max.IsTag() && range.max.Tag()->GetData() == changed;
    if (!minChanged && !maxChanged) {
        return false;
    }
    // The echo of the axis's own write.
    bool& written = minChanged ? range.minWritten : range.maxWritten;
    if (written) {
        written = false;
        return false;
    }
    min = range.min.Read();
    max = range.max.Read();
    // The operator (or the PLC) sees the end the axis chose instead of the one given.
    const auto repaired = [](const char* end, double value) {
        SystemMessage::PostError(std::string(kInvalidRange) + ": the " + end + " is set to " +
                                     NumericLabelFormatter(0, "").FormatValue(value),
                                 SystemMessage::Action::None);
    };
    if (minChanged && min >= max) {
        min = max - 1.0;
        range.minWritten = range.min.Write(min);
        repaired("minimum", min);
    } else if (maxChanged && max <= min) {
        max = min + 1.0;
        range.maxWritten = range.max.Write(max);
        repaired("maximum", max);
    }
    return true;
}

void TrendGraph::KeepMovedRange(AxisRange& range, double min, double max) { range.moved = std::pair{min, max}; }

void TrendGraph::WriteMovedRanges()
{
    std::vector<OperatorWrite::Change> changes;
    // The echo flags of the tags the write changes: their change, or the old value put back,
    // comes to the reaction as a change of its own.
    std::vector<bool*> echoes;
    for (AxisRange* range : {&m_leftRange, &m_rightRange, &m_xRange}) {
        if (!range->moved) {
            continue;
        }
        const auto [min, max] = *range->moved;
        range->moved.reset();
        for (const auto& [operand, value, written] : {std::tuple{&range->min, min, &range->minWritten},
                                                      std::tuple{&range->max, max, &range->maxWritten}}) {
            if (std::optional<OperatorWrite::Change> change = operand->ChangeTo(value)) {
                changes.push_back(std::move(*change));
                echoes.push_back(written);
            }
        }
    }
    if (changes.empty()) {
        return;
    }
    const OperatorWrite::Outcome outcome = m_rangeWrites.Write(changes);
    if (outcome == OperatorWrite::Outcome::Written || outcome == OperatorWrite::Outcome::NotWritten) {
        for (bool* written : echoes) {
            *written = true;
        }
    }
}

void TrendGraph::PanValueAxes(double fraction)
{
    if (fraction == 0.0) {
        return;
    }
    // Moving the curves up or down stops every axis following its data, as a zoom does.
    m_xAutoScale = false;
    const auto pan = [fraction](AxisScale& scale) {
        const double d = fraction * (scale.Max() - scale.Min());
        scale.SetAutoScale(false);
        scale.SetBounds(scale.Min() + d, scale.Max() + d);
    };
    if (m_layout.leftAxis) {
        pan(m_left);
        KeepMovedRange(m_leftRange, m_left.Min(), m_left.Max());
    }
    if (m_layout.rightAxis) {
        pan(m_right);
        KeepMovedRange(m_rightRange, m_right.Min(), m_right.Max());
    }
}

void TrendGraph::FindBlock(GraphBlockManagerAbs* blocks)
{
    GraphBlockAbs* found = blocks != nullptr ? blocks->FindGraphBlock(m_layout.blockId) : nullptr;
    m_block = dynamic_cast<GraphBlock*>(found);
    m_source = m_block;
    if (m_block == nullptr) {
        SystemMessage::PostErrorWithCode("Graph block not found", m_layout.blockId, SystemMessage::Action::None);
    }
}

void TrendGraph::AddCurve(const std::vector<std::uint8_t>& bytes, bool viewer)
{
    if (bytes.size() < TrendGraphRecord::kLongCurveSize) {
        return;
    }
    Curve curve = NewCurve(bytes, {0, 20, 36, 28}, CurveStyle::FromRecord(bytes));
    curve.rightAxis = (bytes[8] & 0x08) != 0 && m_layout.rightAxis;
    if (curve.style.rulerTagId != 0xFFFFFFFF) {
        curve.rulerTag = TagRegistry::Instance().Find(curve.style.rulerTagId);
    }
    if (m_source != nullptr) {
        curve.values = m_source->FindColumn(curve.tagId, viewer);
        if (curve.values != nullptr && m_block != nullptr && curve.record.textId == -1) {
            curve.record.textId = curve.values->GetNameId();
        }
        if (viewer) {
            AddCurveName(curve.values);
        }
    }
    KeepCurve(curve);
}

TrendGraph::Curve TrendGraph::NewCurve(const std::vector<std::uint8_t>& bytes, const CurveOffsets& at,
                                       const CurveStyle& style)
{
    Curve curve;
    curve.tagId = U32(&bytes[at.tag]);
    curve.record.flags = bytes[8];
    curve.record.lineWidth = std::max<uint8_t>(1, bytes[10]);
    curve.record.colour = U32(&bytes[at.colour]);
    curve.visibilityTagId = U32(&bytes[at.visibility]);
    // 0 and 0xFFFFFFFF name no text: the legend then shows the sampled tag's name.
    if (const uint32_t name = U32(&bytes[at.name]); name != 0 && name != 0xFFFFFFFF) {
        curve.record.textId = static_cast<int32_t>(name);
    }
    curve.style = style;
    if (curve.style.markers) {
        curve.marker = CurveMarker::Create(curve.style.markerKind, curve.style.markerSize);
        curve.record.markers = curve.marker.get();
    }
    if (curve.style.limitTagId != 0) {
        curve.limitTag = Bind(curve.style.limitTagId);
    }
    // A limit tag that does not exist leaves the curve unlimited.
    curve.limit = std::make_shared<CurvePointLimit>(curve.limitTag != nullptr ? 0 : curve.style.sampleLimit,
                                                    curve.limitTag);
    return curve;
}

void TrendGraph::KeepCurve(Curve& curve)
{
    if (curve.visibilityTagId != 0) {
        curve.record.visibilityTag = Bind(curve.visibilityTagId);
    }
    LimitArrayColumns(curve);
    m_curves.push_back(curve);
}

void TrendGraph::LimitArrayColumns(const Curve& curve)
{
    // Only the graph's own array columns: a graph block's columns are shared with other graphs.
    if (!m_arrayData) {
        return;
    }
    for (GraphColumn* column : {curve.values, curve.xValues, m_times}) {
        if (column != nullptr) {
            column->SetOwner(curve.limit.get());
        }
    }
}

void TrendGraph::AddXYCurve(const std::vector<std::uint8_t>& bytes, std::size_t index, bool viewer)
{
    if (bytes.size() < TrendGraphRecord::kShortCurveSize) {
        return;
    }
    Curve curve = NewCurve(bytes, {4, 16, 28, 20}, CurveStyle::FromXYRecord(bytes));
    if (m_arrayData) {
        // Array ids may repeat: the columns go by the record's position.
        curve.values = m_arrayData->ColumnAt(index);
        curve.xValues = m_arrayData->ColumnAt(m_arrayData->GetTagCount() + index);
    } else if (m_source != nullptr) {
        curve.values = m_source->FindColumn(curve.tagId, viewer);
        curve.xValues = m_source->FindColumn(U32(&bytes[0]), viewer);
        if (curve.values != nullptr && curve.record.textId == -1) {
            curve.record.textId = curve.values->GetNameId();
        }
        if (viewer) {
            AddCurveName(curve.values);
            AddCurveName(curve.xValues);
        }
    }
    KeepCurve(curve);
}

void TrendGraph::MakeArrayData(GraphBlockManagerAbs* blocks, const std::vector<std::vector<std::uint8_t>>& curves)
{
    auto* manager = dynamic_cast<GraphBlockManager*>(blocks);
    // An X/Y record names its X array first (bytes 0-3) and its Y array second (4-7).
    std::vector<std::uint32_t> arrays;
    std::vector<std::uint32_t> xArrays;
    for (const std::vector<std::uint8_t>& bytes : curves) {
        if (IsXYGraph() && bytes.size() >= 8) {
            arrays.push_back(U32(&bytes[4]));
            xArrays.push_back(U32(&bytes[0]));
        } else if (!IsXYGraph() && bytes.size() >= 4) {
            arrays.push_back(U32(&bytes[0]));
        }
    }
    TagArrayGraphConfig config;
    config.xAxisKind = m_layout.labelMode;
    config.xStart = m_layout.xStart;
    config.xStep = m_layout.xStep;
    // An X/Y graph pairs each Y array with its own X array: each curve is as long as its pair.
    const bool perArrayLength = IsXYGraph();
    try {
        if (manager != nullptr) {
            m_arrayData = TagArrayGraphData::Create(m_common.GetTagBinder(), manager->GetArrayTable(), config,
                                                    perArrayLength, arrays, xArrays);
        }
    } catch (const CGUIException&) {
        // Elements of a type no curve can show: the graph is not built.
        UnbindTags();
        throw;
    } catch (const std::exception&) {
        m_arrayData.reset();
    }
    m_source = m_arrayData.get();
    if (!m_arrayData) {
        SystemMessage::PostError(kArrayNotFound, SystemMessage::Action::None);
    }
}

void TrendGraph::SetIndexWindow()
{
    // The positions of the arrays' elements: 0 to g, or the first x value on in x steps.
    const uint32_t count = m_times != nullptr ? m_times->GetCount() : 0;
    uint32_t g = count != 0 ? count - 1 : 1;
    if (CurvePainter::ChartOf(m_layout.chartType) == CurvePainter::Chart::Bars) {
        ++g;
    }
    if (m_layout.labelMode == 3) {
        m_window = {0.0, static_cast<double>(g)};
    } else {
        const uint32_t end = m_layout.xStart + g * m_layout.xStep;
        m_window = {static_cast<double>(m_layout.xStart), static_cast<double>(end)};
    }
    m_indexLength = m_window.Span();
}

std::vector<std::string> TrendGraph::SplitLabelList(const std::string& text)
{
    std::vector<std::string> labels;
    std::size_t from = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', from)) {
        labels.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    if (from < text.size()) {
        labels.push_back(text.substr(from));
    }
    return labels;
}

void TrendGraph::BindLabelList()
{
    if (m_layout.labelMode != 3) {
        return;
    }
    // The list tag's id stands where the other modes keep the first x value.
    m_listTag = Bind(m_layout.xStart);
    if (dynamic_cast<StringTagValue*>(m_listTag) == nullptr) {
        // Without a text list the axis shows no labels; the graph stays usable.
        SystemMessage::PostErrorWithCode(kInvalidTag, m_layout.xStart, SystemMessage::Action::None);
        m_listTag = nullptr;
        return;
    }
    m_labels = SplitLabelList(m_listTag->ToString());
}

std::string TrendGraph::IndexLabel(double position) const
{
    switch (m_layout.labelMode) {
    case 1: return NumericLabelFormatter(0, "").FormatValue(position);
    case 2: return ProjectTextLabel(position);
    case 3: break;
    default: return {};
    }
    const auto index = static_cast<std::uint32_t>(std::max(0.0, position));
    const uint32_t count = m_times != nullptr ? m_times->GetCount() : 0;
    return index < m_labels.size() && index < count ? m_labels[index] : std::string();
}

std::string TrendGraph::ProjectTextLabel(double position)
{
    // A position beyond the text numbers has no text (and must not wrap onto one).
    const double number = std::trunc(position);
    if (!(number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())) {
        return {};
    }
    return RunnerTextsSlot::Get().GetText(static_cast<std::int32_t>(number));
}

void TrendGraph::CollectCurveNames(std::vector<std::string>& names) const
{
    for (const std::string& name : m_curveNames) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
}

void TrendGraph::AddCurveName(const GraphColumn* column)
{
    if (column != nullptr && m_block != nullptr) {
        m_curveNames.push_back(m_block->GetSettings().GetTagName(static_cast<std::uint32_t>(column->GetNameId())));
    }
}

void TrendGraph::MakeRuler()
{
    if (m_layout.rulerMode == 1 || IsXYGraph()) {
        return;
    }
    // A ruler tag that is missing, or a save-time tag that holds no text, fails the graph as a
    // missing range tag does: a wrong tag id fails the same way whichever tag it is.
    if (m_layout.rulerMode == 2) {
        m_rulerEnableTag = Bind(m_layout.rulerEnableTag);
        if (m_rulerEnableTag == nullptr) {
            throw Exception(GraphRuler::kEnableTagNotFound);
        }
    }
    StringTagValue* saveTag = nullptr;
    if (m_layout.rulerSaveTag != 0xFFFFFFFF) {
        TagValue* tag = TagRegistry::Instance().Find(m_layout.rulerSaveTag);
        if (tag == nullptr) {
            throw Exception(GraphRuler::kSaveTagNotFound);
        }
        saveTag = dynamic_cast<StringTagValue*>(tag);
        if (saveTag == nullptr) {
            throw Exception(kInvalidTag);
        }
    }
    GraphRuler::Settings settings;
    settings.mode = m_layout.rulerMode;
    settings.widthPx = m_layout.rulerWidth;
    settings.colour = m_layout.rulerColour;
    m_ruler = std::make_unique<GraphRuler>(settings, Interval(), m_window, m_times, saveTag, m_timeFormat);
    m_ruler->SetPublisher([this](double time) { m_rulerTime = time; });
    m_ruler->SetRuns([this]() -> const SampleTimeRuns& { return TimeRuns(); });
    if (m_arrayData) {
        m_ruler->SetPositionLabel([this](double position) { return IndexLabel(position); });
    }
    if (m_rulerEnableTag != nullptr) {
        m_ruler->SetEnabled(m_rulerEnableTag->AsDouble() != 0.0);
    }
    // The save-time tag and the ruler's time show where the ruler stands before the first paint.
    m_ruler->Publish();
}

void TrendGraph::AfterRulerMove()
{
    // A ruler that left the window took the window along: the graph no longer follows new samples.
    if (m_times != nullptr && m_times->GetCount() > 0 && m_window.end < m_times->GetValue(0)) {
        m_autoScroll = false;
    }
    UpdateTimeTexts();
    Invalidate();
}

void TrendGraph::MoveRulerBy(double fraction)
{
    if (m_ruler) {
        m_ruler->MoveBy(fraction);
        AfterRulerMove();
    }
}

void TrendGraph::StepRuler(bool toNewer)
{
    if (m_ruler) {
        m_ruler->Step(toNewer);
        AfterRulerMove();
    }
}

void TrendGraph::RulerToEnd()
{
    if (m_ruler) {
        m_ruler->ToNewest();
        AfterRulerMove();
    }
}

void TrendGraph::RulerToStart()
{
    if (m_ruler) {
        m_autoScroll = m_autoScroll && m_arrayData != nullptr;
        m_ruler->ToOldest();
        AfterRulerMove();
    }
}

TrendGraph::~TrendGraph()
{
    *m_alive = false;
    StopTimer(m_flickTimer);
    m_clickTimer.Stop();
    CloseMenu();
    if (auto registry = m_registry.lock()) {
        registry->RemoveGraph(*this);
    }
    for (const TimeText& text : m_timeTexts) {
        text.button->SetLeaveNotice(nullptr);
    }
    OnDeactivated();
    UnbindTags();
    m_common.Detach();
}

TagValue* TrendGraph::Bind(std::uint32_t id)
{
    TagValue* tag = m_common.BindTagById(static_cast<int32_t>(id));
    if (tag != nullptr) {
        m_boundTags.push_back(tag);
    }
    return tag;
}

void TrendGraph::UnbindTags()
{
    for (TagValue* tag : m_boundTags) {
        m_common.UnbindTag(tag);
    }
    m_boundTags.clear();
}

void TrendGraph::OnActivating()
{
    if (m_source != nullptr && !m_registered) {
        m_source->RegisterViewer(this, m_layout.sourceMode == 1);
        m_registered = true;
    }
    ApplyVisibility(nullptr);
    // The window stays where it was: a cached screen shows what the operator scrolled to, and
    // auto-scroll carries a following window on by itself.
    UpdateScales();
}

double TrendGraph::EndMargin() const { return m_containerFlag ? 0.0 : m_layout.endMarginPercent * 0.01; }

void TrendGraph::InitWindow()
{
    const std::uint32_t count = m_times != nullptr ? m_times->GetCount() : 0;
    if (count == 0) {
        return;
    }
    const double length = m_window.Span();
    const double newest = m_times->GetValue(0);
    // Without the end margin the window ends at the newest sample; with it, it starts at the
    // oldest sample that leaves the margin free.
    const double gap = length * EndMargin();
    const double from = newest - (length - gap);
    std::uint32_t k = 0;
    while (k < count && m_times->GetValue(k) > from) {
        ++k;
    }
    if (!m_containerFlag && k > 0) {
        --k;
    }
    k = std::min(k, count - 1);
    m_window.start = m_times->GetValue(k);
    m_window.end = m_window.start + length;
}

void TrendGraph::OnDeactivated()
{
    if (m_source != nullptr && m_registered) {
        m_source->UnregisterViewer(this, m_layout.sourceMode == 1);
        m_registered = false;
    }
}

const TrendCurveRecord* TrendGraph::GetCurveRecord(uint32_t index) const
{
    return index < m_curves.size() ? &m_curves[index].record : nullptr;
}

uint8_t TrendGraph::GetCurveFlag(uint32_t index) const
{
    return index < m_curves.size() ? m_curves[index].record.flags : 0;
}

void TrendGraph::SetMaskBit(uint32_t index)
{
    if (index < 255) {
        m_mask.set(index);
    }
}

void TrendGraph::ClearMaskBit(uint32_t index)
{
    if (index < 255) {
        m_mask.reset(index);
    }
}

void TrendGraph::ToggleMaskBit(uint32_t index)
{
    if (index < 255) {
        m_mask.flip(index);
    }
}

bool TrendGraph::TestMaskBit(uint32_t index) const { return index < 255 && m_mask.test(index); }

void TrendGraph::ApplyVisibility(DataModel::DataAbs* changed)
{
    // The curve entries decide, not the block's tag count: a block with more tags than the graph
    // has curves must not reach past the entries.
    for (std::size_t i = 0; i < m_curves.size() && i < 255; ++i) {
        const TrendCurveRecord& record = m_curves[i].record;
        if (record.visibilityTag == nullptr || (record.flags & TrendCurveRecord::kToggleAllowed) == 0) {
            continue;
        }
        if (changed != nullptr && record.visibilityTag->GetData() != changed) {
            continue;
        }
        const bool on = record.visibilityTag->AsDouble() != 0.0;
        const bool inverted = (record.flags & TrendCurveRecord::kOnValue) != 0;
        if (on != inverted) {
            m_mask.set(i);
        } else {
            m_mask.reset(i);
        }
    }
}

void TrendGraph::UpdateScales() { Invalidate(); }

void TrendGraph::RequestScaleUpdate(bool force)
{
    if (m_menu != nullptr) {
        m_scaleUpdatePending = true;
        UpdateScales();
    } else if (force) {
        UpdateScales();
    }
}

void TrendGraph::AttachRegistry(const std::shared_ptr<GraphRegistry>& registry, uint32_t key)
{
    m_registry = registry;
    if (registry) {
        m_autoScrollValue = registry->AutoScrollValue(key);
        registry->AddGraph(key, *this);
    }
}

void TrendGraph::LinkTimeText(PictureObject& button, uint16_t role, const GraphTimeFormat& format)
{
    m_timeTexts.push_back({&button, role, format, {}});
    button.SetLeaveNotice([this, target = &button] {
        std::erase_if(m_timeTexts, [target](const TimeText& text) { return text.button == target; });
    });
    UpdateTimeTexts();
}

void TrendGraph::UpdateTimeTexts()
{
    // The X axis of an X/Y graph holds no times.
    if (IsXYGraph()) {
        return;
    }
    for (TimeText& text : m_timeTexts) {
        double time = 0.0;
        switch (text.role) {
        case 3072: time = m_window.start; break;
        case 3073: time = m_window.end; break;
        default:
            // Only a ruler writes the ruler time: without one the button keeps its own text.
            time = m_rulerTime;
            break;
        }
        std::string shown = time > 0.0 ? text.format.Format(static_cast<std::int64_t>(time)) : std::string();
        // An invisible button is left alone; it takes the text once it shows again.
        if (shown == text.shown || text.button->Invisible) {
            continue;
        }
        text.shown = std::move(shown);
        if (auto* target = dynamic_cast<PageTextTarget*>(text.button->Common().LastItemOfPage(0))) {
            target->SetText(text.shown);
            text.button->Invalidate();
        }
    }
}

void TrendGraph::SetMenuServices(SF::SpecialFunctionsAbs* functions, const ControlDefaults& controlStyle)
{
    m_functions = functions;
    m_controlStyle = controlStyle;
    // The frame of the record's style in the project's control style; the content lies inside it.
    m_common.SetFramePainter(FrameStyleFactory::Create(&m_common, controlStyle, m_frameStyle, true));
}

void TrendGraph::StopTimer(Timer& timer) { CGUITimer::GetInstance().RemoveAnimationCallback(&timer); }

void TrendGraph::StartTimer(Timer& timer, uint32_t periodMs)
{
    StopTimer(timer);
    CGUITimer::GetInstance().AddAnimationCallback(periodMs, &timer);
}

bool TrendGraph::IsClickTimerRunning() const { return m_clickTimer.IsRunning(); }

void TrendGraph::OnClickTimer() { m_clickTimer.OnTimer(); }

void TrendGraph::OnMenuTimer()
{
    if (m_menu != nullptr && m_scaleUpdatePending) {
        m_scaleUpdatePending = false;
        StartTimer(m_menuTimer, kMenuCloseMs);
        return;
    }
    CloseMenu();
}

void TrendGraph::OpenMenu()
{
    if ((m_layout.flags & TrendGraphLayout::kMenuAllowed) == 0) {
        return;
    }
    if (m_pressed) {
        m_pressed = false;
        return;
    }
    if (m_menu != nullptr) {
        CloseMenu();
        return;
    }
    const CGUIRect area = GetAbsRect();
    if (area.x2 - area.x1 <= 200 * kPx || area.y2 - area.y1 <= 80 * kPx) {
        SystemMessage::PostError(kTooSmall, SystemMessage::Action::None);
        return;
    }
    GraphMenu::Owner owner;
    owner.graph = this;
    owner.blockId = m_layout.blockId;
    owner.viewer = m_layout.sourceMode == 1;
    owner.recordingState = m_block != nullptr ? m_block->GetRunningStateValue() : nullptr;
    owner.autoScrollState = m_autoScrollValue.get();
    owner.acted = [this] { RequestScaleUpdate(false); };
    owner.gone = [this] {
        m_menu = nullptr;
        StopTimer(m_menuTimer);
    };
    // The menu lies over the graph on the graph's parent, in the parent's coordinates.
    CGUICompositeObject* parent = GetParent();
    CGUIRect rect = GetRelRect();
    m_menu = new GraphMenu(parent, rect, std::move(owner), m_layout.menuButtons, m_layout.menuColour,
                           m_common.GetTagBinder(), m_controlStyle, m_functions);
    m_scaleUpdatePending = false;
    StartTimer(m_menuTimer, kMenuCloseMs);
}

void TrendGraph::CloseMenu()
{
    StopTimer(m_menuTimer);
    if (m_menu != nullptr) {
        GraphMenu* menu = m_menu;
        m_menu = nullptr;
        delete menu;
    }
}

void TrendGraph::SetAutoScale(bool on)
{
    m_left.SetAutoScale(on && (m_layout.axisFlags[1] & kAutoScale) != 0);
    m_right.SetAutoScale(on && (m_layout.axisFlags[2] & kAutoScale) != 0);
    m_xAutoScale = on;
    if (on) {
        m_xFit.SetAutoScale(true); // fits the X values at the next paint
    }
    Invalidate();
}

void TrendGraph::PostRefresh()
{
    GuiCallQueue::Instance().Post([alive = std::weak_ptr<bool>(m_alive), this] {
        if (auto flag = alive.lock(); flag && *flag) {
            Refresh();
        }
    });
}

void TrendGraph::PostReset()
{
    GuiCallQueue::Instance().Post([alive = std::weak_ptr<bool>(m_alive), this] {
        if (auto flag = alive.lock(); flag && *flag) {
            Reset();
        }
    });
}

void TrendGraph::Reset()
{
    // A loaded archive replaced the samples.
    m_runs.Forget();
    NewTouch();
    SetAutoScale(true);
    ResetZoom(-1, -1);
    // The oldest samples stay in sight: auto-scroll off, or the next paint would carry the window
    // back to the newest sample.
    ScrollWindowToStart();
    UpdateScales();
}

double TrendGraph::ConfiguredWindowLength() const
{
    if (IsXYGraph()) {
        return m_xFit.ConfiguredMax() - m_xFit.ConfiguredMin();
    }
    if (m_arrayData) {
        return m_indexLength;
    }
    return m_layout.windowSeconds != 0 ? m_layout.windowSeconds * 1000.0 : kDefaultWindowMs;
}

void TrendGraph::ResetZoom(int32_t x, int32_t y)
{
    ZoomOrReset(x, y, false);
}

void TrendGraph::ResetWindowZoom(double column)
{
    const double length = ConfiguredWindowLength();
    if (length > 0.0) {
        m_window.start += (m_window.Span() - length) * column;
        m_window.end = m_window.start + length;
    }
    m_windowZoom = kPx;
    WriteBackWindow();
}

void TrendGraph::ZoomOrReset(int32_t x, int32_t y, bool zoomUnzoomed)
{
    // Each axis on its own: with `zoomUnzoomed` an unzoomed one zooms in by half; every other
    // gets its configured length back.
    const double column = PointToFraction(x);
    const double row = RowFraction(y);
    if (zoomUnzoomed && m_windowZoom == kPx) {
        ZoomWindow(0.5, column);
    } else {
        ResetWindowZoom(column);
    }
    for (const auto& [present, scale, range] : {std::tuple{m_layout.leftAxis, &m_left, &m_leftRange},
                                                std::tuple{m_layout.rightAxis, &m_right, &m_rightRange}}) {
        if (!present) {
            continue;
        }
        if (zoomUnzoomed && scale->ZoomFactor() == kPx) {
            scale->Zoom(0.5, row);
        } else {
            scale->ResetZoom(row);
        }
        KeepMovedRange(*range, scale->Min(), scale->Max());
    }
    WriteMovedRanges();
    ClampWindow();
    Invalidate();
}

double TrendGraph::Interval() const
{
    if (m_arrayData) {
        return std::max(1.0, static_cast<double>(m_layout.xStep));
    }
    const double interval = m_block != nullptr ? static_cast<double>(m_block->GetInterval()) : 1000.0;
    return interval > 0 ? interval : 1000.0;
}

void TrendGraph::ClampWindow()
{
    // An X/Y graph's X values are not a recording that moves on.
    if (m_times == nullptr || IsXYGraph()) {
        return;
    }
    const std::uint32_t count = m_times->GetCount();
    if (count == 0) {
        return;
    }
    if (m_arrayData) {
        // Nor are the positions of a data array: the window only keeps from starting before them.
        m_window.ClampToOldest(m_times->GetValue(count - 1));
        return;
    }
    const SampleTimeRuns& runs = TimeRuns();
    m_window.Clamp({m_times->GetValue(0), runs.Earliest(), runs.Latest(), count, Interval()}, m_autoScroll,
                   EndMargin());
}

const SampleTimeRuns& TrendGraph::TimeRuns() const
{
    if (m_times != nullptr && !IsXYGraph()) {
        m_runs.Update(*m_times);
    }
    return m_runs;
}

SampleRunWalker TrendGraph::Walk(uint32_t count) const
{
    return SampleRunWalker(TimeRuns(), *m_times, m_window.start, m_window.end, count, Interval());
}

void TrendGraph::Refresh()
{
    // A recording that has just begun: the window starts at its first sample.
    if (m_block != nullptr && !IsXYGraph() && m_times != nullptr && m_times->GetCount() == 1) {
        const double span = m_window.Span();
        m_window.start = m_times->GetValue(0);
        m_window.end = m_window.start + span;
    }
    ClampWindow();
    Invalidate();
}

void TrendGraph::Scroll(double fraction)
{
    if (fraction == 0.0) {
        return;
    }
    // Only the horizontal axis moves: no axis stops auto-scaling.
    PanWindow(fraction);
    WriteMovedRanges();
    AfterPan();
    ClampWindow();
    Invalidate();
}

void TrendGraph::PanWindow(double fraction)
{
    m_window.Pan(fraction);
    WriteBackWindow();
}

void TrendGraph::WriteBackWindow()
{
    if (IsXYGraph()) {
        KeepMovedRange(m_xRange, m_window.start, m_window.end);
    }
}

void TrendGraph::AfterPan()
{
    // Only a time axis follows new samples.
    if (IsXYGraph() || m_block == nullptr || m_times == nullptr || m_times->GetCount() == 0) {
        return;
    }
    // A flick stops where the window leaves the recording at either end.
    const SampleTimeRuns& runs = TimeRuns();
    if (runs.Earliest() > m_window.start || runs.Latest() - Interval() < m_window.start) {
        m_flickStopRequested = true;
    }
    // Auto-scroll stays on while the window reaches the sample recorded last, unless it lies wholly
    // after it over the later times of samples recorded before the clock was set back.
    const double newest = m_times->GetValue(0);
    m_autoScroll = newest <= m_window.end && (m_window.start <= newest || newest >= runs.Latest());
}

void TrendGraph::Zoom(double factor, int32_t x, int32_t y)
{
    if (factor == 0.0 || !std::isfinite(factor)) {
        return;
    }
    // A zoomed axis no longer follows its data: the next sample would undo the zoom.
    SetAutoScale(false);
    ZoomValueAxes(factor, y);
    ZoomWindow(factor, PointToFraction(x));
    WriteMovedRanges();
    ClampWindow();
    Invalidate();
}

void TrendGraph::ZoomWindow(double factor, double fraction)
{
    const double before = m_window.Span();
    if (!(factor > 0.0) || !(before > 0.0)) {
        return;
    }
    if (IsXYGraph() || m_arrayData) {
        // The X and position axes zoom as value axes do, within the same limits.
        AxisScale scale(m_window.start, m_window.end);
        if (!scale.Zoom(factor, fraction)) {
            return;
        }
        m_window = {scale.Min(), scale.Max()};
        m_windowZoom = AxisScale::MultiplyZoom(m_windowZoom, factor);
        WriteBackWindow();
        return;
    }
    m_window.Zoom(factor, fraction, 4 * Interval(), kMaximumWindowMs);
    // The factor that held within the limits counts.
    m_windowZoom = AxisScale::MultiplyZoom(m_windowZoom, m_window.Span() / before);
}

void TrendGraph::DoubleTap(int32_t x, int32_t y)
{
    NewTouch();
    SetAutoScale(false);
    ZoomOrReset(x, y, true);
}

double TrendGraph::RowFraction(int32_t y) const
{
    if (y == -1 || y <= m_plot.top || y >= m_plot.bottom) {
        return 0.5;
    }
    return static_cast<double>(m_plot.bottom - y) / static_cast<double>(m_plot.bottom - m_plot.top);
}

void TrendGraph::ZoomValueAxes(double factor, int32_t y)
{
    // The value under the point stays where it is; the zoom keys zoom around the plot's centre.
    const double fraction = RowFraction(y);
    if (m_layout.leftAxis && m_left.Zoom(factor, fraction)) {
        KeepMovedRange(m_leftRange, m_left.Min(), m_left.Max());
    }
    if (m_layout.rightAxis && m_right.Zoom(factor, fraction)) {
        KeepMovedRange(m_rightRange, m_right.Min(), m_right.Max());
    }
}

void TrendGraph::ZoomBy(double factor)
{
    // A zoom key zooms every axis around the plot's centre.
    NewTouch();
    Zoom(factor, -1, -1);
}

void TrendGraph::ScrollWindowToStart()
{
    if (IsXYGraph()) {
        return;
    }
    m_autoScroll = false;
    if (m_times != nullptr && m_times->GetCount() > 0) {
        const double span = m_window.Span();
        // A time trend's earliest sample need not be its oldest (a clock set back while recording).
        m_window.start = m_arrayData ? m_times->GetValue(m_times->GetCount() - 1) : TimeRuns().Earliest();
        m_window.end = m_window.start + span;
    }
    Invalidate();
}

void TrendGraph::ScrollToEnd()
{
    if (IsXYGraph()) {
        return;
    }
    if (m_arrayData) {
        // As on a time trend the window starts at the second-newest position, keeping its length;
        // positions have no auto-scroll.
        if (m_times != nullptr && m_times->GetCount() > 0) {
            const double span = m_window.Span();
            m_window.start = m_times->GetValue(m_times->GetCount() > 1 ? 1 : 0);
            m_window.end = m_window.start + span;
        }
        if (m_ruler) {
            m_ruler->ToNewest();
            AfterRulerMove();
        }
        Invalidate();
        return;
    }
    m_autoScroll = true;
    // The window begins at the second-newest sample; auto-scroll carries it on once newer
    // samples pass its end.
    if (m_times != nullptr && m_times->GetCount() > 0) {
        const double span = m_window.Span();
        m_window.start = m_times->GetValue(m_times->GetCount() > 1 ? 1 : 0);
        m_window.end = m_window.start + span;
    }
    if (m_ruler) {
        m_ruler->ToNewest();
        AfterRulerMove();
    }
    ClampWindow();
    Invalidate();
}

void TrendGraph::SetAutoScroll(bool on)
{
    m_autoScroll = on && !IsXYGraph();
    // The window follows the flag: with auto-scroll on the next clamp carries it to the newest sample.
    ClampWindow();
    Invalidate();
}

double TrendGraph::PointToFraction(int32_t x) const
{
    if (x == -1 || x <= m_plot.left || x >= m_plot.right) {
        return 0.5;
    }
    return static_cast<double>(x - m_plot.left) / static_cast<double>(m_plot.right - m_plot.left);
}

void TrendGraph::OnPinch(int32_t x, int32_t y, int32_t factor, int32_t dx, int32_t dy)
{
    const int32_t width = m_plot.right - m_plot.left;
    const int32_t height = m_plot.bottom - m_plot.top;
    if (!Navigable() || width <= 0 || height <= 0 || factor <= 0) {
        return;
    }
    m_clickTimer.Stop();
    m_pressed = false;
    // A pinch is one touch: a range its first steps could not write is not tried again.
    if (!m_pinching) {
        m_pinching = true;
        NewTouch();
    }
    // The curves follow the fingers' centre, then zoom around it; the graph stops following
    // new samples.
    m_autoScroll = false;
    m_xAutoScale = false;
    PanWindow(-static_cast<double>(dx) / width);
    PanValueAxes(static_cast<double>(dy) / height);
    // The value axes zoom at the fingers' row too.
    Zoom(static_cast<double>(factor) / kPx, x, y);
    WriteMovedRanges();
}

void TrendGraph::OnGestureEnd()
{
    m_pinching = false;
    UpdateScales();
}

void TrendGraph::OnGestureFlick(int32_t /*x*/, int32_t /*y*/, int32_t direction, int32_t speed)
{
    const int32_t width = m_plot.right - m_plot.left;
    if (!Navigable() || width <= 0 || speed <= 0) {
        return;
    }
    NewTouch();
    // Pixels per plot width, 16.16.
    const int64_t fraction = (static_cast<int64_t>(speed) << 16) / width;
    OnFlick(direction, static_cast<int32_t>(std::min<int64_t>(fraction, 0x7FFFFFFF)));
}

void TrendGraph::OnFlick(int32_t direction, int32_t speed)
{
    StopTimer(m_flickTimer);
    m_flickDirection = direction;
    m_flickSpeed = speed / 15;
    m_flickStopRequested = false;
    if (m_flickSpeed < kFlickStopSpeed || (direction != 2 && direction != 4)) {
        return; // too slow to move a pixel's worth: it stops at once
    }
    StartTimer(m_flickTimer, 0);
}

bool TrendGraph::IsFlickRunning() const { return CGUITimer::GetInstance().IsAnimating(&m_flickTimer); }

void TrendGraph::OnFlickStep()
{
    if (m_flickSpeed < kFlickStopSpeed || m_flickStopRequested || (m_flickDirection != 2 && m_flickDirection != 4)) {
        StopTimer(m_flickTimer);
        return;
    }
    const double fraction = static_cast<double>(m_flickSpeed) / kPx;
    Scroll(m_flickDirection == 2 ? -fraction : fraction);
    m_flickSpeed = static_cast<int32_t>((static_cast<int64_t>(m_flickSpeed) * 58982) >> 16);
}

bool TrendGraph::OnButtonDown(int32_t x, int32_t y)
{
    NewTouch();
    m_flickStopRequested = true;
    m_clickTimer.Stop();
    if (Navigable() && m_ruler && m_ruler->Press(x, RulerPlot())) {
        m_autoScroll = false;
        m_pressed = false;
        Invalidate();
        return true;
    }
    m_pressX = x;
    m_pressY = y;
    m_pressed = true;
    return true;
}

bool TrendGraph::OnButtonUp(int32_t x, int32_t y)
{
    if (m_ruler && m_ruler->Release()) {
        AfterRulerMove();
        return true;
    }
    if (!m_pressed) {
        return true;
    }
    m_pressed = false;
    // A release that moved is a drag, not a tap.
    const int32_t slop = 5 * kPx;
    if (std::abs(x - m_pressX) < slop && std::abs(y - m_pressY) < slop) {
        m_clickTimer.Start();
    }
    return true;
}

bool TrendGraph::DoDrag(int32_t dx, int32_t dy, int32_t /*absX*/, int32_t /*absY*/)
{
    const int32_t width = m_plot.right - m_plot.left;
    const int32_t height = m_plot.bottom - m_plot.top;
    if (width <= 0 || height <= 0 || (dx == 0 && dy == 0)) {
        return true;
    }
    m_clickTimer.Stop();
    if (!Navigable()) {
        return true;
    }
    if (m_ruler && m_ruler->Drag(static_cast<double>(dx) / width)) {
        AfterRulerMove();
        return true;
    }
    // Two fingers move the graph through the pinch alone.
    if (IsInGesture()) {
        return true;
    }
    // The curves follow the finger up and down too: the value axes pan.
    PanValueAxes(static_cast<double>(dy) / height);
    if (dx == 0) {
        WriteMovedRanges();
        Invalidate();
        return true;
    }
    // Dragging the curves to the right shows older samples.
    Scroll(-static_cast<double>(dx) / width);
    return true;
}

bool TrendGraph::DoDragEnd(int32_t, int32_t)
{
    if (m_ruler && m_ruler->Release()) {
        AfterRulerMove();
    }
    m_pressed = false;
    return true;
}

bool TrendGraph::OnDoubleClick(int32_t x, int32_t y)
{
    m_clickTimer.Stop();
    m_pressed = false;
    if (Navigable()) {
        DoubleTap(x, y);
    }
    return true;
}

CGUIRect TrendGraph::ContentRect() const
{
    CGUIRect area = GetAbsRect();
    const FrameStylePainter* frame = m_common.GetFrameStyle();
    const int32_t border = frame != nullptr ? std::max(0, frame->GetBorderWidth()) : 0;
    // A frame wider than the control leaves an empty content, never a reversed one.
    area.x1 = std::min(area.x1 + border, area.x2);
    area.y1 = std::min(area.y1 + border, area.y2);
    area.x2 = std::max(area.x2 - border, area.x1);
    area.y2 = std::max(area.y2 - border, area.y1);
    return area;
}

void TrendGraph::Layout()
{
    const CGUIRect area = ContentRect();
    Rnd::DrawRenderer* draw = GetDrawRenderer();
    if (draw == nullptr) {
        return;
    }
    const GraphLayout::Rect plot = m_axes.Layout(*draw, {area.x1, area.y1, area.x2, area.y2}, m_left, m_right, HorizontalView());
    m_left.ResetExtremes();
    m_right.ResetExtremes();
    m_plot = {plot.left, plot.top, plot.right, plot.bottom};
}

GraphAxes::HorizontalView TrendGraph::HorizontalView() const
{
    GraphAxes::HorizontalView view;
    view.window = m_window;
    view.interval = Interval();
    view.newest = m_times != nullptr && m_times->GetCount() > 0 && !m_arrayData ? m_times->GetValue(0) : 0.0;
    if (IsXYGraph()) {
        view.label = [](double at) { return NumericLabelFormatter(0, "").FormatValue(at); };
    } else if (IsDataArrayGraph()) {
        view.label = [this](double at) { return IndexLabel(at); };
    } else {
        view.label = [this](double at) { return m_timeFormat.Format(static_cast<std::int64_t>(at)); };
    }
    return view;
}

void TrendGraph::ApplyAutoScale()
{
    // The curves reported what they drew; a range that changed is drawn in the next frame.
    const double height = static_cast<double>(m_plot.bottom - m_plot.top) / kPx;
    bool changed = false;
    for (AxisScale* scale : {&m_left, &m_right}) {
        const AxisSide side = scale == &m_left ? AxisSide::Left : AxisSide::Right;
        changed = scale->ApplyAutoScale(height, m_axes.LabelHeightPx(side)) || changed;
    }
    if (changed) {
        Invalidate();
    }
}

bool TrendGraph::DoDraw()
{
    Rnd::DrawRenderer* draw = GetDrawRenderer();
    if (draw == nullptr) {
        return false;
    }
    const CGUIRect area = GetAbsRect();
    CGUIRect saved;
    draw->IntersectClipRect(area, saved);
    ClampWindow();
    // The ruler comes back into the window before the texts are written, so that the ruler's time
    // shown beside the graph is the time it stands at in this paint.
    if (m_ruler) {
        m_ruler->SetTimes(m_times);
        m_ruler->KeepInWindow();
    }
    UpdateTimeTexts();
    if (m_autoScrollValue && (m_autoScrollValue->AsDouble() != 0.0) != m_autoScroll) {
        m_autoScrollValue->SetFromUInt8(m_autoScroll ? 1 : 0);
    }
    Layout();
    DrawFrame();
    if (m_layout.leftAxis) {
        DrawValueAxis(m_left, false);
    }
    if (m_layout.rightAxis) {
        DrawValueAxis(m_right, true);
    }
    DrawTimeAxis();
    DrawCurves();
    ApplyAutoScale();
    DrawRuler();
    DrawIndicator();
    draw->SetClipRect(saved);
    return true;
}

void TrendGraph::DrawFrame() const
{
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    // The background lies inside the frame, as the frame style's own fill does.
    const CGUIRect content = ContentRect();
    draw.FillRect(content.x1, content.y1, content.x2, content.y2, m_layout.backgroundColour);
    if (FrameStylePainter* frame = m_common.GetFrameStyle()) {
        KitCanvas canvas;
        frame->Draw(canvas);
    }
    draw.FillRect(m_plot.left, m_plot.top, m_plot.right, m_plot.bottom, m_layout.plotColour);
}

void TrendGraph::DrawValueAxis(const AxisScale& scale, bool right)
{
    const CGUIRect area = ContentRect();
    m_axes.DrawValueAxis(*GetDrawRenderer(), right ? AxisSide::Right : AxisSide::Left, scale,
                         {area.x1, area.y1, area.x2, area.y2}, {m_plot.left, m_plot.top, m_plot.right, m_plot.bottom});
}

void TrendGraph::DrawTimeAxis()
{
    const CGUIRect area = ContentRect();
    m_axes.DrawHorizontalAxis(*GetDrawRenderer(), {area.x1, area.y1, area.x2, area.y2},
                              {m_plot.left, m_plot.top, m_plot.right, m_plot.bottom}, HorizontalView());
}

double TrendGraph::XAt(double time) const
{
    const double fraction = (time - m_window.start) / m_window.Span();
    if (!std::isfinite(fraction)) {
        return m_plot.left;
    }
    return m_plot.left + fraction * static_cast<double>(m_plot.right - m_plot.left);
}

double TrendGraph::YAt(const AxisScale& scale, double value) const
{
    // A value that is no number (a share of a source range of no width) stands on row 0.
    if (!std::isfinite(value)) {
        return 0.0;
    }
    const double span = scale.Max() - scale.Min();
    const double fraction = span != 0.0 ? (value - scale.Min()) / span : 0.5;
    return m_plot.bottom - fraction * static_cast<double>(m_plot.bottom - m_plot.top);
}

int32_t TrendGraph::PointX(double x) const
{
    return m_plot.left + PlotOffset(x - m_plot.left, static_cast<double>(m_plot.right - m_plot.left));
}

int32_t TrendGraph::PointY(double y) const
{
    return m_plot.bottom - PlotOffset(m_plot.bottom - y, static_cast<double>(m_plot.bottom - m_plot.top));
}

int32_t TrendGraph::XOf(double time) const { return PointX(XAt(time)); }

int32_t TrendGraph::YOf(const AxisScale& scale, double value) const
{
    return std::isfinite(value) ? PointY(YAt(scale, value)) : 0;
}

PlotBox TrendGraph::CurveBox(int32_t lineWidth) const
{
    return PlotBox::Around(m_plot.left, m_plot.top, m_plot.right, m_plot.bottom, lineWidth + 2 * kPx);
}

double TrendGraph::OnAxis(const AxisScale& scale, double value, const GraphColumn& source)
{
    if (!scale.IsPercent()) {
        return value;
    }
    // The share of the curve's own source range, at the same share of the axis's configured range.
    double lower = 0.0;
    double upper = 0.0;
    source.GetValueRange(lower, upper);
    const double range = upper - lower;
    if (range == 0.0 || !std::isfinite(range)) {
        return range == 0.0 ? std::numeric_limits<double>::quiet_NaN() : scale.ConfiguredMin();
    }
    return scale.ConfiguredMin() + (value - lower) / range * (scale.ConfiguredMax() - scale.ConfiguredMin());
}

std::uint32_t CurvePointLimit::GetPointLimit() const
{
    if (m_tag == nullptr) {
        return m_constant;
    }
    const double value = m_tag->AsDouble();
    return value >= static_cast<double>(GraphColumnOwner::Unlimited) ? GraphColumnOwner::Unlimited
                                                                      : static_cast<std::uint32_t>(std::max(0.0, value));
}

uint32_t TrendGraph::DrawnCount(const Curve& curve) const
{
    return std::min(m_times->GetCount(), curve.limit->GetPointLimit());
}

void TrendGraph::DrawCurves()
{
    if (IsXYGraph()) {
        DrawXYCurves();
        return;
    }
    if (m_times == nullptr || m_window.Span() <= 0.0) {
        return;
    }
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    CGUIRect saved;
    draw.IntersectClipRect(CGUIRect(m_plot.left, m_plot.top, m_plot.right, m_plot.bottom), saved);
    std::vector<const Curve*> shown;
    for (std::size_t c = 0; c < m_curves.size(); ++c) {
        if (m_curves[c].values != nullptr && TestMaskBit(static_cast<uint32_t>(c))) {
            shown.push_back(&m_curves[c]);
        }
    }
    const CurvePainter::Chart chart = CurvePainter::ChartOf(m_layout.chartType);
    m_stack.assign(m_times->GetCount(), 0.0);
    const double slot = Interval() / m_window.Span() * static_cast<double>(m_plot.right - m_plot.left) / kPx;
    const CurvePainter::BarGeometry bars =
        CurvePainter::Bars(static_cast<int32_t>(slot), static_cast<int32_t>(shown.size()));
    if (chart == CurvePainter::Chart::Bars && m_ruler) {
        m_ruler->SetBand(std::max<int32_t>(1, static_cast<int32_t>(slot)) * kPx);
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const Curve& curve = *shown[k];
        AxisScale& scale = curve.rightAxis ? m_right : m_left;
        const uint32_t count = DrawnCount(curve);
        switch (chart) {
        case CurvePainter::Chart::Area:
        case CurvePainter::Chart::StackedArea:
            DrawAreaCurve(curve, scale, count, chart == CurvePainter::Chart::StackedArea);
            break;
        case CurvePainter::Chart::Bars:
            DrawBarCurve(curve, scale, count, bars, static_cast<int32_t>(k));
            break;
        default: DrawLineCurve(curve, scale, count); break;
        }
    }
    draw.SetClipRect(saved);
}

void TrendGraph::DrawXYCurves()
{
    if (m_window.Span() <= 0.0) {
        return;
    }
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    CGUIRect saved;
    draw.IntersectClipRect(CGUIRect(m_plot.left, m_plot.top, m_plot.right, m_plot.bottom), saved);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t c = 0; c < m_curves.size(); ++c) {
        const Curve& curve = m_curves[c];
        if (curve.values == nullptr || curve.xValues == nullptr || !TestMaskBit(static_cast<uint32_t>(c))) {
            continue;
        }
        const uint32_t count =
            std::min({curve.values->GetCount(), curve.xValues->GetCount(), curve.limit->GetPointLimit()});
        // Each sample's point joins the next older one: the curve runs in recording order.
        const PlotBox box = CurveBox(curve.style.width);
        m_points.clear();
        m_markerPoints.clear();
        double lastX = 0.0;
        double lastY = 0.0;
        for (uint32_t age = 0; age < count; ++age) {
            const double x = curve.xValues->GetValue(age);
            const double y = curve.values->GetValue(age);
            const double onAxis = OnAxis(m_left, y, *curve.values);
            m_left.Track(onAxis);
            low = std::min(low, x);
            high = std::max(high, x);
            const double px = XAt(x);
            const double py = YAt(m_left, onAxis);
            if (age > 0) {
                PlotClip::AppendSegment(m_points, box, lastX, lastY, px, py);
            }
            if (curve.marker) {
                m_markerPoints.insert(m_markerPoints.end(), {PointX(px), std::isfinite(onAxis) ? PointY(py) : 0});
            }
            lastX = px;
            lastY = py;
        }
        if (curve.style.lineVisible && !m_points.empty()) {
            draw.DrawSegments(m_points.data(), static_cast<uint32_t>(m_points.size() / 2), curve.style.colours[1],
                              curve.style.width);
        }
        DrawMarkers(curve, m_markerPoints, 0, 0);
    }
    draw.SetClipRect(saved);
    if (low <= high) {
        ApplyXAutoScale(low, high);
    }
}

void TrendGraph::DrawMarkers(const Curve& curve, const std::vector<int32_t>& points, int32_t row1, int32_t row2)
{
    if (!curve.marker || points.empty()) {
        return;
    }
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        // Without threshold colouring both rows are 0: every point gets the first colour.
        const int band = curve.style.thresholds ? CurvePainter::Band(points[i + 1], row1, row2) : 0;
        curve.marker->DrawAt(draw, points[i], points[i + 1], curve.style.colours[static_cast<std::size_t>(band)]);
    }
}

void TrendGraph::ApplyXAutoScale(double low, double high)
{
    if ((m_layout.axisFlags[0] & kAutoScale) == 0 || !m_xAutoScale) {
        return;
    }
    // Only extremes that changed fit the axis again: a pan sideways stays until then.
    m_xFit.ResetExtremes();
    m_xFit.Track(low);
    m_xFit.Track(high);
    const double width = static_cast<double>(m_plot.right - m_plot.left) / kPx;
    if (m_xFit.ApplyAutoScale(width, 60.0) && (m_xFit.Min() != m_window.start || m_xFit.Max() != m_window.end)) {
        m_window = {m_xFit.Min(), m_xFit.Max()};
        Invalidate();
    }
}

void TrendGraph::DrawLineCurve(const Curve& curve, AxisScale& scale, uint32_t count)
{
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    const CurveStyle& style = curve.style;
    double low = 0.0;
    double high = 0.0;
    curve.values->GetLimitRange(low, high);
    const int32_t row1 = style.thresholds ? YOf(scale, OnAxis(scale, low, *curve.values)) : 0;
    const int32_t row2 = style.thresholds ? YOf(scale, OnAxis(scale, high, *curve.values)) : 0;
    const PlotBox box = CurveBox(style.width);
    m_points.clear();
    m_run.clear(); // the dotted joints over recording gaps
    CurvePainter::BandSegments bands;
    ColumnReducer reducer(m_points, box);
    m_markerPoints.clear();
    double lastX = 0.0;
    double lastY = 0.0;
    SampleRunWalker walk = Walk(count);
    for (SampleRunWalker::Sample sample; walk.Next(sample);) {
        const double value = OnAxis(scale, curve.values->GetValue(sample.age), *curve.values);
        scale.Track(value);
        const double x = XAt(sample.time);
        const double y = YAt(scale, value);
        if (curve.marker) {
            m_markerPoints.insert(m_markerPoints.end(), {PointX(x), std::isfinite(value) ? PointY(y) : 0});
        }
        // A dotted joint spans a gap in the recording.
        if (sample.join == SampleTimeRuns::Join::Dotted) {
            PlotClip::AppendSegment(m_run, box, lastX, lastY, x, y);
        }
        const bool joined = sample.join == SampleTimeRuns::Join::Line;
        if (style.thresholds) {
            double x1 = lastX;
            double y1 = lastY;
            double x2 = x;
            double y2 = y;
            if (joined && PlotClip::Segment(box, x1, y1, x2, y2)) {
                CurvePainter::AddSegment(bands, box.PixelX(x1), box.PixelY(y1), box.PixelX(x2), box.PixelY(y2), row1,
                                         row2);
            }
        } else {
            reducer.Add(x, y, !joined);
        }
        lastX = x;
        lastY = y;
    }
    reducer.Finish();
    DrawMarkers(curve, m_markerPoints, row1, row2);
    if (!style.lineVisible) {
        return;
    }
    // The curve's colours, not the record's: their alpha is limited to the curve's maximum.
    const uint32_t colour = style.colours[1];
    if (!m_points.empty()) {
        draw.DrawSegments(m_points.data(), static_cast<uint32_t>(m_points.size() / 2), colour, style.width);
    }
    for (std::size_t b = 0; b < bands.size(); ++b) {
        if (!bands[b].empty()) {
            draw.DrawSegments(bands[b].data(), static_cast<uint32_t>(bands[b].size() / 2), style.colours[b],
                              style.width);
        }
    }
    for (std::size_t i = 0; i + 3 < m_run.size(); i += 4) {
        draw.DrawDottedLine(m_run[i], m_run[i + 1], m_run[i + 2], m_run[i + 3], colour, style.width);
    }
}

void TrendGraph::DrawAreaCurve(const Curve& curve, AxisScale& scale, uint32_t count, bool stacked)
{
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    const double zeroValue = OnAxis(scale, 0.0, *curve.values);
    const double zeroRow = std::isfinite(zeroValue) ? YAt(scale, zeroValue) : 0.0;
    const PlotBox box = CurveBox(curve.style.width);
    m_areaRun.clear();
    m_areaBelow.clear();
    const uint32_t colour = curve.style.colours[1];
    auto fill = [&] {
        if (curve.style.lineVisible) {
            CurvePainter::FillArea(draw, m_areaRun, m_areaBelow, zeroRow, colour, box, m_scratch);
        }
        m_areaRun.clear();
        m_areaBelow.clear();
    };
    // Dotted joints over the recording gaps, drawn over the areas.
    m_run.clear();
    double jointX = 0.0;
    double jointY = 0.0;
    SampleRunWalker walk = Walk(count);
    for (SampleRunWalker::Sample sample; walk.Next(sample);) {
        const bool joint = sample.join == SampleTimeRuns::Join::Dotted && m_areaRun.size() >= 2;
        if (joint) {
            jointX = m_areaRun[m_areaRun.size() - 2];
            jointY = m_areaRun.back();
        }
        if (sample.join != SampleTimeRuns::Join::Line) {
            fill();
        }
        double value = curve.values->GetValue(sample.age);
        const double x = XAt(sample.time);
        if (stacked && sample.age < m_stack.size()) {
            m_areaBelow.insert(m_areaBelow.end(), {x, YAt(scale, OnAxis(scale, m_stack[sample.age], *curve.values))});
            m_stack[sample.age] += value;
            value = m_stack[sample.age];
        }
        value = OnAxis(scale, value, *curve.values);
        scale.Track(value);
        const double y = YAt(scale, value);
        m_areaRun.insert(m_areaRun.end(), {x, y});
        if (joint) {
            PlotClip::AppendSegment(m_run, box, jointX, jointY, x, y);
        }
    }
    fill();
    for (std::size_t i = 0; curve.style.lineVisible && i + 3 < m_run.size(); i += 4) {
        draw.DrawDottedLine(m_run[i], m_run[i + 1], m_run[i + 2], m_run[i + 3], colour, curve.style.width);
    }
}

void TrendGraph::DrawBarCurve(const Curve& curve, AxisScale& scale, uint32_t count,
                              const CurvePainter::BarGeometry& bars, int32_t index)
{
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    const int32_t zeroRow = YOf(scale, OnAxis(scale, 0.0, *curve.values));
    double low = 0.0;
    double high = 0.0;
    curve.values->GetLimitRange(low, high);
    const int32_t row1 = YOf(scale, OnAxis(scale, low, *curve.values));
    const int32_t row2 = YOf(scale, OnAxis(scale, high, *curve.values));
    // The slot of a sample begins at its time.
    SampleRunWalker walk = Walk(count);
    for (SampleRunWalker::Sample sample; curve.style.lineVisible && walk.Next(sample);) {
        const double value = OnAxis(scale, curve.values->GetValue(sample.age), *curve.values);
        scale.Track(value);
        const int32_t left = XOf(sample.time) + (index * bars.width + bars.offset) * kPx;
        const int32_t y = YOf(scale, value);
        uint32_t colour = curve.style.colours[1];
        if (curve.style.thresholds) {
            colour = curve.style.colours[static_cast<std::size_t>(CurvePainter::Band(y, row1, row2))];
        }
        draw.FillRect(left, std::min(y, zeroRow), left + bars.drawn * kPx, std::max(y, zeroRow), colour);
    }
}

void TrendGraph::DrawRuler()
{
    if (!m_ruler) {
        return;
    }
    m_ruler->Draw(*GetDrawRenderer(), RulerPlot());
    UpdateRulerValues();
}

void TrendGraph::UpdateRulerValues()
{
    for (Curve& curve : m_curves) {
        if (curve.rulerTag == nullptr) {
            continue;
        }
        if (!m_ruler || !m_ruler->IsEnabled()) {
            curve.rulerTag->SetFromDouble(0.0);
            curve.lastRulerIndex = 0;
            continue;
        }
        const int32_t index = m_ruler->Index();
        // A data array's ruler may stand on an unchanged index whose value changed.
        if (index == curve.lastRulerIndex && !m_arrayData) {
            continue;
        }
        const bool inside = index >= 0 && curve.values != nullptr && static_cast<uint32_t>(index) < curve.values->GetCount();
        curve.rulerTag->SetFromDouble(inside ? curve.values->GetValue(static_cast<uint32_t>(index)) : 0.0);
        curve.lastRulerIndex = index;
    }
}

void TrendGraph::DrawIndicator() const
{
    if ((m_layout.flags & TrendGraphLayout::kIndicator) == 0 || m_block == nullptr) {
        return;
    }
    // An 18 px box in the plot's top right corner: a square while the block is stopped, a
    // triangle while it records (only outlined while auto-scroll is off, when the record asks).
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    const int32_t right = m_plot.right;
    const int32_t left = right - 18 * kPx;
    const int32_t top = m_plot.top;
    const int32_t bottom = top + 18 * kPx;
    draw.FillRect(left, top, right, bottom, 0x40000000);
    draw.DrawRectFrame(left, top, right, bottom, m_layout.indicatorColour, kPx);
    if (!m_block->IsRunning()) {
        draw.FillRect(left + 4 * kPx, top + 4 * kPx, right - 4 * kPx, bottom - 4 * kPx, m_layout.indicatorColour);
        return;
    }
    const int32_t x1 = left + 3 * kPx;
    const int32_t x2 = right - 3 * kPx;
    const int32_t y1 = top + 3 * kPx;
    const int32_t y2 = bottom - 3 * kPx;
    const int32_t points[] = {x1, y1, x1, y2, x2, (y1 + y2) / 2};
    const bool outlined = !m_autoScroll && (m_layout.flags & TrendGraphLayout::kIndicatorShowsScroll) != 0;
    if (outlined) {
        const int32_t lines[] = {points[0], points[1], points[2], points[3], points[2], points[3],
                                 points[4], points[5], points[4], points[5], points[0], points[1]};
        draw.DrawSegments(lines, 6, m_layout.indicatorColour, 2 * kPx);
    } else {
        draw.FillPolygon(points, 3, m_layout.indicatorColour, kPx, 1);
    }
}
