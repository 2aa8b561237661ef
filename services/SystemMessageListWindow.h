#pragma once
// The modal list of messages the operator confirms: one row per confirmation entry (newest on
// top) in the colour of its level, a button per row that hides it, a button that hides every
// row, and a close button that removes the entries of the hidden rows from the list and closes
// the window. A row holds one line and cuts a long text at the column's edge, so a pane under
// the table shows the whole text of the selected row, wrapped: the newest shown row at first,
// the row the operator taps after that. GUI thread only.

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUITableView.h"
#include "services/SystemMessageListGui.h"
#include "services/SystemMessageWindowParts.h"

#include <string>
#include <vector>

class SystemMessageListWindow final : public CGUICompositeObject {
public:
    // Fills itself from the owner's entries; SystemMessageListGui::OpenWindow makes it modal.
    SystemMessageListWindow(CGUICompositeObject* parent, SystemMessageListGui& owner);
    ~SystemMessageListWindow() override;

    // A row for a new entry, at the top (index 0) or at the end.
    void AddRow(const std::string& text, int32_t level, bool atTop);
    void RemoveLastRow();
    // The close button's step: entries of hidden rows leave the list, the window goes.
    void Close();

    size_t GetRowCount() const { return m_rows.size(); }
    bool IsRowHidden(size_t row) const { return row < m_rows.size() && m_rows[row].hidden; }
    void HideRow(size_t row);
    void HideAllRows();
    CGUITableView* GetTable() const { return m_table; }
    // The row whose whole text the pane shows (-1: no row is shown).
    int32_t GetSelectedRow() const { return m_selected; }
    // A hidden row or one that is not there is not selected.
    void SelectRow(size_t row);
    SystemMessageTextObject* GetTextPane() const { return m_pane; }
    // The keys are the project's picture keys, or plain keys (SystemMessageButton) without them.
    CGUIObject* GetCloseButton() const { return m_close; }
    CGUIObject* GetConfirmAllButton() const { return m_confirmAll; }
    // The confirm button of a row (null for a row that is not there).
    CGUIObject* GetRowButton(size_t row) const;

    bool DoDraw() override;
    bool DoPostDraw() override;
    bool DoMouseWheel(int32_t x, int32_t y, int16_t amount) override;
    // A tap on a row's text selects the row.
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override;

private:
    struct Row {
        std::string text;
        int32_t level = 0;
        bool hidden = false;
        CGUIObject* button = nullptr;
    };
    void RebuildTable();
    // The pane follows the selection; a selection that went (hidden, removed) moves to the first
    // shown row.
    void ShowSelected();

    FocusKeeper m_focus;
    SystemMessageListGui& m_owner;
    std::vector<Row> m_rows;
    CGUITableView* m_table = nullptr;
    CGUIObject* m_close = nullptr;
    CGUIObject* m_confirmAll = nullptr;
    SystemMessageTextObject* m_pane = nullptr;
    int32_t m_selected = -1;
    int32_t m_frame = 2 << 16; // the frame's width
};
