/*
 * Copies the confirmation entries into rows when it opens and works on that copy: confirming a row
 * only marks it hidden, and Close then removes the matching entries from the owner. Row index,
 * table index and entry index must therefore stay equal for as long as the window is open. Changes
 * to the set of rows go through RebuildTable, changes of visibility do not, and both end in
 * ShowSelected, which keeps the text pane on a row that is shown.
 */
#include "services/SystemMessageListWindow.h"

#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEventHandler.h"
#include "utility/SystemTexts.h"

#include <algorithm>

namespace {

// The project's standard pictures of the keys.
constexpr uint16_t ConfirmRowImage = 9;
constexpr uint16_t ConfirmAllImage = 10;
constexpr uint16_t CloseImage = 11;
// Between the pane's edge and its text.
constexpr int32_t PaneInset = 3 * Px;

// The close button's command: the window closes in the next frame step, not under its button;
// it does nothing once the list is gone.
class CloseListWindowCommand final : public CGUICommand {
public:
    explicit CloseListWindowCommand(std::weak_ptr<SystemMessageListGui> owner) : m_owner(std::move(owner)) {}
    void Do() override {
        const std::shared_ptr<SystemMessageListGui> owner = m_owner.lock();
        // The window is looked up when the command runs, not when the key was released, so no
        // window pointer has to stay valid in between.
        if (SystemMessageListWindow* window = owner ? owner->GetListWindow() : nullptr) {
            window->Close();
        }
    }

private:
    std::weak_ptr<SystemMessageListGui> m_owner;
};

} // namespace

SystemMessageListWindow::SystemMessageListWindow(CGUICompositeObject* parent, SystemMessageListGui& owner)
    : CGUICompositeObject(parent, 0, 0, 0, 0), m_owner(owner) {
    const int32_t W = parent != nullptr ? parent->GetWidth() : 0;
    const int32_t H = parent != nullptr ? parent->GetHeight() : 0;
    SetXPos(5 * Px);
    // One sixth down and two thirds high centres the window: in a parent 480 pixels high it covers
    // 80 to 400.
    SetYPos(H / 6);
    SetWidth(W - 10 * Px);
    SetHeight(2 * (H / 3));
    const int32_t c = m_frame;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const FontResource_t font = owner.LookUpFont(owner.FontKey());
    // The table and the pane share the room above the keys; the pane takes four lines of the
    // message font, at most half of it.
    const int32_t room = height - 2 * (c + 5 * Px) - 2 * (c + 25 * Px);
    // With a height of 320 pixels and a frame of 2, room is 320 - 14 - 54 = 252. A line height of
    // 16 asks for 4 * 16 + 6 = 70, less than the half of 126, so the pane gets 70 and the table
    // 182. The outer max keeps the pane from a negative height in a very small parent.
    const int32_t paneHeight = std::max(0, std::min(4 * SystemMessageLineHeight(font) + 2 * PaneInset, room / 2));
    const CGUIRect tableBox =
        CGUIRect::FromSize(c + 5 * Px, c + 5 * Px, width - 2 * (c + 5 * Px), room - paneHeight);
    m_table = new CGUITableView(this, tableBox);
    m_table->SetFont(font);
    m_pane = new SystemMessageTextObject(
        this,
        CGUIRect::FromSize(tableBox.GetX1() + PaneInset, tableBox.GetY2() + PaneInset,
                           std::max(0, tableBox.GetWidth() - 2 * PaneInset), std::max(0, paneHeight - 2 * PaneInset)),
        "", font, true);
    m_pane->Text().SetAlignment(CGUIText::ALIGN_START, CGUIText::ALIGN_START);
    m_table->AddColumn(EcString::FromUtf8(SystemTexts::Get(SystemTexts::MessageColumn)), tableBox.GetWidth() - 56 * Px);
    m_table->AddColumn(EcString::FromUtf8(SystemTexts::Get(SystemTexts::ConfirmColumn)), 50 * Px);
    m_table->RowHeight = 30 * Px;

    const int32_t buttonTop = height - (c + 5 * Px) - 30 * Px;
    m_close = owner.MakePictureKey(this, CGUIRect::FromSize(c + 7 * Px, buttonTop, 50 * Px, 30 * Px), CloseImage,
                                   [weak = owner.weak_from_this()] {
                                       CGUICommandHandler::GetInstance().AddCommand(
                                           CGUICommandPtr(new CloseListWindowCommand(weak)));
                                   });
    // This key may call the window directly because HideAllRows deletes nothing; closing deletes
    // the window and its keys' callbacks must not do that while they run.
    m_confirmAll = owner.MakePictureKey(
        this, CGUIRect::FromSize(tableBox.GetX2() - 2 * Px - 50 * Px, buttonTop, 50 * Px, 30 * Px), ConfirmAllImage,
        [this] { HideAllRows(); });

    std::string text;
    int32_t level = 0;
    // The loop ends at the first index the owner has no entry for, and gives each row the index of
    // its entry, which Close relies on.
    for (size_t i = 0; owner.GetConfirmEntry(i, text, level); ++i) {
        m_rows.push_back({text, level, false, nullptr});
    }
    RebuildTable();
    ShowSelected();
}

