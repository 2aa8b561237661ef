/*
 * Runs the item list of a list box, plain or dropdown. ReadItem collects values and display texts,
 * and FinishRead then sizes the list and makes the core that scrolls, selects and calls back to
 * paint rows; until then, touches, drawing and steps do nothing. Touches and list keys pass
 * through the core to WriteChoice, which writes the tags at once and reverts a refused row. A
 * changed index tag comes in through OnTagChanged and is set without that operator write.
 * Rectangles are in 16.16 fixed point, while m_rowPx holds whole pixels and is multiplied by kOne
 * where needed.
 */
#include "controls/lists/ListBoxList.h"

#include "controls/lists/ListBox.h"
#include "objects/core/ScreenServices.h"
#include "objects/style/FrameStyles.h"
#include "rendering/DrawRenderer.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

using ListPainting::kOne;

namespace {

// Opaque grey behind the scroll arrows when the first style's background has no alpha.
constexpr uint32_t kArrowGrey = 0xFFC0C0C0u;

// Passes the core's paint and count requests on to the list. The core owns this object and the
// list owns the core, so the reference stays valid for as long as it is used.
class ListBoxListSource final : public ListRowSource {
public:
    explicit ListBoxListSource(ListBoxList& list) : m_list(list) {}
    void PaintRow(int index, bool selected, ListRowEntry& entry) override { m_list.PaintRow(index, selected, entry); }
    void PaintArrow(bool up, CGUIObject& arrow) override { m_list.PaintArrow(up, arrow); }
    int Count() const override { return m_list.Count(); }

private:
    ListBoxList& m_list;
};

CGUIRect Shrunk(const CGUIRect& rect, int32_t by) { return CGUIRect(rect.x1 + by, rect.y1 + by, rect.x2 - by, rect.y2 - by); }

int LineHeightPx(const TextStyle& style) { return ListPainting::LineHeightPx(style.fontId); }

} // namespace

ListBoxList::ListBoxList(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                         uint8_t frameKind, const ControlDefaults& frameStyle, const ListBoxRecord& record,
                         const ListRowStyle& style1, const ListRowStyle& style2, ListBox& box, int32_t containerWidth,
                         int32_t containerHeight)
    : ListComposite(parent, tagBinder, CGUIRect(0, 0, rect.x2 - rect.x1, rect.y2 - rect.y1)), m_box(box),
      m_listRect(rect), m_style1(style1), m_style2(style2), m_background(record.background.ToArgb()),
      m_textMode(record.TextMode()), m_dropdown(record.Dropdown()), m_containerWidth(containerWidth),
      m_containerHeight(containerHeight), m_visibleRows(record.visibleRows), m_initialIndex(record.initialIndex),
      m_highlight(record.highlightMode), m_inContainer(parent != &box)
{
    // The border width is read before the painter is moved away. A dropdown without a frame skips
    // this and keeps an inset of 0, so its rows reach the edges.
    if (!(m_dropdown && record.DropdownWithoutFrame())) {
        auto painter = FrameStyleFactory::Create(&Common(), frameStyle, m_dropdown ? uint8_t{1} : frameKind, true);
        m_inset = painter->GetBorderWidth();
        Common().SetFramePainter(std::move(painter));
    }
    m_rowPx = record.rowHeight;
    if (m_rowPx == 0) {
        if (!m_dropdown) {
            // Integer arithmetic rounds down: a font size of 13 gives 65 / 4 = 16 pixels.
            m_rowPx = m_style1.text.fontSize * 5 / 4;
        } else if (m_highlight == ListBoxRecord::kHighlightStyleOnly) {
            // In this mode a selected row differs by its style alone, so the row must be high
            // enough for the larger of the two fonts.
            m_rowPx = std::max(LineHeightPx(m_style1.text), LineHeightPx(m_style2.text));
        } else {
            m_rowPx = LineHeightPx(m_style1.text);
        }
    }
    m_rowPx = std::min(m_rowPx, ListBoxCore::kMaxSidePx);
    if (record.indexTag != 0xFFFFFFFFu) {
        // The index tag is bound, so that its changes reach OnTagChanged, and must be unbound in
        // the destructor. The target tag is only looked up, because the list writes it and never
        // follows it. An id of 0xFFFFFFFF leaves either pointer null.
        m_indexTag = Common().BindTagById(static_cast<int32_t>(record.indexTag));
    }
    if (record.targetTag != 0xFFFFFFFFu) {
        m_targetTag = TagRegistry::Instance().Find(record.targetTag);
    }
}

