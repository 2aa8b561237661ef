/*
 * Shows titled columns and rows of cells and scrolls them by whole rows. The scroll bar's value is
 * a position among the rows that are not hidden, and ShownRows turns such positions into row
 * indices for layout, drawing and hit testing. UpdateTable sets up the bar first and then places
 * the cell objects, while DoDraw paints backgrounds, texts and grid from the same widths and first
 * row. After a change to rows or sizes, UpdateTable has to run before objects and bar agree with
 * it.
 */
#include "platform/kit/CGUITableView.h"

#include "platform/kit/FixedPoint.h"
#include "platform/kit/gfx/CFntWrap.h"

#include <algorithm>

CGUITableView::CGUITableView(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId)
    : CGUICompositeObject(parent, rect, objectId) {
    m_bar = new CGUIScrollBar(this, CGUIRect::FromSize(Width - 0x100000, 0, 0x100000, Height), CGUIScrollBar::VERTICAL);
    m_bar->SetValueChangedCallback([this](CGUIScrollBar&) { UpdateTable(); });
}

CGUITableView::~CGUITableView() { m_bar = nullptr; }

// The table holds raw pointers to its children, so they are dropped here when a child goes;
// UpdateTable would otherwise touch a dead object. A cell that loses its object shows its text
// again.
void CGUITableView::OnChildRemoved(CGUIObject* object) {
    if (object == m_bar) {
        m_bar = nullptr;
    }
    for (Row& row : m_rows) {
        for (Cell& cell : row.cells) {
            if (cell.object == object) {
                cell.object = nullptr;
            }
        }
    }
}

void CGUITableView::AddColumn(const EcString& title, int32_t width) {
    m_columns.push_back(Column{title, width});
    // Each row keeps exactly one cell per column; CellAt, UpdateTable and DoDraw index the cells
    // by column and rely on it.
    for (Row& row : m_rows) {
        row.cells.resize(m_columns.size());
    }
    Invalidate();
}

// The bar does not learn of the new row here; call UpdateTable once after adding rows.
size_t CGUITableView::AddRow() {
    Row row;
    row.cells.resize(m_columns.size());
    m_rows.push_back(std::move(row));
    return m_rows.size() - 1;
}

void CGUITableView::RemoveAllRows() {
    for (Row& row : m_rows) {
        for (Cell& cell : row.cells) {
            if (cell.object != nullptr) {
                CGUIObject* object = cell.object;
                // The pointer is cleared before the delete so that this cell does not refer to the
                // object while it is being destroyed.
                cell.object = nullptr;
                delete object;
            }
        }
    }
    m_rows.clear();
    UpdateTable();
}

CGUITableView::Cell* CGUITableView::CellAt(size_t row, size_t column) {
    if (row >= m_rows.size() || column >= m_columns.size()) {
        return nullptr;
    }
    return &m_rows[row].cells[column];
}

void CGUITableView::SetCellText(size_t row, size_t column, const EcString& text) {
    if (Cell* cell = CellAt(row, column)) {
        cell->text = text;
        Invalidate();
    }
}

const EcString* CGUITableView::GetCellText(size_t row, size_t column) const {
    if (row >= m_rows.size() || column >= m_columns.size()) {
        return nullptr;
    }
    return &m_rows[row].cells[column].text;
}

// The table owns cell objects: replacing one deletes the old, setting the same one again does not,
// and null empties the cell. If row or column is out of range, the object is not taken over and
// stays the caller's.
void CGUITableView::SetCellObject(size_t row, size_t column, CGUIObject* object) {
    Cell* cell = CellAt(row, column);
    if (cell == nullptr) {
        return;
    }
    if (cell->object != nullptr && cell->object != object) {
        CGUIObject* old = cell->object;
        cell->object = nullptr;
        delete old;
    }
    cell->object = object;
    if (object != nullptr) {
        AddObject(object);
    }
    UpdateTable();
}

void CGUITableView::SetRowColor(size_t row, uint32_t argb) {
    if (row < m_rows.size()) {
        m_rows[row].color = argb;
        Invalidate();
    }
}

