/*
 * Paints alarm rows straight from the list's entries, one PaintRow call per visible row after a
 * BeginPaint for the pass. PaintRow picks style and colours, fills the row, draws the short cells
 * directly and hands the alarm text to the row's own text object, then adds grid lines and the
 * selection mark on top. The short texts come from a small cache that BeginPaint ages by pass
 * number, so BeginPaint must come before the rows of each pass.
 */
#include "controls/lists/AlarmRowSource.h"

#include "controls/lists/AlarmList.h"
#include "controls/lists/ListPainting.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/text/TextObject.h"
#include "platform/kit/CGUIObject.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "project/AlarmHistoryEntry.h"

#include <algorithm>

using ListPainting::kOne;

namespace {

bool IsRowBreak(char c) { return c == '\t' || c == '\f' || c == '\n' || c == '\r' || c == '\b'; }

void DrawCellText(const EcString& text, int32_t x, int32_t y, const TextStyle& style, uint32_t colour)
{
    // Without an installed renderer there is nothing to draw with, and an empty text needs no
    // call.
    if (Rnd::GetRendererModel() != nullptr && !text.IsEmpty()) {
        Rnd::DrawRenderer().DrawText(text, x, y, style.fontId, colour);
    }
}

// The row's text object shows the text in the cell (relative to the row).
void DrawTextInCell(ListRowEntry& row, const std::string& text, const CGUIRect& cell, const TextStyle& style,
                    uint32_t colour, bool singleLine)
{
    TextInterface& object = ListPainting::RowTextObject(row);
    // The row's text object is kept between paints, so the font is loaded only when the style
    // brings another one.
    if (object.GetFontId() != style.fontId) {
        object.LoadFont(style.fontId);
    }
    object.SetSingleLine(singleLine);
    // The cell is expressed as whole-pixel distances from the row's four edges: in a row 40 high,
    // a cell from 2 to 22 gives a top margin of 2 and a bottom margin of 18.
    object.SetMargins(cell.y1 / kOne, (row.row->Height - cell.y2) / kOne, cell.x1 / kOne,
                      (row.row->Width - cell.x2) / kOne);
    object.SetAlignment(style.VerticalAlignment(), style.HorizontalAlignment());
    object.SetText(text);
    object.SetTextColours(colour, colour, colour, colour);
    object.Draw();
}

} // namespace

void AlarmRowSource::BeginPaint()
{
    ++m_pass;
    // Texts last used in pass 5 survive the start of passes 6 and 7 and go at pass 8. The unsigned
    // difference stays right when the counter wraps.
    std::erase_if(m_cells, [this](const CellTexts& c) { return m_pass - c.pass > 2; });
}

const AlarmRowSource::CellTexts& AlarmRowSource::CellsOf(const Alarm::HistoryEntry& entry)
{
    const unsigned serial = m_list.CellTextSerial();
    // The key holds what the texts depend on: a new state gives a new state letter, and a changed
    // serial makes all older texts miss.
    auto found = std::find_if(m_cells.begin(), m_cells.end(), [&entry, serial](const CellTexts& c) {
        return c.time == entry.GetTime() && c.number == entry.GetSystemNumber() && c.state == entry.GetStateFlags() &&
               c.system == entry.IsSystemEntry() && c.serial == serial;
    });
    if (found == m_cells.end()) {
        CellTexts made;
        made.time = entry.GetTime();
        made.number = entry.GetSystemNumber();
        made.state = entry.GetStateFlags();
        made.system = entry.IsSystemEntry();
        made.serial = serial;
        made.dateTime = ToEcString(m_list.DateTimeText(entry));
        made.stateLetter = ToEcString(entry.GetStateText());
        made.numberText = ToEcString(m_list.NumberText(entry));
        m_cells.push_back(std::move(made));
        // Fetched again because push_back may have moved the vector's storage. For the same reason
        // the returned reference holds only until the next CellsOf or BeginPaint.
        found = m_cells.end() - 1;
    }
    // Marks the texts as used in this pass, which keeps them from being dropped at the next two.
    found->pass = m_pass;
    return *found;
}

int AlarmRowSource::Count() const { return m_list.EntryCount(); }

std::size_t AlarmRowSource::StyleIndexOf(const Alarm::HistoryEntry& entry)
{
    // Acknowledgement wins over severity, so an acknowledged warning no longer has the warning
    // style.
    if (entry.IsAcknowledged()) {
        return AlarmList::kAcknowledgedStyle;
    }
    switch (entry.GetSeverity()) {
    case 1: return AlarmList::kWarningStyle;
    case 2: return AlarmList::kMessageStyle;
    default: return AlarmList::kErrorStyle;
    }
}

