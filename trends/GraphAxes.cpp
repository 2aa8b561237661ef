/*
 * Decodes the axis settings in a graph header, finds the plot rectangle that leaves room for the
 * labels, and draws axis lines, ticks, secondary lines and labels. Configure comes first,
 * ApplySteps hands the value steps to the scales the caller passes in, and Layout measures labels
 * and sets ranges and origins; the draw methods rely on those results. On a time axis the ticks
 * are worked out from the view's window when drawing, otherwise they come from m_horizontal. Sizes
 * are 16.16, and m_segments is a buffer that line drawing refills each time.
 */
#include "trends/GraphAxes.h"

#include "objects/reading/CompositeRecord.h"
#include "platform/kit/EcString.h"
#include "project/RecordParts.h"
#include "rendering/DrawRenderer.h"
#include "trends/GraphConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using GraphConstants::kOne;

constexpr int32_t kLabelMargin = 2 * kOne;

int32_t FixedOf(double pixels)
{
    // The value passes through a float, so large positions lose their lowest bits. The clamp keeps
    // the cast within int32_t, and infinities and NaN become 0.
    const double fixed = static_cast<double>(static_cast<float>(pixels)) * kOne;
    return std::isfinite(fixed) ? static_cast<int32_t>(std::clamp(fixed, -2147483648.0, 2147483647.0)) : 0;
}

// The secondary lines of the horizontal axis (bit 0) or of both value axes (bit 1).
void ConfigureSecondary(AxisConfig& config, const std::array<uint8_t, 256>& header, unsigned bit, bool timeBased,
                        uint32_t gridColour)
{
    // One flag byte serves both line sets: for bit 0 the masks are 1, 4 and 16, for bit 1 they are
    // 2, 8 and 32. They mean shown, step given, and step stored as a float rather than an integer.
    const uint8_t flags = header[220];
    config.secondaryShown = (flags & (1U << bit)) != 0;
    // Without this flag secondaryStep keeps the value the config came with.
    if ((flags & (4U << bit)) != 0) {
        double step = 0.0;
        if ((flags & (16U << bit)) != 0) {
            float f = 0.0F;
            std::memcpy(&f, &header[224 + 4 * bit], sizeof f);
            step = std::isfinite(f) ? f : 0.0;
        } else {
            int32_t i = 0;
            std::memcpy(&i, &header[224 + 4 * bit], sizeof i);
            step = i;
        }
        // Zero and negative steps become 0. On a time axis the stored step is scaled by 1000 to
        // match the window's milliseconds, so 5 becomes 5000.
        config.secondaryStep = step > 0.0 ? step * (timeBased ? 1000.0 : 1.0) : 0.0;
    }
    uint32_t colour = 0;
    std::memcpy(&colour, &header[232 + 4 * bit], sizeof colour);
    // A stored colour of 0 falls back to the grid's colour, and below a width of 0 to one pixel.
    config.secondaryColour = colour != 0 ? colour : gridColour;
    config.secondaryWidth = header[221 + bit] != 0 ? header[221 + bit] * kOne : kOne;
}

uint16_t AxisFlagWord(const std::array<uint8_t, 256>& header, std::size_t axis)
{
    // Each axis has a 16-bit word, low byte first: bytes 84-85 for the horizontal, 86-87 for the
    // left and 88-89 for the right axis.
    return static_cast<uint16_t>(header[84 + 2 * axis] | header[85 + 2 * axis] << 8);
}

int32_t TextWidth(Rnd::DrawRenderer& draw, uint32_t font, const std::string& text)
{
    return draw.GetTextWidth(font, ToEcString(text));
}

} // namespace

