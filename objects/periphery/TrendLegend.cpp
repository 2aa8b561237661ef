/*
 * Places a trend graph's legend view inside a frame and ties it to the screen's life. The
 * constructor only sets up the frame, the list rectangle and the hooks; the graph is looked up and
 * the view built when the screen activates. Drawing needs both graph and view, so until then
 * neither background nor decorations appear. Later tag changes resize the view when the object's
 * width has changed.
 */
#include "objects/periphery/TrendLegend.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenServices.h"
#include "objects/periphery/TrendGraphAbs.h"
#include "objects/reading/ControlRecords.h"
#include "objects/reading/SerializedItem.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "project/RecordParts.h"

// Reads bytes 0 to 5: the id in the first four, then the row height, then a flag byte of which
// only bit 0 counts, so 0x03 and 0x01 both mean read-only.
TrendLegendRecord TrendLegendRecord::Decode(const uint8_t* bytes)
{
    TrendLegendRecord record;
    record.graphId = static_cast<int32_t>(LoadU32(bytes));
    record.rowHeight = bytes[4];
    record.readOnly = (bytes[5] & 0x01) != 0;
    return record;
}

TrendLegend::TrendLegend(CGUICompositeObject* parent, TagBinderAbs* owner, const ControlDefaults& controlStyle,
                         const ObjectHeader& header, const TrendLegendRecord& record, const TextStyle& style,
                         GraphFinder findGraph, TrendLegendView::TextLookup texts)
    : CompositeScreenObjectBase(parent, header.Rect()), m_common(this, owner), m_controlStyle(controlStyle),
      m_findGraph(std::move(findGraph)), m_texts(std::move(texts)), m_style(style), m_rowHeight(record.rowHeight),
      m_graphId(record.graphId), m_readOnly(record.readOnly), m_width(GetWidth())
{
    m_common.SetFramePainter(FrameStyleFactory::Create(&m_common, controlStyle, header.frameStyle, true));
    // Must follow the frame painter, whose border width it uses.
    UpdateListRect();
    m_common.SetScreenHooks([this] { OnScreenActivating(); }, nullptr);
    m_common.SetReaction([this](DataModel::DataAbs*) { OnTagChanged(); });
}

// The view is a kit child and goes with the kit hierarchy.
TrendLegend::~TrendLegend() { m_common.Detach(); }

void TrendLegend::UpdateListRect()
{
    const FrameStylePainter* frame = m_common.GetFrameStyle();
    const int32_t border = frame != nullptr ? frame->GetBorderWidth() : 0;
    m_listRect = CGUIRect(border, border, GetWidth() - border, GetHeight() - border);
    // A border that leaves nothing marks the list empty.
    if (m_listRect.x2 < m_listRect.x1 || m_listRect.y2 < m_listRect.y1) {
        // For example, a height of 40 with a border of 25 gives y1 = 25 and y2 = 15. The width is
        // then made negative too, so OnScreenActivating need test only x.
        m_listRect = CGUIRect(0, 0, -1, -1);
    }
}

// A graph once found is kept for good; a failed search is repeated on the next call.
TrendGraphAbs* TrendLegend::FindGraph()
{
    if (m_graph == nullptr && m_findGraph) {
        m_graph = m_findGraph(m_graphId);
    }
    return m_graph;
}

int32_t TrendLegend::GetGraphObjectId()
{
    TrendGraphAbs* graph = FindGraph();
    return graph != nullptr ? graph->GetObjectId() : -1;
}

// Runs at each activation but builds the view once; if the graph was missing, a later activation
// tries again.
void TrendLegend::OnScreenActivating()
{
    TrendGraphAbs* graph = FindGraph();
    if (graph == nullptr || m_view != nullptr || m_listRect.x2 < m_listRect.x1) {
        return;
    }
    m_view = new TrendLegendView(this, m_common.GetTagBinder(), m_controlStyle, graph, m_listRect, m_style,
                                 m_rowHeight, m_readOnly, m_texts);
}

void TrendLegend::OnTagChanged()
{
    // Before the view exists only the width is noted, so the first real change afterwards is
    // measured against the current size.
    if (m_view == nullptr || GetWidth() == m_width) {
        m_width = GetWidth();
        return;
    }
    m_width = GetWidth();
    UpdateListRect();
    // The list keeps inside the frame.
    m_view->SetWidth(m_listRect.x2 - m_listRect.x1);
}

bool TrendLegend::DoDraw()
{
    // The graph can be known without a view, since GetGraphObjectId also searches for it, hence
    // both tests.
    if (m_graph == nullptr || m_view == nullptr || !ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    KitCanvas canvas;
    const CGUIRect area = GetAbsRect();
    canvas.FillRect(area.x1, area.y1, area.x2, area.y2, m_common.ResolveColour(m_style.backgroundColour));
    return true;
}

bool TrendLegend::DoPostDraw()
{
    if (m_graph == nullptr || m_view == nullptr) {
        return false;
    }
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

MadeControl MakeTrendLegend(const SerializedItemContext& context, const ScrollScreenRecord& record)
{
    const ObjectReadEnvironment& environment = context.environment;
    TextStyle style;
    CompositeRecord::Decode(style, record.style,
                            environment.fontLookup ? environment.fontLookup : TextFontLookup(LookUpRunnerFont));
    TrendLegendRecord legendRecord;
    legendRecord.graphId = static_cast<int32_t>(record.value);
    legendRecord.rowHeight = record.byteValue;
    legendRecord.readOnly = record.flag;
    const ControlDefaults controlStyle = environment.ControlStyle();
    SubscribedControl* screen = context.screen;
    // The search runs only when the legend asks, not while records are read, so the graph may be
    // created after the legend. The result is null without a screen, without such a graph, or when
    // its kit object is no TrendGraphAbs.
    auto findGraph = [screen](int32_t objectId) -> TrendGraphAbs* {
        ScreenObjectInterface* graph = screen != nullptr ? screen->FindTrendGraph(objectId) : nullptr;
        return graph != nullptr ? dynamic_cast<TrendGraphAbs*>(graph->GetKitObject()) : nullptr;
    };
    auto* legend = new TrendLegend(context.parent, context.tagBinder, controlStyle,
                                   MakeObjectHeader(context.read.header), legendRecord, style, findGraph);
    return {&legend->Common(), legend, true};
}