std::string AlarmRowSource::RowText(std::string text, int linesPerRow)
{
    std::size_t from = 0;
    if (linesPerRow > 1) {
        // The search starts at the second character: a leading line feed is not a line.
        int kept = 0;
        from = std::string::npos;
        for (std::size_t i = 1; i < text.size(); ++i) {
            // Finds the line feed from which on breaks become blanks. With 3 lines, "a\nb\nc\nd"
            // is cut at the second one and becomes "a\nb c d"; with 2 lines the first one already
            // turns blank.
            if (text[i] == '\n' && ++kept == linesPerRow - 1) {
                from = i;
                break;
            }
        }
        // Too few line feeds to overflow the row: the text stays as it is, tabs included.
        if (from == std::string::npos) {
            return text;
        }
    }
    for (std::size_t i = from; i < text.size(); ++i) {
        if (IsRowBreak(text[i])) {
            text[i] = ' ';
        }
    }
    return text;
}

AlarmRowSource::RowColours AlarmRowSource::ColoursOf(uint32_t text, uint32_t background, uint32_t listBackground,
                                                     bool inverse)
{
    // The top byte is the opacity; 0 means fully transparent.
    if ((background >> 24) == 0) {
        background = listBackground;
    }
    if (!inverse) {
        return {background, text};
    }
    // By now the background may be the list's, so the complement serves only when both are
    // transparent.
    return {text, (background >> 24) != 0 ? background : ListPainting::Complement(text)};
}

void AlarmRowSource::PaintRow(int index, bool selected, ListRowEntry& row)
{
    const Alarm::HistoryEntry* entry = m_list.EntryAtRow(index);
    // A row without an entry, or without its kit object, is left unpainted.
    if (entry == nullptr || row.row == nullptr) {
        return;
    }
    const ScreenObjectCommon& common = m_list.Common();
    const CGUIRect rect = row.row->GetAbsRect();
    const TextStyle& style = m_list.RowStyle(static_cast<AlarmList::Style>(StyleIndexOf(*entry)));
    // Selection display 1 is settled here through swapped colours; display 0 is drawn after the
    // cells.
    const RowColours colours = ColoursOf(common.ResolveColour(style.textColour),
                                         common.ResolveColour(style.backgroundColour), m_list.Background(),
                                         m_selectionDisplay == 1 && selected);
    const uint32_t text = colours.text;
    ListPainting::Fill(rect, colours.fill);

    const int lines = m_list.Layout().linesPerRow;
    const std::vector<AlarmColumn>& columns = m_list.Columns();
    FrameStylePainter* painter = common.GetFrameStyle();
    KitCanvas canvas;
    // Looked up once per row, so the reference stays valid through the loop.
    const CellTexts& cells = CellsOf(*entry);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const AlarmColumn& column = columns[i];
        const int32_t x = rect.x1 + column.cell.x1;
        // The text offset moves only the directly drawn cells; the alarm text is placed by its
        // cell alone.
        const int32_t y = rect.y1 + column.cell.y1 - m_textOffset;
        switch (column.kind) {
        case AlarmColumn::DateTime: DrawCellText(cells.dateTime, x, y, style, text); break;
        case AlarmColumn::State: DrawCellText(cells.stateLetter, x, y, style, text); break;
        case AlarmColumn::Number: DrawCellText(cells.numberText, x, y, style, text); break;
        default:
            DrawTextInCell(row, RowText(m_list.EntryText(*entry), lines), column.cell, style, text, lines < 2);
            break;
        }
        if (i + 1 < columns.size() && lines > 1 && m_list.GridWidth() != 0 && painter != nullptr) {
            // Half of the 8-pixel gap between two cells, so the line runs midway; the last cell
            // gets none.
            const int32_t lineX = rect.x1 + column.cell.x2 + AlarmListLayout::kCellMargin;
            const int32_t top = rect.y1 + column.cell.y1 - kOne;
            painter->DrawVerticalSeparator(canvas, lineX, top, top + m_list.Layout().RowLine());
        }
    }
    if (lines > 1 && m_list.GridWidth() != 0 && painter != nullptr) {
        painter->DrawHorizontalSeparator(canvas, rect.x1, rect.x2 - kOne, rect.y1);
    }
    // Drawn last so that neither the fill nor the cells cover it.
    if (selected && m_selectionDisplay == 0) {
        if (lines < 2) {
            ListPainting::TopAndBottomLines(rect, text);
        } else {
            Rnd::DrawRenderer().DrawRectFrame(rect.x1, rect.y1, rect.x2, rect.y2, text, 2 * kOne);
        }
    }
}