ListBoxList::~ListBoxList()
{
    // A list in the container is not a child of the box, so the box has to be told that this part
    // is going.
    if (m_inContainer) {
        m_box.ForgetPart(this);
    }
    // The core holds references to the common member and to this list, so it goes before the tag
    // is unbound.
    m_core.reset();
    Common().UnbindTag(m_indexTag);
}

std::string ListBoxList::DisplayText(double value) const
{
    if (m_textMode) {
        // A text id that is no number or lies beyond 32 bits names no text.
        if (std::isnan(value) || value < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
            value >= static_cast<double>(std::numeric_limits<uint32_t>::max()) + 1.0) {
            return {};
        }
        // Going through 64 bits keeps ids above the signed range defined: 4294967295 becomes -1,
        // the same 32 bits. A fraction is cut off.
        return RunnerTextsSlot::Get().GetText(static_cast<int32_t>(static_cast<int64_t>(value)));
    }
    // The stream's default of six significant digits applies, so 1234567 shows as 1.23457e+06. The
    // target tag still gets the full value from m_values.
    std::ostringstream text;
    text << value;
    return text.str();
}

void ListBoxList::ReadItem(double value)
{
    // Both vectors grow together, so one index addresses a value and its text, and Count() bounds
    // both.
    m_values.push_back(value);
    m_texts.push_back(DisplayText(value));
}

void ListBoxList::FinishRead()
{
    // A copy, because FitDropdown overwrites m_listRect and the fallback to a plain list needs the
    // box's own rectangle.
    const CGUIRect boxRect = m_listRect;
    if (m_dropdown) {
        const int rows = m_visibleRows;
        // Two rows more than the record asks for, but no more than there are items: with 3 in the
        // record, 10 items give 5 rows and 4 items give 4. An empty list also gets 5.
        m_visibleRows = (rows + 1 < Count() || Count() == 0) ? rows + 2 : Count();
        if (!FitDropdown(boxRect)) {
            m_dropdown = false;
            m_box.MarkNoSpace();
            m_listRect = boxRect;
        }
    }
    const CGUIRect client = Shrunk(CGUIRect(0, 0, m_listRect.x2 - m_listRect.x1, m_listRect.y2 - m_listRect.y1), m_inset);
    // The core takes its size from m_listRect, so it can only be made once the dropdown has been
    // fitted.
    m_core = std::make_unique<ListBoxCore>(Common(), *this, m_inset, client.x2 - client.x1, client.y2 - client.y1,
                                           m_rowPx * kOne, std::make_unique<ListBoxListSource>(*this), m_dropdown);
    if (m_indexTag != nullptr) {
        // Showing the list writes nothing: the PLC's own values stay until the operator chooses.
        SelectIndex(m_indexTag->AsInt32(), false);
    } else {
        // Without an index tag the record's initial row is used, and WriteSelection then has only
        // the target tag to set.
        m_core->RestoreSelection(m_initialIndex);
        WriteSelection();
    }
}

// Drops rows until the list fits below or above the box, and prefers below when both would do.
// With rows of 20 pixels, no inset, 70 pixels below and 90 above, 5 rows (100) fit nowhere, while
// 4 rows (80) fit above. On failure m_visibleRows is left at 0 or less, and the caller must
// restore it.
bool ListBoxList::FitRows(const CGUIRect& boxRect)
{
    // In 64 bits: a record's rows and row height can ask for more than 16.16 holds.
    const int64_t below = int64_t{m_containerHeight} - boxRect.y2;
    const int64_t above = boxRect.y1;
    auto height = [this] { return 2 * int64_t{m_inset} + int64_t{m_visibleRows} * m_rowPx * kOne; };
    while (m_visibleRows > 0 && height() > below && height() > above) {
        --m_visibleRows;
    }
    if (m_visibleRows <= 0) {
        return false;
    }
    const auto h = static_cast<int32_t>(height());
    m_listRect.y1 = h <= below ? boxRect.y2 : boxRect.y1 - h;
    m_listRect.y2 = m_listRect.y1 + h;
    return true;
}

