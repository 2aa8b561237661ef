#pragma once
// The list of a trend legend: one TrendLegendRow per curve of its trend graph in a vertically
// scrolling touch view without flicks, scroll bars or tags. A click on the list itself switches
// the graph to automatic scaling; a drag scrolls. Used by the stand-alone legend and by the trend
// graph, which passes a row height of -1 (the height of one text line). GUI thread only.

#include "objects/scroll/TouchScrollView.h"
#include "objects/text/TextStyle.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TrendGraphAbs;
class TrendLegendRow;
struct ControlDefaults;

class TrendLegendView final : public TouchScrollView {
public:
    // The name of a curve's text id.
    using TextLookup = std::function<std::string(int32_t textId)>;

    // rect: the list's rectangle in the parent, 16.16. rowHeight in pixels, -1: one text line of
    // the style's font plus 4 pixels. Empty texts: the first text table of the runner.
    TrendLegendView(CGUICompositeObject* parent, TagBinderAbs* owner, const ControlDefaults& controlStyle,
                    TrendGraphAbs* graph, const CGUIRect& rect, const TextStyle& style, int32_t rowHeight,
                    bool readOnly, const TextLookup& texts = {});
    ~TrendLegendView() override;

    // The view's and every row's width (16.16).
    void SetWidth(int32_t width) override;

    std::size_t GetRowCount() const { return m_rows.size(); }
    TrendLegendRow& GetRow(std::size_t index) const { return *m_rows[index]; }

    bool DoClick(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;

private:
    TrendGraphAbs* m_graph;
    std::vector<TrendLegendRow*> m_rows;
};