void GraphAxes::Configure(const std::array<uint8_t, 256>& header, Horizontal kind, bool bars, uint32_t defaultFont,
                          uint32_t defaultColour, uint32_t gridColour)
{
    m_kind = kind;
    m_bars = bars;
    // The order must match m_axes, whose index also picks the header offsets below and is used
    // elsewhere as the AxisSide value.
    const AxisSide sides[] = {AxisSide::Horizontal, AxisSide::Left, AxisSide::Right};
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        Axis& axis = m_axes[i];
        axis.config = AxisConfig::FromFlags(sides[i], AxisFlagWord(header, i), &header[92 + 4 * i],
                                            i == 0 && kind == Horizontal::Time);
        // The horizontal axis is always there; bits 0 and 1 of byte 8 switch the left and right
        // one.
        axis.present = i == 0 || (header[8] & (1U << (i - 1))) != 0;
        // The band's defaults are derived from the config, so the config has to be decoded first.
        axis.band = AxisBand::Defaults(axis.config);
        uint8_t block[TextStyleRecord::kSize];
        std::memcpy(block, &header[104 + 32 * i], sizeof block);
        const TextStyleRecord style = TextStyleRecord::Decode(block);
        // A block the record leaves empty gives the graph's own label font and colour.
        axis.fontId = defaultFont;
        if (style.font.size != 0) {
            Rnd::FontRequest font;
            font.fontIndex = style.font.index;
            font.size = style.font.size;
            font.bold = style.font.bold;
            font.italic = style.font.italic;
            font.thirdStyle = style.font.thirdStyle;
            axis.fontId = LookUpRunnerFont(font);
        }
        // An alpha of 0 counts as no colour given. This runs before the tick colour, which falls
        // back to the text colour.
        axis.textColour = style.colour2.a != 0 ? style.colour2.ToArgb() : defaultColour;
        axis.backgroundColour = style.colour3.ToArgb();
        uint32_t tick = 0;
        std::memcpy(&tick, &header[200 + 4 * i], sizeof tick);
        axis.tickColour = tick != 0 ? tick : axis.textColour;
        // The two value axes share the settings of bit 1; only a horizontal time axis has its step
        // scaled.
        ConfigureSecondary(axis.config, header, i == 0 ? 0U : 1U, i == 0 && kind == Horizontal::Time, gridColour);
    }
    // Where a value axis draws its line along the plot, the horizontal line reaches over to it.
    const auto extra = [](const AxisConfig& valueAxis) {
        return valueAxis.lineShown && !valueAxis.lineOutside ? GraphConstants::kLineExtension : 0;
    };
    // An axis whose line is hidden or drawn outside adds nothing at its end of the horizontal
    // line.
    m_startExtra = extra(m_axes[1].config);
    m_endExtra = extra(m_axes[2].config);
}

void GraphAxes::ApplySteps(AxisScale& left, AxisScale& right) const
{
    // Layout does not set the value axes' steps itself, while it does set the horizontal ones just
    // before their range.
    for (const auto& [axis, scale] : {std::pair{&Left(), &left}, std::pair{&Right(), &right}}) {
        scale->SetFixedStep(axis->config.fixedStep);
        scale->SetSecondaryStep(axis->config.secondaryStep);
    }
}

std::string GraphAxes::ValueLabel(AxisSide side, double value)
{
    // Percent and plain values use separate formatters. Measuring and drawing both come through
    // here, so the widths fit the text shown.
    return Of(side).config.percent ? m_percent.FormatValue(value) : m_plain.FormatValue(value);
}

double GraphAxes::LabelHeightPx(AxisSide side) const
{
    return static_cast<double>(m_axes[static_cast<std::size_t>(side)].band.labelHeight) / kOne;
}