// The width follows the widest text plus both insets and 4 pixels, but stays between one and two
// box widths. For a box of 100 pixels with an inset of 2, a text of 130 gives 138 and one of 250
// is cut to 200. The list lines up with the box's left edge, or with its right edge when the
// container has too little room to the right. On failure the rectangle and row count are as
// before.
bool ListBoxList::FitDropdown(const CGUIRect& boxRect)
{
    const int64_t boxWidth = int64_t{boxRect.x2} - boxRect.x1;
    int64_t width = boxWidth;
    for (const std::string& text : m_texts) {
        const int64_t needed =
            int64_t{ListPainting::TextWidth(m_style1.text.fontId, text)} + 2 * int64_t{m_inset} + 4 * kOne;
        width = std::max(width, needed);
    }
    width = std::min(width, 2 * boxWidth);
    CGUIRect placed = m_listRect;
    if (int64_t{m_containerWidth} - boxRect.x1 >= width) {
        placed.x1 = boxRect.x1;
    } else if (boxRect.x2 >= width) {
        placed.x1 = static_cast<int32_t>(boxRect.x2 - width);
    } else {
        return false;
    }
    placed.x2 = static_cast<int32_t>(placed.x1 + width);
    // FitRows changes both the rectangle and the row count, so both are kept for the way back.
    // After a success the reduced count stays, and a later call starts from it.
    const int rows = m_visibleRows;
    const CGUIRect before = m_listRect;
    m_listRect = placed;
    if (!FitRows(boxRect)) {
        m_listRect = before;
        m_visibleRows = rows;
        return false;
    }
    SetRelRect(m_listRect);
    return true;
}

void ListBoxList::Place(const CGUIRect& boxRect)
{
    if (m_core == nullptr) {
        return;
    }
    // A dropdown that does not fit the new place keeps its last geometry. After a fit the row
    // count may have shrunk, so the selected row is scrolled back into view.
    if (m_dropdown) {
        if (FitDropdown(boxRect)) {
            m_core->Resize(Shrunk(CGUIRect(0, 0, m_listRect.x2 - m_listRect.x1, m_listRect.y2 - m_listRect.y1), m_inset));
            m_core->ScrollIntoView();
        }
        return;
    }
    // The box rectangle is in container coordinates; a plain list takes only its size.
    const CGUIRect own(0, 0, boxRect.x2 - boxRect.x1, boxRect.y2 - boxRect.y1);
    SetRelRect(own);
    m_core->Resize(Shrunk(own, m_inset));
}

const std::string& ListBoxList::ItemText(int index) const
{
    // Static, so that a reference can be returned for an index without an item.
    static const std::string empty;
    return index >= 0 && index < Count() ? m_texts[static_cast<std::size_t>(index)] : empty;
}

const std::string& ListBoxList::SelectedText() const { return ItemText(m_core ? m_core->Selected() : -1); }

// Callers must have checked m_core. The setters capture their values by copy, so a later move of
// the selection does not alter them. With no valid row selected, the target gets an empty text or
// 0.
std::vector<OperatorWrite::Change> ListBoxList::SelectionChanges() const
{
    std::vector<OperatorWrite::Change> changes;
    const int selected = m_core->Selected();
    if (m_indexTag != nullptr) {
        changes.push_back({m_indexTag, [selected](TagValue& tag) { return tag.SetFromInt32(selected); }});
    }
    if (m_targetTag != nullptr) {
        if (m_textMode) {
            const std::string text = ItemText(selected);
            changes.push_back({m_targetTag, [text](TagValue& tag) { return tag.SetFromString(text); }});
        } else {
            const double value =
                selected >= 0 && selected < Count() ? m_values[static_cast<std::size_t>(selected)] : 0.0;
            changes.push_back({m_targetTag, [value](TagValue& tag) { return tag.SetFromDouble(value); }});
        }
    }
    return changes;
}