void CGUITableView::SetRowHidden(size_t row, bool hidden) {
    if (row < m_rows.size()) {
        m_rows[row].hidden = hidden;
        UpdateTable();
    }
}

bool CGUITableView::IsRowHidden(size_t row) const { return row < m_rows.size() && m_rows[row].hidden; }

// The result maps a position to a row index: with row 1 of four hidden it is 0, 2, 3, so position
// 1 is row 2.
std::vector<size_t> CGUITableView::ShownRows() const {
    std::vector<size_t> shown;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].hidden) {
            shown.push_back(i);
        }
    }
    return shown;
}

int32_t CGUITableView::BarWidth() const { return m_bar != nullptr && !m_bar->Invisible ? m_bar->GetWidth() : 0; }

std::vector<int32_t> CGUITableView::ColumnWidths() const {
    std::vector<int32_t> widths;
    int64_t total = 0;
    for (const Column& column : m_columns) {
        widths.push_back(column.width);
        total += column.width;
    }
    // The scroll bar takes its room from the first column, so that no column lies under it.
    const int64_t excess = total - (static_cast<int64_t>(Width) - BarWidth());
    if (excess > 0 && !widths.empty()) {
        // With widths 100, 60 and 60 in a table of 200 and a bar of 16, the excess is 220 - 184 =
        // 36 and the first column gets 64. It stops at 0, so a larger excess still runs over the
        // right side.
        widths[0] = static_cast<int32_t>(std::max<int64_t>(0, widths[0] - excess));
    }
    return widths;
}

void CGUITableView::UpdateTable() {
    const std::vector<size_t> shown = ShownRows();
    if (m_bar != nullptr) {
        // A height of 200 px with header and rows of 30 px gives (200 - 30) / 30 = 5 whole rows.
        // At least 1 is kept for a table lower than one row.
        const int32_t page = RowHeight > 0 ? std::max(1, (Height - HeaderHeight()) / RowHeight) : 1;
        m_bar->SetXPos(Width - m_bar->GetWidth());
        m_bar->SetHeight(Height);
        m_bar->SetRange(0, std::max<int32_t>(0, static_cast<int32_t>(shown.size()) - 1));
        m_bar->SetPageSize(page);
        // Rows that all fit need no bar: it would only cover the last column.
        const bool scrolls = static_cast<int32_t>(shown.size()) > page;
        if (!scrolls) {
            m_bar->SetValue(0);
        }
        m_bar->SetInvisible(!scrolls);
    }
    const int32_t first = m_bar ? m_bar->GetValue() : 0;
    // ColumnWidths reads the bar's visibility, so it must come after SetInvisible above.
    const std::vector<int32_t> widths = ColumnWidths();
    std::vector<bool> placed(m_rows.size(), false);
    for (size_t index = 0; index < shown.size(); ++index) {
        const size_t r = shown[index];
        const int32_t y = HeaderHeight() + (static_cast<int32_t>(index) - first) * RowHeight;
        // A row's objects are shown only if the row fits whole. In a 200 px table with 30 px rows
        // and header, scrolled to position 2, position 6 spans 150 to 180 and shows; position 7
        // would end at 210, so its objects are hidden, though DoDraw still paints its background
        // and texts.
        const bool visible = static_cast<int32_t>(index) >= first && y + RowHeight <= Height;
        int32_t x = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (CGUIObject* object = m_rows[r].cells[c].object) {
                object->SetXPos(x + Spacing);
                object->SetYPos(y + Spacing);
                object->SetWidth(std::max(0, widths[c] - 2 * Spacing));
                object->SetHeight(std::max(0, RowHeight - 2 * Spacing));
                object->SetInvisible(!visible);
            }
            x += widths[c];
        }
        placed[r] = true;
    }
    // Hidden rows were not visited above, so without this their objects would keep their old place
    // on screen.
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (!placed[r]) {
            for (Cell& cell : m_rows[r].cells) {
                if (cell.object != nullptr) {
                    cell.object->SetInvisible(true);
                }
            }
        }
    }
    Invalidate();
}