GraphLayout::Rect GraphAxes::Layout(Rnd::DrawRenderer& draw, const GraphLayout::Rect& content, AxisScale& left,
                                    AxisScale& right, const HorizontalView& view)
{
    // Text heights come first, because the vertical room and the value scales' ranges depend on
    // them. A height of 0 from the renderer keeps the band's default.
    for (Axis& axis : m_axes) {
        if (axis.config.labelsShown) {
            const int32_t height = draw.GetTextLineHeight(axis.fontId, 0);
            axis.band.labelHeight = height > 0 ? height : axis.band.labelHeight;
            axis.band.labelMargin = kLabelMargin;
        }
    }
    const Axis& below = m_axes[0];
    const auto halfLabel = [](const Axis& axis) {
        return axis.present ? std::max(axis.band.HeightRequest(axis.config), GraphConstants::kMinimumExtent) : 0;
    };
    // The larger need of the two value axes is kept free at the top and, at least, at the bottom;
    // an absent axis asks for nothing.
    const int32_t m = std::max(halfLabel(Left()), halfLabel(Right()));
    GraphLayout::Rect plot = content;
    plot.top = content.top + m;
    plot.bottom = content.bottom - std::max(below.band.HeightRequest(below.config), m);

    const double extent = static_cast<double>(plot.bottom - plot.top) / kOne;
    const std::pair<AxisSide, AxisScale*> values[] = {{AxisSide::Left, &left}, {AxisSide::Right, &right}};
    // The vertical extent is settled here, so the value ticks can be fixed and their labels
    // measured. The side margins below need those widths.
    for (const auto& [side, scale] : values) {
        // The limits stay the same; setting them again with the new height and label height lets
        // the scale fit its ticks to the plot.
        scale->SetRange(scale->Min(), scale->Max(), extent, LabelHeightPx(side));
        scale->SetOrigin(plot.bottom, false);
        if (Of(side).present && Of(side).config.labelsShown) {
            MeasureValueLabels(draw, side, *scale);
        }
    }
    const int32_t wl = Left().present ? Left().band.WidthRequest(Left().config) : 0;
    const int32_t wr = Right().present ? Right().band.WidthRequest(Right().config) : 0;
    int32_t hw = std::max(below.band.WidthRequest(below.config), GraphConstants::kMinimumExtent);
    // Left and right margins take the larger of the value axis's need and the horizontal labels'
    // need. The lambda reads hw by reference, so a second call picks up a wider margin.
    const auto place = [&] {
        plot.left = content.left + std::max(wl, hw);
        plot.right = content.right - std::max(hw, wr);
        // For a time axis only the origin of m_horizontal is set here; TicksBelow takes its ticks
        // from the window.
        if (m_kind != Horizontal::Time) {
            m_horizontal.Configure(view.window.start, view.window.end);
            m_horizontal.SetFixedStep(below.config.fixedStep);
            m_horizontal.SetSecondaryStep(below.config.secondaryStep);
            m_horizontal.SetRange(view.window.start, view.window.end, static_cast<double>(plot.right - plot.left) / kOne,
                                  static_cast<double>(below.band.labelWidth) / kOne);
        }
        m_horizontal.SetOrigin(plot.left, true);
    };
    place();
    if (m_kind != Horizontal::Time && below.config.labelsShown) {
        // The labels' width decides the step, and the step the labels: measured once more.
        MeasureHorizontalLabels(draw, view);
        const int32_t hw2 = std::max(below.band.WidthRequest(below.config), GraphConstants::kMinimumExtent);
        // The margin may grow but not shrink, so the second pass never widens the plot. Placing
        // again is needed even when hw stays the same, since the new label width also goes into
        // SetRange.
        if (hw2 > hw) {
            hw = hw2;
        }
        place();
    }
    return plot;
}

void GraphAxes::MeasureValueLabels(Rnd::DrawRenderer& draw, AxisSide side, const AxisScale& scale)
{
    Axis& axis = Of(side);
    const double extent = scale.PixelsPerUnit() * (scale.ShownMax() - scale.ShownMin());
    // Length of the axis in whole pixels. A negative one has no ticks to measure, and the label
    // for 0 stands in.
    const int32_t length = static_cast<int32_t>(extent);
    if (length < 0) {
        axis.band.labelWidth = TextWidth(draw, axis.fontId, ValueLabel(side, 0.0)) + axis.band.labelMargin;
        return;
    }
    const int32_t k = scale.TickSpacing() >> 16;
    // A spacing below one pixel keeps the width found before and avoids dividing by zero.
    if (k <= 0) {
        return;
    }
    const double first = scale.ShownMin() + scale.FirstOffset();
    // length / k is the number of whole steps that fit: 200 pixels at a spacing of 40 give 5, so
    // with first 0 and step 20 the last label is 100.
    const double last = first + scale.Step() * (length / k);
    int32_t widest = 0;
    // Formatting every label is avoided by trying the two at either end, here 0, 100, 20 and 80.
    // The inner ones matter because an end value can have a shorter text than its neighbour.
    for (const double v : {first, last, first + scale.Step(), last - scale.Step()}) {
        widest = std::max(widest, TextWidth(draw, axis.fontId, ValueLabel(side, v)));
    }
    axis.band.labelWidth = widest + axis.band.labelMargin;
}

