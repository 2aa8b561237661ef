/*
 * Builds the text objects for the list's visible rows and passes the selected item's text to a
 * keyboard or dialog target. The constructor and SetSource follow the same path: take the source,
 * become its owner, select its initial index, then send the text. A click sends the text again. A
 * weakly held handover knows this list by raw pointer, so the two have to be unlinked when the
 * list goes away.
 */
#include "controls/lists/TextListControl.h"

#include "controls/lists/DialogListFactory.h"
#include "controls/lists/ListPainting.h"
#include "objects/text/TextObject.h"

using ListPainting::kOne;

TextListControl::TextListControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                                 std::unique_ptr<ListItemSource> source, const TextStyle& style, uint8_t frameKind,
                                 const ControlDefaults& frameStyle, uint16_t alignmentKind,
                                 KeyboardListTextTargetAbs* target, uint8_t targetColumn, int highlightStyle)
    : ListControl(parent, tagBinder, rect, std::move(source), style, frameKind, frameStyle, 0),
      m_alignmentKind(alignmentKind), m_target(target), m_targetColumn(targetColumn)
{
    // LayoutRows asks the core for its rows, so the core has to be made first. The selection is
    // set before the text is sent, because the text is read from the selected item.
    MakeCore(std::make_unique<ListSelectionSource>(*this, highlightStyle));
    LayoutRows();
    Source().SetOwner(this);
    Core().SelectIndex(Source().InitialIndex());
    UpdateSelectedText();
}

TextListControl::~TextListControl()
{
    // The handover may already be gone, hence the lock. If it still lives, it has to drop its raw
    // pointer to this list.
    if (const auto handover = m_handover.lock()) {
        handover->ForgetList(this);
    }
}

void TextListControl::SetSource(std::unique_ptr<ListItemSource> source)
{
    // A null source leaves the present items and selection as they are.
    if (!source) {
        return;
    }
    ReplaceSource(std::move(source));
    Source().SetOwner(this);
    Core().SelectIndex(Source().InitialIndex());
    UpdateSelectedText();
}

void TextListControl::SetHandover(const std::shared_ptr<SelectionListHandover>& handover)
{
    m_handover = handover;
    if (handover) {
        handover->SetList(this);
    }
}

namespace {

std::unique_ptr<TextInterface> RowText(CGUIObject* row, const std::string& text, const CGUIRect& area, int vertical,
                                       int horizontal)
{
    auto object = std::make_unique<TextObject>(row, text, &area, 0, 0, 0);
    object->SetSingleLine(true);
    object->SetMargins(0, 0, ListPainting::kTextMarginPx, ListPainting::kTextMarginPx);
    object->SetAlignment(vertical, horizontal);
    return object;
}

} // namespace

void TextListControl::LayoutRows()
{
    RowTexts().clear();
    const int32_t clientWidth = ClientRect().x2 - ClientRect().x1;
    const int32_t inset = FrameInset();
    for (int k = 0; k < Core().RowObjectCount(); ++k) {
        ListRowEntry* entry = Core().RowEntry(Core().First() + k);
        // A null entry ends the loop, so RowTexts gets one column set for each row before it, in
        // row order.
        if (entry == nullptr) {
            break;
        }
        std::deque<std::unique_ptr<TextInterface>> columns;
        switch (m_alignmentKind) {
        case 1:
        case 6: columns.push_back(RowText(entry->row, {}, CGUIRect(0, 0, clientWidth, RowHeight()), 1, 0)); break;
        case 2:
        case 4:
            // The width is less by the inset on both sides: a client width of 200 with an inset of
            // 4 gives 192.
            columns.push_back(RowText(entry->row, {}, CGUIRect(0, 0, clientWidth - 2 * inset, RowHeight()), 1, 0));
            break;
        case 3:
        case 5: {
            // With a star of width w the marker column is 3w wide, and the text starts at 3w + 2 *
            // kOne.
            const int32_t marker =
                3 * ListPainting::TextWidth(Style().fontId, "*");
            columns.push_back(RowText(entry->row, "*", CGUIRect(0, 0, marker, RowHeight()), 1, 1));
            const int32_t x = marker + 2 * kOne;
            columns.push_back(RowText(entry->row, {}, CGUIRect(x, 0, clientWidth, RowHeight()), 1, 0));
            break;
        }
        // Other kinds still push an empty column set below, which keeps the index in RowTexts
        // equal to the row's.
        default: break;
        }
        RowTexts().push_back(std::move(columns));
    }
}

std::string TextListControl::SelectedText() const
{
    const ListItemSource& source = Source();
    const int selected = Core().Selected();
    if (m_targetColumn == kLastColumn) {
        return source.ItemText(selected, source.ColumnCount() - 1);
    }
    if (m_targetColumn != kAllColumns) {
        return source.ItemText(selected, m_targetColumn);
    }
    // Columns "A" and "B" give "A", a tab and "B". An empty column keeps its tab, so positions
    // stay countable.
    std::string text;
    for (int c = 0; c < source.ColumnCount(); ++c) {
        if (c > 0) {
            text += '\t';
        }
        text += source.ItemText(selected, c);
    }
    return text;
}

void TextListControl::UpdateSelectedText()
{
    // Checked first, so no text is put together for a target that does not want it.
    if (m_target == nullptr || !m_target->TakesListText()) {
        return;
    }
    m_target->SetListText(SelectedText());
}

bool TextListControl::DoClick(int32_t x, int32_t y)
{
    // The base class handles the click first, so the text sent belongs to the selection after the
    // click. Its result is not used: the click counts as handled.
    ListControl::DoClick(x, y);
    UpdateSelectedText();
    return true;
}