SystemMessageListWindow::~SystemMessageListWindow() {
    // Done here rather than in Close, so that a window deleted in another way also leaves the
    // modal objects and the owner's pointer.
    CGUIEventHandler::GetInstance().RemoveModalObject(this);
    m_owner.ListWindowClosed(this);
}

// Makes all table rows and their keys anew from m_rows. Each key captures its row's index, so
// after a row is inserted at the top the old keys would hide the wrong rows. Hidden rows are added
// too, to keep the indexes equal, and get their hidden state back.
void SystemMessageListWindow::RebuildTable() {
    m_table->RemoveAllRows();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const size_t index = m_table->AddRow();
        m_table->SetCellText(index, 0, EcString::FromUtf8(row.text));
        m_table->SetRowColor(index, SystemMessageLevelColour(row.level));
        m_table->SetRowHidden(index, row.hidden);
        row.button = m_owner.MakePictureKey(nullptr, CGUIRect::FromSize(0, 0, 50 * Px, m_table->RowHeight),
                                            ConfirmRowImage, [this, i] { HideRow(i); });
        m_table->SetCellObject(index, 1, row.button);
    }
    m_table->UpdateTable();
    Invalidate();
}

void SystemMessageListWindow::AddRow(const std::string& text, int32_t level, bool atTop) {
    SystemMessageLevelColour(level); // a level the window cannot show is refused before anything changes
    const Row row{text, level, false, nullptr};
    if (atTop) {
        m_rows.insert(m_rows.begin(), row);
        // With row 2 selected, the same text is at index 3 after the insertion. With -1 nothing
        // was shown, and ShowSelected picks the first shown row, here the new one.
        if (m_selected >= 0) {
            ++m_selected; // the operator keeps reading the row chosen
        }
    } else {
        m_rows.push_back(row);
    }
    RebuildTable();
    ShowSelected();
}

// Drops the row at the end, whatever its hidden state; if it was the selected one, ShowSelected
// finds the index out of range and moves on.
void SystemMessageListWindow::RemoveLastRow() {
    if (!m_rows.empty()) {
        m_rows.pop_back();
        RebuildTable();
        ShowSelected();
    }
}

void SystemMessageListWindow::SelectRow(size_t row) {
    if (row < m_rows.size() && !m_rows[row].hidden) {
        m_selected = static_cast<int32_t>(row);
        ShowSelected();
    }
}

