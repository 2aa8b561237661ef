#pragma once
// The stand-alone trend legend of a screen (object type 1027): it names a trend graph of its
// screen by object id and, when its screen is first activated, builds a TrendLegendView of that
// graph's curves inside its frame. Without that graph it stays empty and draws nothing.
// GUI thread only.

#include "objects/containers/ContainerCommon.h"
#include "objects/core/ObjectHeader.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/periphery/TrendLegendView.h"
#include "objects/reading/InertScreenObject.h"
#include "objects/text/TextStyle.h"
#include "project/ControlDefaults.h"

#include <cstdint>
#include <functional>

class TrendGraphAbs;
struct ScrollScreenRecord;
struct SerializedItemContext;

// The legend record (8 bytes after the object header).
struct TrendLegendRecord {
    static constexpr std::size_t kSize = 8;

    int32_t graphId = -1;
    uint8_t rowHeight = 0;
    bool readOnly = false;

    static TrendLegendRecord Decode(const uint8_t* bytes);
};

class TrendLegend final : public CompositeScreenObjectBase {
public:
    // The trend graph of the legend's screen with that object id, or null.
    using GraphFinder = std::function<TrendGraphAbs*(int32_t objectId)>;

    TrendLegend(CGUICompositeObject* parent, TagBinderAbs* owner, const ControlDefaults& controlStyle,
                const ObjectHeader& header, const TrendLegendRecord& record, const TextStyle& style,
                GraphFinder findGraph, TrendLegendView::TextLookup texts = {});
    ~TrendLegend() override;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;
    bool DoPostDraw() override;

    ContainerCommon& Common() { return m_common; }
    // The object id of the legend's graph, -1 while there is none.
    int32_t GetGraphObjectId();
    TrendLegendView* GetView() const { return m_view; }
    const CGUIRect& GetListRect() const { return m_listRect; }

private:
    TrendGraphAbs* FindGraph();
    void OnScreenActivating();
    void OnTagChanged();
    void UpdateListRect();

    ContainerCommon m_common;
    ControlDefaults m_controlStyle;
    GraphFinder m_findGraph;
    TrendLegendView::TextLookup m_texts;
    TrendGraphAbs* m_graph = nullptr;
    CGUIRect m_listRect;
    TrendLegendView* m_view = nullptr;
    TextStyle m_style;
    uint16_t m_rowHeight;
    int32_t m_graphId;
    bool m_readOnly;
    int32_t m_width;
};

// The legend of a type-1027 record under the record's parent, for the control factory that makes
// the record's object: its graph is looked up among the trend graphs of the screen being read.
MadeControl MakeTrendLegend(const SerializedItemContext& context, const ScrollScreenRecord& record);