void ListBoxList::WriteSelection()
{
    if (m_core == nullptr) {
        return;
    }
    // Sets the tags directly and ignores each result, unlike WriteChoice, which acts on the
    // outcome.
    for (const OperatorWrite::Change& change : SelectionChanges()) {
        change.set(*change.tag);
    }
}

void ListBoxList::WriteChoice()
{
    if (m_core == nullptr) {
        return;
    }
    const OperatorWrite::Outcome outcome = OperatorWrite::Once(SelectionChanges());
    if (outcome != OperatorWrite::Outcome::Written && outcome != OperatorWrite::Outcome::Unchanged &&
        m_core->Previous() >= 0) {
        // Calls the core's SelectIndex, not the list's own, which would start another operator
        // write. With no previous row the selection stays.
        m_core->SelectIndex(m_core->Previous());
    }
}

// True means that the index was in range, not that the tags took it: WriteChoice may already have
// put the previous row back. In an empty list every index is out of range.
bool ListBoxList::SelectIndex(int index, bool write)
{
    if (m_core == nullptr) {
        return false;
    }
    if (index < 0 || index >= Count()) {
        SystemMessage::PostError(kIndexOutOfRange, SystemMessage::Action::None);
        return false;
    }
    m_core->SelectIndex(index);
    if (write) {
        WriteChoice();
    }
    m_box.Invalidate();
    return true;
}

bool ListBoxList::SelectFirst()
{
    const bool selected = Step(&ListBoxCore::SelectFirst);
    Invalidate();
    return selected;
}

// The list keys share this path. WriteChoice runs even when the core reports no move, and without
// a core nothing is selected or written.
bool ListBoxList::Step(bool (ListBoxCore::*step)())
{
    const bool selected = m_core && (m_core.get()->*step)();
    WriteChoice();
    return selected;
}

bool ListBoxList::SelectLast()
{
    return Step(&ListBoxCore::SelectLast);
}

bool ListBoxList::SelectPrevious()
{
    return Step(&ListBoxCore::SelectPrevious);
}

bool ListBoxList::SelectNext()
{
    return Step(&ListBoxCore::SelectNext);
}

bool ListBoxList::PageUp()
{
    return Step(&ListBoxCore::PageUp);
}

bool ListBoxList::PageDown()
{
    return Step(&ListBoxCore::PageDown);
}

void ListBoxList::RestoreListState()
{
    if (m_core == nullptr) {
        return;
    }
    // With an index tag the tag itself holds the position, so it is read again here and
    // SaveListState keeps nothing.
    if (m_indexTag != nullptr) {
        SelectIndex(m_indexTag->AsInt32(), false);
        return;
    }
    m_core->RestoreSelection(m_core->Selected());
    WriteSelection();
}

void ListBoxList::SaveListState()
{
    if (m_core != nullptr && m_indexTag == nullptr) {
        m_core->SaveSelection();
    }
}

void ListBoxList::OnTagChanged(DataModel::DataAbs* changed)
{
    // An index equal to the selected row ends here, so the list's own write does not come round
    // again. Otherwise the row moves and WriteSelection carries its text or value to the target
    // tag; an index out of range leaves the target alone.
    if (m_indexTag != nullptr && changed != nullptr && m_indexTag->GetData() == changed && m_core != nullptr &&
        m_indexTag->AsInt16() != m_core->Selected() && SelectIndex(m_indexTag->AsInt16(), false)) {
        WriteSelection();
    }
}

bool ListBoxList::Blocked() const { return m_core == nullptr || m_box.Disabled; }

void ListBoxList::AfterSelect(bool selected)
{
    if (!selected) {
        return;
    }
    // The box is repainted last, because WriteChoice may go back to the previous row.
    m_box.CloseAfterSelect();
    WriteChoice();
    m_box.Invalidate();
}

bool ListBoxList::DoClick(int32_t, int32_t y)
{
    if (Blocked()) {
        return false;
    }
    // The serial number tells whether this touch made a selection; the touch counts as handled
    // either way.
    const unsigned before = m_core->SelectionSerial();
    m_core->OnClick(y);
    m_core->OnRelease();
    AfterSelect(m_core->SelectionSerial() != before);
    return true;
}