int32_t CGUITableView::GetRowAt(int32_t absX, int32_t absY) const {
    if (!GetAbsRect().Contains(absX, absY) || RowHeight <= 0) {
        return -1;
    }
    const int32_t y = absY - GetAbsYPos() - HeaderHeight();
    if (y < 0) {
        return -1;
    }
    const std::vector<size_t> shown = ShownRows();
    // A point 170 px down, under a 30 px header, is 140 / 30 = 4 rows below the first; with the
    // bar at 2 that is position 6, and the result is the index of the row shown there.
    const size_t index = static_cast<size_t>(y / RowHeight + (m_bar ? m_bar->GetValue() : 0));
    return index < shown.size() ? static_cast<int32_t>(shown[index]) : -1;
}

void CGUITableView::DrawCellText(const EcString& text, const CGUIRect& cell, int32_t rightLimit) {
    CFntWrap* fonts = CFntWrap::GetInstance();
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (fonts == nullptr || gfx == nullptr || text.IsEmpty()) {
        return;
    }
    fonts->SetFont(m_font);
    int32_t w = 0;
    int32_t h = 0;
    fonts->MeasureText(text, w, h);
    const int32_t inset = Spacing + 0x20000;
    int32_t x = cell.x1 + inset;
    if (rightLimit != 0 && x + w + inset > rightLimit) {
        // A title wider than its column ends at the table's edge instead of being cut there.
        x = rightLimit - w - inset;
    }
    gfx->SetForegroundColor(TextColor);
    fonts->DrawText(text, Fixed16::RoundToPixel(x), Fixed16::RoundToPixel(cell.y1 + (cell.GetHeight() - h) / 2));
}

bool CGUITableView::DoDraw() {
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (gfx == nullptr) {
        return false;
    }
    const CGUIRect area = GetAbsRect();
    const uint32_t saved = gfx->GetForegroundColor();
    const int32_t barWidth = BarWidth();
    const std::vector<int32_t> widths = ColumnWidths();
    if (ShowHeader) {
        gfx->SetForegroundColor(HeaderColor);
        gfx->FilledRect(area.x1, area.y1, area.x2 - barWidth, area.y1 + RowHeight);
        int32_t x = area.x1;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const bool last = c + 1 == m_columns.size();
            DrawCellText(m_columns[c].title, CGUIRect::FromSize(x, area.y1, widths[c], RowHeight),
                         last ? area.x2 - barWidth : 0);
            x += widths[c];
        }
    }
    const std::vector<size_t> shown = ShownRows();
    const int32_t first = m_bar ? m_bar->GetValue() : 0;
    for (size_t index = static_cast<size_t>(std::max(0, first)); index < shown.size(); ++index) {
        const int32_t y = area.y1 + HeaderHeight() + (static_cast<int32_t>(index) - first) * RowHeight;
        if (y >= area.y2) {
            break;
        }
        const Row& row = m_rows[shown[index]];
        // The colour is set again for each row because DrawCellText and the grid leave their own
        // behind.
        gfx->SetForegroundColor(row.color);
        gfx->FilledRect(area.x1, y, area.x2 - barWidth, std::min(area.y2, y + RowHeight));
        int32_t x = area.x1;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (row.cells[c].object == nullptr) {
                DrawCellText(row.cells[c].text, CGUIRect::FromSize(x, y, widths[c], RowHeight));
            }
            x += widths[c];
        }
        if (ShowGrid) {
            gfx->SetForegroundColor(GridColor);
            // The line takes the last pixel inside the row, so it adds nothing to the row height.
            gfx->PlainFilledRect(area.x1, y + RowHeight - Fixed16::kOne, area.x2 - barWidth, y + RowHeight);
        }
    }
    if (ShowGrid) {
        // The column lines divide the rows, not the header band: a last title wider than its
        // column reaches left over the header without being crossed out.
        gfx->SetForegroundColor(GridColor);
        int32_t x = area.x1;
        for (const int32_t width : widths) {
            x += width;
            gfx->PlainFilledRect(x - Fixed16::kOne, area.y1 + HeaderHeight(), x, area.y2);
        }
    }
    gfx->SetForegroundColor(saved);
    return true;
}
