#pragma once
// One row of a trend legend: a sample of the curve's line (colour, width, markers) and the
// curve's name, framed while the curve's mask bit is set. A click toggles the bit and writes the
// curve's visibility tag; a value the PLC writes to that tag sets or clears the bit. Both only
// for curves the legend may toggle, and clicks only in a legend that is not read-only.
// GUI thread only.

#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/text/TextStyle.h"
#include "platform/kit/CGUIObject.h"

#include <cstdint>
#include <memory>
#include <string>

class FrameStylePainter;
class TextHolder;
class TrendGraphAbs;
class TrendMarkerPainterAbs;
class TrendLegendRow;
struct ControlDefaults;
struct TrendCurveRecord;

// The row's common member: a change of the visibility tag reaches the row.
class TrendLegendRowCommon final : public ScreenObjectCommon {
public:
    TrendLegendRowCommon(TrendLegendRow& row, TagBinderAbs* tagBinder);
    void Refresh(DataModel::DataAbs* changed) override;

private:
    TrendLegendRow& m_row;
};

class TrendLegendRow final : public ScreenItemInterface, public CGUIObject {
public:
    // Margin left of the sample and the least width (16.16) left for a name beside it.
    static constexpr int32_t kMargin = 6 * 0x10000;
    static constexpr int32_t kMinimumNameWidth = 50 * 0x10000;
    static constexpr int32_t kSampleWidth = 36 * 0x10000;

    // rect relative to the parent (the view's content), 16.16.
    TrendLegendRow(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ControlDefaults& controlStyle,
                   TrendGraphAbs* graph, bool readOnly, const CGUIRect& rect, uint32_t curveIndex,
                   const TextStyle& style, const std::string& name);
    ~TrendLegendRow() override;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;
    bool DoClick(int32_t x, int32_t y) override;

    // The curve's state written to its visibility tag and the tag's PLC at once, as a typed value
    // is: false when the PLC did not take it (the operator was told; the tag keeps its value).
    bool WriteVisibilityTag();
    void ApplyVisibilityTag();
    void OnTagChanged(DataModel::DataAbs* changed);

    uint32_t GetCurveIndex() const { return m_curveIndex; }
    int32_t GetSampleWidth() const { return m_sampleWidth; }
    bool HasName() const { return m_text != nullptr; }
    ScreenObjectCommon& Common() { return m_common; }

private:
    void DrawRow(ObjectCanvas& canvas);

    TrendLegendRowCommon m_common;
    TrendGraphAbs* m_graph;
    const TrendMarkerPainterAbs* m_markers = nullptr;
    TagValue* m_visibilityTag = nullptr;
    bool m_onValue = false;
    bool m_toggleAllowed = false;
    bool m_readOnly;
    uint32_t m_curveIndex;
    uint32_t m_colour = 0xFF000000u;
    int32_t m_sampleWidth = 0;
    int32_t m_halfSampleWidth = 0;
    int32_t m_lineWidth = 0x10000;
    TextStyle m_style;
    std::unique_ptr<FrameStylePainter> m_frame;
    TextHolder* m_text = nullptr;
};
