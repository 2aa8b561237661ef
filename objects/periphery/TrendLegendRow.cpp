/*
 * Shows one curve of a trend graph as a legend row and keeps the graph's mask bit and the curve's
 * visibility tag in step. The bit lives in the graph, not in the row, and a set bit stands for a
 * curve that is switched off. A click runs from DoClick through the bit to WriteVisibilityTag; a
 * tag change runs the other way, from Refresh through OnTagChanged to ApplyVisibilityTag. The
 * constructor takes what it needs from the curve record once, and drawing then works from those
 * members and the live bit.
 */
#include "objects/periphery/TrendLegendRow.h"

#include "objects/core/OperatorWrite.h"
#include "objects/periphery/TrendGraphAbs.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/text/TextHolder.h"
#include "tags/TagValue.h"

#include <algorithm>

namespace {

constexpr int32_t kRowPx = 0x10000;
constexpr uint8_t kRowFrameStyle = 2;

} // namespace

TrendLegendRowCommon::TrendLegendRowCommon(TrendLegendRow& row, TagBinderAbs* tagBinder)
    : ScreenObjectCommon(&row, tagBinder, true, false, false), m_row(row)
{
}

void TrendLegendRowCommon::Refresh(DataModel::DataAbs* changed) { m_row.OnTagChanged(changed); }

TrendLegendRow::TrendLegendRow(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ControlDefaults& controlStyle,
                               TrendGraphAbs* graph, bool readOnly, const CGUIRect& rect, uint32_t curveIndex,
                               const TextStyle& style, const std::string& name)
    : CGUIObject(parent, rect), m_common(*this, tagBinder), m_graph(graph), m_readOnly(readOnly),
      m_curveIndex(curveIndex), m_style(style)
{
    NotHitTestable = 0;
    // Without a graph or a record the members keep their defaults: no tag, no markers and no
    // toggling, so such a row is only a picture.
    if (const TrendCurveRecord* curve = graph != nullptr ? graph->GetCurveRecord(curveIndex) : nullptr) {
        m_markers = curve->markers;
        m_visibilityTag = curve->visibilityTag;
        m_onValue = (curve->flags & TrendCurveRecord::kOnValue) != 0;
        m_toggleAllowed = (curve->flags & TrendCurveRecord::kToggleAllowed) != 0;
        m_colour = curve->colour;
        m_lineWidth = int32_t{curve->lineWidth} * kRowPx;
    }
    m_common.BindTag(m_visibilityTag);
    m_frame = FrameStyleFactory::Create(&m_common, controlStyle, kRowFrameStyle, true);

    // All widths here are 16.16. A row 200 pixels wide has 188 available; with a name the sample
    // takes 36 of them, without one it takes all 188.
    const int32_t available = GetWidth() - 2 * kMargin;
    m_sampleWidth = available;
    if (!name.empty() && available >= kMinimumNameWidth) {
        m_sampleWidth = std::min(available, kSampleWidth);
        // The text style counts whole pixels, hence the shift: 12 for the two margins plus 36 for
        // the sample puts the name 48 pixels from the left.
        m_style.leftMargin = (2 * kMargin + m_sampleWidth) >> 16;
        m_style.textColour = m_colour;
        auto text = std::make_unique<TextHolder>(&m_common, m_frame.get(), m_style, false);
        text->SetText(name);
        // m_text only observes the text; m_common owns it after the move below, so the pointer has
        // to be taken first.
        m_text = text.get();
        m_common.AddBoundItem(std::move(text));
    }
    m_halfSampleWidth = m_sampleWidth / 2;
    // Brings the mask bit in line with the tag's present value, so the row does not wait for the
    // first change to be right.
    if (m_visibilityTag != nullptr && m_toggleAllowed) {
        ApplyVisibilityTag();
    }
}

TrendLegendRow::~TrendLegendRow() { m_common.UnbindTag(m_visibilityTag); }

void TrendLegendRow::OnTagChanged(DataModel::DataAbs* changed)
{
    if (m_toggleAllowed && m_visibilityTag != nullptr && m_visibilityTag->GetData() == changed) {
        ApplyVisibilityTag();
    }
}

bool TrendLegendRow::WriteVisibilityTag()
{
    // Nothing to write counts as success, so DoClick keeps its toggle for a curve without a tag.
    if (m_visibilityTag == nullptr || !m_toggleAllowed || m_graph == nullptr) {
        return true;
    }
    // The value comes from the bit as it stands, so the caller has to flip the bit first. With
    // m_onValue false, a curve just switched on writes false.
    const bool on = !m_graph->TestMaskBit(m_curveIndex);
    const bool value = on ? m_onValue : !m_onValue;
    const OperatorWrite::Outcome outcome =
        OperatorWrite::Once({{m_visibilityTag, [value](TagValue& tag) { return tag.SetFromBool(value); }}});
    return outcome == OperatorWrite::Outcome::Written || outcome == OperatorWrite::Outcome::Unchanged;
}

void TrendLegendRow::ApplyVisibilityTag()
{
    if (m_visibilityTag == nullptr || !m_toggleAllowed || m_graph == nullptr) {
        return;
    }
    // Sets or clears the bit instead of toggling it, so applying the same tag value twice changes
    // nothing.
    if (m_visibilityTag->AsBool() == m_onValue) {
        m_graph->ClearMaskBit(m_curveIndex);
    } else {
        m_graph->SetMaskBit(m_curveIndex);
    }
    m_graph->UpdateScales();
    if (!Invisible) {
        Invalidate();
    }
}

bool TrendLegendRow::DoClick(int32_t, int32_t)
{
    // Returning false leaves the click unused, and TrendLegendView then treats it as a click on
    // the list.
    if (!m_toggleAllowed || m_readOnly || m_graph == nullptr) {
        return false;
    }
    m_graph->ToggleMaskBit(m_curveIndex);
    if (!WriteVisibilityTag()) {
        // The curve stays as its tag, which the PLC did not let change, says.
        m_graph->ToggleMaskBit(m_curveIndex);
    }
    m_graph->InvalidatePlot();
    m_graph->RequestScaleUpdate(true);
    Invalidate();
    return true;
}

bool TrendLegendRow::DoDraw()
{
    if (m_graph == nullptr || !IsVisibleInTree()) {
        return false;
    }
    KitCanvas canvas;
    DrawRow(canvas);
    return true;
}

void TrendLegendRow::DrawRow(ObjectCanvas& canvas)
{
    const CGUIRect abs = GetAbsRect();
    const CGUIRect r(abs.x1 + kRowPx, abs.y1 + kRowPx, abs.x2 - kRowPx, abs.y2 - kRowPx);
    canvas.FillRect(r.x1, r.y1, r.x2, r.y2, m_style.backgroundColour);
    m_common.Draw(canvas);
    const int32_t y = r.y1 + (r.y2 - r.y1) / 2;
    const int32_t x = r.x1 + kMargin;
    canvas.DrawLine(x, y, x + m_sampleWidth, y, m_colour, m_lineWidth);
    if ((m_graph->GetCurveFlag(m_curveIndex) & TrendCurveRecord::kMarkersShown) != 0 && m_markers != nullptr) {
        // Three markers sit at the start, middle and end of the sample: for a 36-pixel sample at
        // 0, 18 and 36.
        for (int i = 0; i < 3; ++i) {
            m_markers->DrawMarker(canvas, x + i * m_halfSampleWidth, y, m_colour);
        }
    }
    if (m_graph->TestMaskBit(m_curveIndex)) {
        canvas.DrawRectFrame(r.x1, r.y1, r.x2, r.y2, m_colour, kRowPx);
    }
}