void GraphAxes::MeasureHorizontalLabels(Rnd::DrawRenderer& draw, const HorizontalView& view)
{
    Axis& axis = m_axes[0];
    const int32_t k = m_horizontal.TickSpacing() >> 16;
    // Without a label function or a spacing of at least a pixel the band keeps its earlier width.
    if (k <= 0 || !view.label) {
        return;
    }
    const double extent = m_horizontal.PixelsPerUnit() * (m_horizontal.ShownMax() - m_horizontal.ShownMin());
    const double first = m_horizontal.ShownMin() + m_horizontal.FirstOffset();
    const double last = first + m_horizontal.Step() * (static_cast<int32_t>(extent) / k);
    // Only the first and last labels are measured here, through the same function that later
    // supplies the drawn text.
    const int32_t widest =
        std::max(TextWidth(draw, axis.fontId, view.label(first)), TextWidth(draw, axis.fontId, view.label(last)));
    axis.band.labelWidth = widest + axis.band.labelMargin;
}

GraphAxes::HorizontalTicks GraphAxes::TicksBelow(const GraphLayout::Rect& plot, const HorizontalView& view) const
{
    HorizontalTicks ticks;
    if (m_kind != Horizontal::Time) {
        ticks.first = m_horizontal.FirstTick();
        ticks.spacing = m_horizontal.TickSpacing();
        // Bars fill one unit each, so ticks and labels move by half a unit to stand at the bar's
        // middle.
        ticks.shift = m_bars ? FixedOf(m_horizontal.PixelsPerUnit() / 2) : 0;
        return ticks;
    }
    const double width = static_cast<double>(plot.right - plot.left) / kOne;
    const double span = view.window.Span();
    // Written this way the test also turns away a NaN span, which would otherwise reach the
    // division below.
    if (!(span > 0.0)) {
        return ticks;
    }
    const TimeWindow::Ticks step = view.window.TickStep(width, view.interval, Below().config.fixedStep, view.newest);
    // A plot 600 pixels wide over 60000 ms gives 0.01 pixels per ms, so a step of 10000 ms becomes
    // a spacing of 100 pixels.
    const double pixelsPerMs = width / span;
    ticks.first = FixedOf(step.firstOffset * pixelsPerMs);
    ticks.spacing = FixedOf(step.step * pixelsPerMs);
    // On a time axis one unit of the bars is one sample slot.
    ticks.shift = m_bars ? FixedOf(view.interval * pixelsPerMs / 2) : 0;
    return ticks;
}

void GraphAxes::DrawLine(Rnd::DrawRenderer& draw, const Axis& axis, const GraphLayout::Rect& plot, int32_t startExtra,
                         int32_t endExtra, int32_t first, int32_t spacing, int32_t shift)
{
    if (!axis.config.lineShown && !axis.config.ticksShown) {
        return;
    }
    const GraphLayout::Rect lineRect = axis.band.LineRect(axis.config, plot);
    if (axis.config.lineShown) {
        // Line and ticks share lineRect, so the ticks start from the line's place even when only
        // one of the two is shown.
        const std::array<int32_t, 4> line = AxisBand::AxisLine(axis.config, lineRect, startExtra, endExtra);
        draw.DrawLine(line[0], line[1], line[2], line[3], axis.tickColour, GraphConstants::kUnit);
    }
    if (axis.config.ticksShown) {
        TickSegments(axis.config, lineRect, spacing, first, shift, m_segments);
        if (!m_segments.empty()) {
            // The count is in x, y pairs, so a tick of four numbers counts as 2.
            draw.DrawSegments(m_segments.data(), static_cast<uint32_t>(m_segments.size() / 2), axis.tickColour,
                              GraphConstants::kUnit);
        }
    }
}

