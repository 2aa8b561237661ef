/*
 * Builds a trend legend as a stack of rows, one for each curve index of the graph, and shares out
 * touches between the rows and the graph. The constructor works out one height for all rows, looks
 * up each name and hands the rows to the scroll view, while m_rows keeps plain pointers to them in
 * curve order. A tap is offered to the rows first and, if none uses it, turns on the graph's
 * automatic scaling. Dragging goes on to the scroll view after the graph has been told.
 */
#include "objects/periphery/TrendLegendView.h"

#include "objects/periphery/TrendGraphAbs.h"
#include "objects/periphery/TrendLegendRow.h"
#include "platform/kit/FixedPoint.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "tags/RunnerTextsAbs.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int32_t kLegendPx = 0x10000;
constexpr int32_t kLegendLineExtra = 4 * kLegendPx;

int32_t LegendLineHeight(const TextStyle& style)
{
    Rnd::DrawRenderer* renderer = GetDrawRenderer();
    // Without a renderer the text height is 0 and a row is only the 4 extra pixels high.
    const int32_t text = renderer != nullptr ? renderer->GetTextLineHeight(style.fontId, 0) : 0;
    return text + kLegendLineExtra;
}

// Many curves of tall rows would reach beyond what 16.16 holds: the rows further down stop at the
// last pixel the kit can count.
int32_t RowTop(int64_t row, int32_t height)
{
    // The product is formed in 64 bits because row is int64_t; in 32 bits it could overflow before
    // the limit is applied. Rows past the limit get equal top and bottom edges and so no height.
    return static_cast<int32_t>(std::min<int64_t>(row * height, Fixed16::FromPixels(Fixed16::kLargestPixels)));
}

} // namespace

TrendLegendView::TrendLegendView(CGUICompositeObject* parent, TagBinderAbs* owner, const ControlDefaults& controlStyle,
                                 TrendGraphAbs* graph, const CGUIRect& rect, const TextStyle& style,
                                 int32_t rowHeight, bool readOnly, const TextLookup& texts)
    : TouchScrollView(parent, owner, rect, false, true, kNoTag, kNoTag), m_graph(graph)
{
    SetHorizontalScrollBarPolicy(SCROLLBAR_NEVER);
    SetVerticalScrollBarPolicy(SCROLLBAR_NEVER);
    SetKineticScrolling(false, true);
    SetTouchEnabled(true);
    const int32_t height = rowHeight == -1 ? LegendLineHeight(style) : rowHeight * kLegendPx;
    const uint16_t curves = graph != nullptr ? graph->GetCurveCount() : 0;
    for (uint16_t i = 0; i < curves; ++i) {
        const TrendCurveRecord* curve = graph->GetCurveRecord(i);
        // A curve without a record still gets a row, with text id -1, so that row index and curve
        // index stay the same.
        const int32_t textId = curve != nullptr ? curve->textId : -1;
        const std::string name = texts ? texts(textId) : RunnerTextsSlot::Get().GetText(textId);
        // The bottom of a row is computed as the top of the next, so rows meet without gaps: at 20
        // pixels, row 2 reaches from 40 to 60.
        const CGUIRect rowRect(0, RowTop(i, height), GetWidth(), RowTop(i + 1, height));
        auto* row = new TrendLegendRow(nullptr, owner, controlStyle, graph, readOnly, rowRect, i, style, name);
        AddObject(row);
        m_rows.push_back(row);
    }
    // Has to follow the loop, since the layout depends on the rows that were added.
    UpdateLayout();
}

// The rows are children of the content and go with it.
TrendLegendView::~TrendLegendView() = default;

void TrendLegendView::SetWidth(int32_t width)
{
    TouchScrollView::SetWidth(width);
    for (TrendLegendRow* row : m_rows) {
        row->SetWidth(width);
    }
    UpdateLayout();
}

bool TrendLegendView::DoClick(int32_t x, int32_t y)
{
    // The view takes the press so that a drag scrolls it; a tap that stayed a tap belongs to the
    // row under the finger.
    if (!IsDragged()) {
        for (TrendLegendRow* row : m_rows) {
            // A row that may not toggle returns false, so a tap on it falls through to the
            // automatic scaling below, just like a tap beside the rows.
            if (row->IsVisibleInTree() && row->GetAbsRect().Contains(x, y) && row->DoClick(x, y)) {
                return true;
            }
        }
    }
    if (m_graph != nullptr) {
        m_graph->RequestScaleUpdate(false);
        m_graph->SetAutoScale(true);
    }
    return TouchScrollView::DoClick(x, y);
}

bool TrendLegendView::DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY)
{
    if (m_graph != nullptr) {
        m_graph->RequestScaleUpdate(false);
    }
    return TouchScrollView::DoDrag(dx, dy, absX, absY);
}