// Repairs the selection before it is used, so callers may change rows or hide them without looking
// at m_selected. When rows 0 and 2 are hidden and 2 was selected, the selection moves to row 1;
// with every row hidden it becomes -1 and the pane is emptied.
void SystemMessageListWindow::ShowSelected() {
    const bool shown = m_selected >= 0 && static_cast<size_t>(m_selected) < m_rows.size() &&
                       !m_rows[static_cast<size_t>(m_selected)].hidden;
    if (!shown) {
        const auto first = std::find_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return !row.hidden; });
        m_selected = first == m_rows.end() ? -1 : static_cast<int32_t>(first - m_rows.begin());
    }
    const std::string text = m_selected >= 0 ? m_rows[static_cast<size_t>(m_selected)].text : std::string();
    if (m_pane->GetText() != text) {
        m_pane->SetText(text);
    }
    Invalidate();
}

// A press is accepted only over a row, the same test DoClick makes before it selects.
bool SystemMessageListWindow::OnButtonDown(int32_t x, int32_t y) {
    return m_table->GetRowAt(x, y) >= 0;
}

bool SystemMessageListWindow::DoClick(int32_t x, int32_t y) {
    const int32_t row = m_table->GetRowAt(x, y);
    if (row < 0) {
        return false;
    }
    SelectRow(static_cast<size_t>(row));
    return true;
}

CGUIObject* SystemMessageListWindow::GetRowButton(size_t row) const {
    return row < m_rows.size() ? m_rows[row].button : nullptr;
}

// Called from the row's own key, so it changes the table in place instead of calling RebuildTable,
// which would replace that key during its callback. The entry stays with the owner until Close.
void SystemMessageListWindow::HideRow(size_t row) {
    if (row < m_rows.size()) {
        m_rows[row].hidden = true;
        m_table->SetRowHidden(row, true);
        m_table->UpdateTable();
        ShowSelected();
    }
}

void SystemMessageListWindow::HideAllRows() {
    for (size_t row = 0; row < m_rows.size(); ++row) {
        m_rows[row].hidden = true;
        m_table->SetRowHidden(row, true);
    }
    m_table->UpdateTable();
    ShowSelected();
}

// Deletes the window, so the caller must not use it afterwards; the close key gets here through
// CloseListWindowCommand.
void SystemMessageListWindow::Close() {
    // From the last row to the first, because each removal moves the later entries down. With rows
    // 1 and 3 hidden, removing 1 first would turn entry 3 into entry 2, and the next call would
    // remove the wrong message.
    for (size_t row = m_rows.size(); row-- > 0;) {
        if (m_rows[row].hidden) {
            m_owner.RemoveConfirmEntry(row);
        }
    }
    delete this; // leaves the parent and the list
}

bool SystemMessageListWindow::DoDraw() {
    FillSystemMessageRect(GetAbsRect(), 0xFFA0A0A0);
    FillSystemMessageRect(m_table->GetAbsRect(), 0xFFC0C0C0);
    const CGUIRect pane = m_pane->GetAbsRect();
    // The text object lies PaneInset inside its area, so the white box is widened by the same
    // amount and meets the table's lower edge.
    FillSystemMessageRect(CGUIRect(pane.GetX1() - PaneInset, pane.GetY1() - PaneInset, pane.GetX2() + PaneInset,
                                   pane.GetY2() + PaneInset),
                          0xFFFFFFFF);
    return true;
}

bool SystemMessageListWindow::DoPostDraw() {
    // m_frame is held in 1/65536 pixel like the coordinates, while the frame helper takes whole
    // pixels: 2 << 16 becomes 2.
    DrawSystemMessageFrame(GetAbsRect(), m_frame >> 16, 0xFF000000);
    return true;
}

bool SystemMessageListWindow::DoMouseWheel(int32_t x, int32_t y, int16_t amount) {
    if (!GetAbsRect().Contains(x, y)) {
        return false;
    }
    if (CGUIScrollBar* bar = m_table->GetVerticalScrollBar()) {
        bar->SetValue(bar->GetMaximum() - amount);
        m_table->Invalidate();
    }
    return true;
}