void GraphAxes::DrawLabel(Rnd::DrawRenderer& draw, const Axis& axis, const std::string& text, int32_t x, int32_t y)
{
    const EcString shown = ToEcString(text);
    // A background of 0 means none. The box reaches one margin beyond the text on both sides,
    // while x stays the left edge of the text itself.
    if (axis.backgroundColour != 0) {
        const int32_t width = draw.GetTextWidth(axis.fontId, shown);
        draw.FillRect(x - axis.band.labelMargin, y, x + width + axis.band.labelMargin, y + axis.band.labelHeight,
                      axis.backgroundColour);
    }
    draw.DrawText(shown, x, y, axis.fontId, axis.textColour);
}

void GraphAxes::DrawSecondary(Rnd::DrawRenderer& draw, const Axis& axis, const GraphLayout::Rect& plot,
                              int32_t first, int32_t spacing)
{
    if (!axis.config.secondaryShown) {
        return;
    }
    // Across the plot, from the edge the axis lies on.
    AxisConfig across = axis.config;
    across.lineOutside = false;
    // The shift is 0, so secondary lines stay on the unit borders when ticks are moved to the
    // middle of bars.
    TickSegments(across, plot, spacing, first, 0, m_segments);
    if (!m_segments.empty()) {
        draw.DrawSegments(m_segments.data(), static_cast<uint32_t>(m_segments.size() / 2), axis.config.secondaryColour,
                          axis.config.secondaryWidth);
    }
}

GraphAxes::HorizontalTicks GraphAxes::SecondaryBelow(const GraphLayout::Rect& plot, const HorizontalView& view,
                                                     const HorizontalTicks& ticks) const
{
    if (m_kind != Horizontal::Time) {
        return {m_horizontal.FirstSecondary(), m_horizontal.SecondarySpacing(), 0};
    }
    const double step = Below().config.secondaryStep;
    // With no step of its own, or the same one as the main ticks, the lines take the main ticks'
    // positions, so both agree.
    if (!(step > 0.0) || step == Below().config.fixedStep) {
        return ticks;
    }
    const TimeWindow::Ticks lines =
        view.window.SecondaryStep(static_cast<double>(plot.right - plot.left) / kOne, step);
    return {FixedOf(lines.firstOffset), FixedOf(lines.step), 0};
}

void GraphAxes::DrawValueAxis(Rnd::DrawRenderer& draw, AxisSide side, const AxisScale& scale,
                              const GraphLayout::Rect& outer, const GraphLayout::Rect& plot)
{
    const Axis& axis = Of(side);
    if (!axis.present) {
        return;
    }
    // The secondary lines go first, so the axis line, ticks and labels are painted over them.
    DrawSecondary(draw, axis, plot, scale.FirstSecondary(), scale.SecondarySpacing());
    DrawLine(draw, axis, plot, 0, 0, scale.FirstTick(), scale.TickSpacing(), 0);
    if (!axis.config.labelsShown) {
        return;
    }
    const GraphLayout::Rect band = axis.band.ValueLabelBand(axis.config, outer, plot);
    const int32_t labelHeight = axis.band.labelHeight;
    // y is the top edge of the label and starts a full label height above the first tick's offset
    // from the band's bottom. 64 bits keep the sums here and in the loop from overflowing.
    int64_t y = int64_t{band.bottom} - scale.FirstTick() - labelHeight;
    // A first label above the screen's top edge: the axis shows none.
    if (y < 0) {
        return;
    }
    // A label may rise half its height above the band: a top of 20 pixels and a height of 12 give
    // a limit of 14.
    const int64_t limit = (int64_t{band.top} - labelHeight / 2) >> 16;
    double v = scale.ShownMin() + scale.FirstOffset();
    // Later labels are rounded to the nearest pixel, since small errors in the spacing add up:
    // with a limit of 14, y = 13.6 still passes. The first label is cut down to 13 and does not.
    for (bool firstLabel = true; ((firstLabel ? y : y + kOne / 2) >> 16) >= limit; firstLabel = false) {
        const std::string text = ValueLabel(side, v);
        const int32_t width = TextWidth(draw, axis.fontId, text);
        // Each label stands next to its tick: right-aligned left of the plot, left-aligned right of it.
        const int32_t x = side == AxisSide::Right ? band.left + axis.band.labelMargin : band.right - axis.band.labelMargin - width;
        DrawLabel(draw, axis, text, x, static_cast<int32_t>(y));
        // Ticks closer than a pixel have no room for a label each.
        if (scale.TickSpacing() < GraphConstants::kUnit) {
            break;
        }
        // Value and position must advance together, or the texts drift away from their ticks.
        v += scale.Step();
        y -= scale.TickSpacing();
    }
}