bool ListBoxList::OnDoubleClick(int32_t, int32_t y)
{
    if (Blocked()) {
        return false;
    }
    const unsigned before = m_core->SelectionSerial();
    m_core->ClickAt(y);
    AfterSelect(m_core->SelectionSerial() != before);
    return true;
}

bool ListBoxList::OnButtonDown(int32_t, int32_t y)
{
    if (Blocked()) {
        return false;
    }
    m_core->OnPress(y);
    return true;
}

bool ListBoxList::OnButtonUp(int32_t, int32_t y)
{
    if (Blocked()) {
        return false;
    }
    // The kit's click tolerance is smaller than the list's drag threshold: a release that moved
    // less than the threshold still selects, one after a drag only ends it.
    const unsigned before = m_core->SelectionSerial();
    m_core->OnClick(y);
    m_core->OnRelease();
    AfterSelect(m_core->SelectionSerial() != before);
    return true;
}

bool ListBoxList::DoDrag(int32_t, int32_t dy, int32_t, int32_t y)
{
    if (Blocked()) {
        return false;
    }
    m_core->OnDrag(dy, y);
    return true;
}

void ListBoxList::DoAnimate()
{
    // Not held back by Blocked, so the core's timer also runs while the box is disabled.
    if (m_core != nullptr) {
        m_core->OnTimer();
    }
}

bool ListBoxList::DoDraw()
{
    if (m_core == nullptr || !ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    const CGUIRect abs = GetAbsRect();
    ScreenObjectCommon& box = m_box.Common();
    // A dropdown gets no fill of its own; its rows paint their backgrounds in PaintRow.
    if (!m_dropdown) {
        uint32_t colour = m_background;
        if (m_box.Disabled && box.IsStateKind1()) {
            colour = static_cast<uint32_t>(box.CurrentStateValue());
        }
        ListPainting::Fill(abs, box.ResolveColour(colour));
    }
    {
        // The block ends the clip before DrawPainters, because the frame lies in the border that
        // the clip leaves out.
        const ListPainting::ClipScope clip(Shrunk(abs, m_inset));
        m_core->Paint();
    }
    DrawPainters();
    return true;
}

void ListBoxList::PaintRow(int index, bool selected, ListRowEntry& entry)
{
    const ScreenObjectCommon& box = m_box.Common();
    const CGUIRect rect = entry.row->GetAbsRect();
    const ListRowStyle& style = Style(selected);
    const bool inverted = selected && m_highlight == ListBoxRecord::kHighlightInverted;
    if (style.image != 0) {
        ListPainting::Image(style.image, rect, 255);
    } else {
        ListPainting::Fill(rect, box.ResolveColour(inverted ? style.text.textColour : style.text.backgroundColour));
    }
    if (selected && m_highlight == ListBoxRecord::kHighlightLines) {
        ListPainting::TopAndBottomLines(rect, box.ResolveColour(m_style1.text.textColour));
    }
    uint32_t colour = style.text.textColour;
    // An inverted row is filled with the text colour, so its text takes the background colour. A
    // background without alpha would leave the text unseen, so the complement of the text colour
    // is used instead.
    if (inverted) {
        colour = ListPainting::HasAlpha(style.text.backgroundColour) ? style.text.backgroundColour
                                                                      : ListPainting::Complement(style.text.textColour);
    }
    ListPainting::RowText(entry, ItemText(index), style.text, box.ResolveColour(colour));
}

void ListBoxList::PaintArrow(bool up, CGUIObject& arrow)
{
    const CGUIRect rect = arrow.GetAbsRect();
    const uint32_t background =
        ListPainting::HasAlpha(m_style1.text.backgroundColour) ? m_style1.text.backgroundColour : kArrowGrey;
    ListPainting::Fill(rect, background);
    const uint32_t colour = m_style1.text.textColour;
    // Half a pixel inside the rectangle puts the line on the middle of a pixel row: a bottom edge
    // at 20 gives 19.5. The up arrow has its line at the bottom, the down arrow at the top.
    const int32_t y = up ? rect.y2 - kOne / 2 : rect.y1 + kOne / 2;
    ListPainting::Line(rect.x1, y, rect.x2, y, colour);
    ListPainting::Triangle(rect, up, colour);
}
