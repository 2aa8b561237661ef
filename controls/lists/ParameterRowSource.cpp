/*
 * Turns one index of a parameter list into a painted row. BeginPaint clears a cursor and PaintRow
 * moves it along the model's visible rows, so after the first call of a pass the rows have to come
 * in order and without gaps. A row's colours are settled first, then its background is filled, and
 * the columns are drawn over it, the text ones through DrawCell.
 */
#include "controls/lists/ParameterRowSource.h"

#include "controls/lists/ListPainting.h"
#include "controls/lists/ParameterList.h"
#include "platform/kit/CGUIObject.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/StringEncoding.h"

#include <algorithm>

using ListPainting::kOne;

int ParameterRowSource::Count() const { return m_list.Model().GetVisibleCount(m_list.ControlId()); }

void ParameterRowSource::PaintRow(int index, bool selected, ListRowEntry& entry)
{
    const uint32_t id = m_list.ControlId();
    const ParameterListModel& model = m_list.Model();
    // Only the first row of a pass is looked up by index; after that index is ignored and the
    // search goes on from m_cursor. With row 4 just painted, the next search starts at 5.
    const int row = m_cursor < 0 ? model.FindVisibleRow(id, 0, index) : model.FindVisibleRow(id, m_cursor, m_cursor);
    const ParameterDefinition* definition = row >= 0 ? model.GetRowDefinition(id, static_cast<std::size_t>(row)) : nullptr;
    // Returning here leaves the cursor where it was, so the next call searches from the same
    // place.
    if (definition == nullptr || entry.row == nullptr) {
        return;
    }
    m_cursor = row + 1;
    const bool locked = m_list.Locked(*definition);
    const TextStyle& style = m_list.Style(locked);
    const ScreenObjectCommon& common = m_list.Common();
    const uint8_t alpha = m_list.Disabled && common.IsStateKind5() ? 128 : 255;
    uint32_t text = common.ResolveColour(style.textColour);
    uint32_t background = style.backgroundColour;
    if (m_list.Disabled && common.IsStateKind1()) {
        background = static_cast<uint32_t>(common.CurrentStateValue());
    }
    background = common.ResolveColour(background);
    // The row is filled with the former text colour, so the text needs another one: the old
    // background or, if that has no alpha, the complement of the text colour.
    if (selected && m_marking == 1) {
        const uint32_t formerText = text;
        text = ListPainting::HasAlpha(background) ? background : ListPainting::Complement(formerText);
        background = formerText;
    }
    const CGUIRect rect = entry.row->GetAbsRect();
    ListPainting::Fill(rect, background);
    const int32_t left = rect.x1;
    const auto cell = [&rect, left](std::pair<int32_t, int32_t> span) {
        return CGUIRect(left + span.first, rect.y1, left + span.second, rect.y2);
    };
    if (const auto span = m_list.ColumnSpan(ParameterList::Picture); span.second > span.first) {
        const uint32_t image = RunnerTextsSlot::Get().GetImage(definition->pictureNumber, true);
        if (image != 0) {
            const ListPainting::ClipScope clip(cell(span));
            ListPainting::Image(image, cell(span), alpha);
        }
    }
    if (const auto span = m_list.ColumnSpan(ParameterList::Id); span.second > span.first) {
        const std::string& mask = m_list.IdMask();
        DrawCell(cell(span), mask.empty() ? std::to_string(definition->parameterId)
                                          : FormatDigitMask(definition->parameterId, mask),
                 locked, text);
    }
    if (const auto span = m_list.ColumnSpan(ParameterList::Description); span.second > span.first) {
        DrawCell(cell(span), definition->Description(), locked, text);
    }
    if (const auto span = m_list.ColumnSpan(ParameterList::Value); span.second > span.first && definition->value) {
        DrawCell(cell(span), definition->ValueText(m_list.ValueWithLabel()), locked, text);
    }
    if (selected && m_marking == 0) {
        ListPainting::TopAndBottomLines(rect, text);
    }
}

void ParameterRowSource::DrawCell(const CGUIRect& cell, const std::string& text, bool locked, uint32_t colour) const
{
    if (Rnd::GetRendererModel() == nullptr || text.empty()) {
        return;
    }
    const ListPainting::ClipScope clip(cell);
    const TextStyle& style = m_list.Style(locked);
    const int32_t lineHeight = m_list.LineHeight(locked);
    const int32_t metric = Rnd::DrawRenderer().GetFontMetric(style.fontId) * kOne;
    // A description of several lines is centred on the place of one line.
    const auto lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
    const int32_t rowHeight = cell.y2 - cell.y1;
    // In units of 65536, a row of 40, a line height of 16 and two line breaks give 12 - 16 = -4:
    // the three lines run from -4 to 44, centred on 20, and the clip cuts what sticks out.
    int32_t top = cell.y1 + (((rowHeight - lineHeight) / 2) & ~0xFFFF) - lines * lineHeight / 2;
    std::size_t start = 0;
    // The <= lets a text that ends in a line break produce its empty last line, matching the count
    // above. Without a further break, end is the text size and start passes it, which ends the
    // loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        Rnd::DrawRenderer().DrawText(ToEcString(text.substr(start, end - start)),
                                     cell.x1 + ListPainting::kTextMarginPx * kOne, top + metric, style.fontId, colour);
        top += lineHeight;
        start = end + 1;
    }
}