void GraphAxes::DrawHorizontalAxis(Rnd::DrawRenderer& draw, const GraphLayout::Rect& outer,
                                   const GraphLayout::Rect& plot, const HorizontalView& view)
{
    const Axis& axis = m_axes[0];
    // The main ticks are needed before the secondary lines, which may fall back on them.
    const HorizontalTicks ticks = TicksBelow(plot, view);
    const HorizontalTicks lines = SecondaryBelow(plot, view, ticks);
    DrawSecondary(draw, axis, plot, lines.first, lines.spacing);
    DrawLine(draw, axis, plot, m_startExtra, m_endExtra, ticks.first, ticks.spacing, ticks.shift);
    if (!axis.config.labelsShown || !view.label) {
        return;
    }
    const GraphLayout::Rect band = axis.band.HorizontalLabelBand(outer, plot);
    // A time axis has labels at its start, end and middle instead of one per tick.
    if (m_kind == Horizontal::Time) {
        const TimeWindow& window = view.window;
        const std::string start = view.label(window.start);
        const int32_t w = TextWidth(draw, axis.fontId, start);
        DrawLabel(draw, axis, start, band.left, band.top);
        // k tells how many labels as wide as the first fit in the band. With labels of 80 pixels,
        // 300 pixels give 3 and show start, end and middle; 170 give 2 and leave out the middle.
        // An empty text gives 0, so just the start is drawn.
        const int32_t k = w > 0 ? GraphConstants::Divide(band.right - band.left, w) >> 16 : 0;
        if (k > 1) {
            const std::string end = view.label(window.end);
            DrawLabel(draw, axis, end, band.right - TextWidth(draw, axis.fontId, end), band.top);
        }
        if (k > 2) {
            const std::string middle = view.label((window.start + window.end) * 0.5);
            // The middle text is centred on the band by taking off half its own width.
            DrawLabel(draw, axis, middle, band.left + (band.right - band.left) / 2 - TextWidth(draw, axis.fontId, middle) / 2,
                      band.top);
        }
        return;
    }
    double v = m_horizontal.ShownMin() + m_horizontal.FirstOffset();
    // The spacing went through a float: the tick on the plot's edge may land a fraction beyond it.
    const int64_t lastX = int64_t{band.right} + GraphConstants::kUnit / 2;
    // The shift moves the position but not the value: a bar's label names its unit though it
    // stands half a unit further right.
    for (int64_t x = int64_t{band.left} + ticks.first + ticks.shift; x <= lastX; x += ticks.spacing) {
        const std::string text = view.label(v);
        DrawLabel(draw, axis, text, static_cast<int32_t>(x) - TextWidth(draw, axis.fontId, text) / 2, band.top);
        // As on the value axes, a spacing of 0 would otherwise keep x in place and the loop
        // running.
        if (ticks.spacing < GraphConstants::kUnit) {
            break;
        }
        v += m_horizontal.Step();
    }
}
