#pragma once
// A plain table: a header row of column titles, rows of cells (a text, or an object placed into
// the cell), a colour per row, hidden rows, a grid, and a vertical scroll bar whose value is the
// index of the first shown row. UpdateTable lays the cell objects out after changes.

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIScrollBar.h"
#include "platform/kit/EcString.h"
#include "platform/kit/gfx/CGfxWrap.h"

#include <cstdint>
#include <vector>

class CGUITableView : public CGUICompositeObject {
public:
    CGUITableView(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId = 0);
    ~CGUITableView() override;

    void AddColumn(const EcString& title, int32_t width);
    size_t GetColumnCount() const { return m_columns.size(); }
    const EcString& GetColumnTitle(size_t column) const { return m_columns.at(column).title; }
    // Appends an empty row; answers its index.
    size_t AddRow();
    size_t GetRowCount() const { return m_rows.size(); }
    void RemoveAllRows();
    void SetCellText(size_t row, size_t column, const EcString& text);
    const EcString* GetCellText(size_t row, size_t column) const;
    // The object becomes a child of the table and is placed into the cell.
    void SetCellObject(size_t row, size_t column, CGUIObject* object);
    void SetRowColor(size_t row, uint32_t argb);
    void SetRowHidden(size_t row, bool hidden);
    bool IsRowHidden(size_t row) const;
    // The row under an absolute point (-1: none).
    int32_t GetRowAt(int32_t absX, int32_t absY) const;
    CGUIScrollBar* GetVerticalScrollBar() const { return m_bar; }
    void SetFont(FontResource_t font) { m_font = font; }

    // Places the cell objects and the scroll bar (range maximum = shown rows - 1); the bar shows
    // only while the shown rows do not all fit.
    void UpdateTable();

    bool DoDraw() override;

    int32_t RowHeight = 0x1E0000; // 30 px
    uint32_t GridColor = 0xFF808080u;
    int32_t Spacing = 0x20000;    // 2 px
    bool ShowHeader = true;
    bool ShowGrid = true;
    uint32_t HeaderColor = 0xFFD0D0D0u;
    uint32_t TextColor = 0xFF000000u;

protected:
    void OnChildRemoved(CGUIObject* object) override;

private:
    struct Cell {
        EcString text;
        CGUIObject* object = nullptr;
    };
    struct Row {
        std::vector<Cell> cells;
        uint32_t color = 0xFFFFFFFFu;
        bool hidden = false;
    };
    struct Column {
        EcString title;
        int32_t width = 0;
    };
    std::vector<size_t> ShownRows() const;
    int32_t HeaderHeight() const { return ShowHeader ? RowHeight : 0; }
    Cell* CellAt(size_t row, size_t column);
    // rightLimit (absolute, 0: none): where a text too wide for its cell must end.
    void DrawCellText(const EcString& text, const CGUIRect& cell, int32_t rightLimit = 0);
    int32_t BarWidth() const;
    // The columns' widths as drawn: the first gives up what the scroll bar needs.
    std::vector<int32_t> ColumnWidths() const;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    CGUIScrollBar* m_bar = nullptr;
    FontResource_t m_font = 0;
};
