/*
 * Maps the items of a list onto a small pool of row objects while the list scrolls by pixels. The
 * scroll state is the pair m_first and m_rowOffset, from which hit testing, painting, the
 * indicator and the scroll tags are worked out. Selections go through Select, which brings the
 * item into view and restarts the scrolling of its text. Touches set m_arrowStep or m_velocity and
 * start the owner's timer, and OnTimer then repeats the arrow step or lets the list coast. A new
 * size discards the pool and builds another.
 */
#include "controls/lists/ListBoxCore.h"

#include "controls/lists/ListPainting.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenServices.h"
#include "objects/text/TextInterface.h"
#include "objects/text/TextObject.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIObject.h"
#include "rendering/DrawRenderer.h"
#include "tags/TagValue.h"
#include "utility/Logging.h"

#include <algorithm>
#include <cstdlib>

using ListPainting::kOne;

namespace {

constexpr const char* kCoreLogCategory = "ListBoxCore";
// 0.9 in 16.16, the decay of the coasting speed per timer step.
constexpr int64_t kDecay = 58982;
// 0.2 pixel: below it the coasting ends.
constexpr int32_t kStopVelocity = 0x3333;

// Rounds down, also below zero: 0.5 pixel gives 0, -0.5 pixel gives -1.
int32_t WholePixels(int32_t value) { return value >> 16; }

int32_t ClampSide(int32_t value) { return std::clamp(value, 0, ListBoxCore::kMaxSidePx * kOne); }

} // namespace

// BuildRows runs in the body because it asks m_source for the item count, so the source must have
// been moved in first.
ListBoxCore::ListBoxCore(ScreenObjectCommon& owner, CGUICompositeObject& ownerObject, int32_t inset, int32_t width,
                         int32_t height, int32_t rowHeight, std::unique_ptr<ListRowSource> source, bool arrowsEnabled)
    : m_width(ClampSide(width)), m_height(ClampSide(height)), m_ownerObject(ownerObject), m_owner(owner),
      m_settle([this] {
          StartSelectedScroll(m_selected);
          Invalidate();
      }), m_source(std::move(source)), m_rowHeight(ClampSide(rowHeight)),
      m_inset(inset), m_insetPx(WholePixels(inset)), m_arrowsEnabled(arrowsEnabled)
{
    BuildRows();
}

ListBoxCore::~ListBoxCore()
{
    // The timer belongs to the owner's kit object, so destroying the engine alone would not stop
    // it.
    StopTimer();
    m_owner.UnbindTag(m_rangeTag);
    m_owner.UnbindTag(m_positionTag);
    DeleteRows();
}

// The tags work as a pair: with either id at -1 neither is bound, and the scroll tag methods then
// do nothing.
void ListBoxCore::BindScrollTags(int32_t rangeTagId, int32_t positionTagId)
{
    if (rangeTagId == -1 || positionTagId == -1) {
        return;
    }
    m_rangeTag = m_owner.BindTagById(rangeTagId);
    m_positionTag = m_owner.BindTagById(positionTagId);
}

// Measures against the full height, not m_usablePx, because BuildRows needs the answer before it
// knows whether arrow rows take space. The product is 64-bit since a long list could overflow an
// int.
bool ListBoxCore::ContentTaller() const
{
    return static_cast<int64_t>(Count()) * m_rowPx > WholePixels(m_height);
}

// Counts rows at least partly in view. With 100 usable pixels and rows of 30 the pool has 5 rows
// and the remainder is 10: at offsets 0 to -20 four rows cover the area, from -21 on the fifth
// shows as well.
int ListBoxCore::VisibleRows() const
{
    const int count = RowObjectCount();
    int rows = 0;
    if (m_remainderPx != 0) {
        rows = (m_rowOffset != 0 && m_rowPx - m_remainderPx < -m_rowOffset) ? count : count - 1;
    } else {
        rows = m_rowOffset != 0 ? count : count - 1;
    }
    return std::max(0, std::min(rows, Count()));
}

void ListBoxCore::BuildRows()
{
    m_rowPx = WholePixels(m_rowHeight);
    if (m_rowPx <= 0) {
        // A row of no height would leave nothing to show and divide by 0 everywhere.
        if (IsLogLineEnabled(lq::Logger::Log::Error, kCoreLogCategory)) {
            LogLine(lq::Logger::Log::Error, kCoreLogCategory) << "Row height 0 taken as 1 pixel\n";
        }
        m_rowPx = 1;
        m_rowHeight = kOne;
    }
    m_usablePx = WholePixels(m_height);
    m_arrowsShown = m_arrowsEnabled && ContentTaller();
    const int32_t top = m_inset + (m_arrowsShown ? m_rowHeight : 0);
    if (m_arrowsShown) {
        // The first and last row heights go to the arrows; the item rows start one row lower.
        m_usablePx -= 2 * m_rowPx;
        m_upArrow = new CGUIObject(&m_ownerObject, m_inset, m_inset, m_width, m_rowHeight);
        m_downArrow = new CGUIObject(&m_ownerObject, m_inset, m_inset + m_height - m_rowHeight, m_width, m_rowHeight);
    }
    m_remainderPx = m_usablePx > 0 ? m_usablePx % m_rowPx : 0;
    // Without usable height there are no row objects, and RowEntry answers null for every index.
    if (m_usablePx <= 0) {
        return;
    }
    // Whole rows, one for a partial row, and one more that enters while scrolling: 100 pixels with
    // rows of 30 give 3 + 1 + 1 = 5.
    const int count = m_usablePx / m_rowPx + (m_remainderPx != 0 ? 1 : 0) + 1;
    for (int k = 0; k < count; ++k) {
        ListRowEntry entry;
        entry.row = new CGUIObject(&m_ownerObject, m_inset, top + k * m_rowHeight, m_width, m_rowHeight);
        entry.scrollingText = m_source->ScrollsSelectedText();
        m_rows.push_back(std::move(entry));
    }
    m_rowOffset = 0;
}

void ListBoxCore::DeleteRows()
{
    // The engine owns the rows and arrows through raw pointers. Each text is released before the
    // row object it is drawn for.
    for (ListRowEntry& entry : m_rows) {
        entry.text.reset();
        delete entry.row;
    }
    m_rows.clear();
    delete m_upArrow;
    delete m_downArrow;
    m_upArrow = nullptr;
    m_downArrow = nullptr;
}

void ListBoxCore::SetRowOffset(int offset)
{
    if (offset == m_rowOffset) {
        return;
    }
    m_rowOffset = offset;
    // A negative offset pushes the whole pool up, so the first row is cut off at the top of the
    // area.
    const int32_t top = (offset + m_insetPx) * kOne + (m_arrowsShown ? m_rowHeight : 0);
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        m_rows[k].row->YPos = top + static_cast<int32_t>(k) * m_rowHeight;
    }
    Invalidate();
}

// Splits the total offset into item and pixels. Division truncates toward zero, so with rows of 30
// an offset of -70 gives m_first 2 and a row offset of -10, and TotalOffset returns -70 again.
bool ListBoxCore::ScrollTo(int offset)
{
    bool inside = true;
    if (offset > 0) {
        offset = 0;
        inside = false;
    } else if (ContentTaller()) {
        // The offset at which the last item ends at the bottom of the area: 10 rows of 30 in 100
        // pixels give -200.
        const int lowest = static_cast<int>(m_usablePx - static_cast<int64_t>(Count()) * m_rowPx);
        if (offset < lowest) {
            offset = lowest;
            inside = false;
        }
    }
    m_first = -(offset / m_rowPx);
    SetRowOffset(offset % m_rowPx);
    Invalidate();
    return inside;
}

void ListBoxCore::ScrollBy(int32_t step)
{
    if (step == 0 || !ContentTaller()) {
        return;
    }
    ScrollTo(WholePixels(step) + TotalOffset());
}

// The order matters: SetSelected may change m_first, so the target's row object is known only
// afterwards, when StartSelectedScroll looks it up. Selecting the current item again still counts
// in m_selections.
bool ListBoxCore::Select(int target)
{
    if (target < 0 || target >= Count()) {
        return false;
    }
    StopRowScrolls(false);
    ++m_selections;
    SetSelected(target);
    StartSelectedScroll(target);
    UpdateScrollTags();
    return true;
}

void ListBoxCore::SetSelected(int target)
{
    m_previous = m_selected;
    m_selected = target;
    ScrollToShow(target);
    Invalidate();
}

// Scrolls as little as needed. An item below the area becomes the last visible row, one at or
// above m_first goes to the top with no offset, and one fully between stays where it is.
void ListBoxCore::ScrollToShow(int target)
{
    if (m_first < target) {
        const int last = LastVisibleIndex();
        if (target > last) {
            m_first += target - last;
            AlignLastRow();
        } else if (target == last) {
            AlignLastRow();
        }
    } else {
        m_first = target;
        SetRowOffset(0);
    }
}

// Puts the bottom of the last visible row on the bottom of the area: 4 rows of 30 in 100 pixels
// need an offset of -20. Rows that fit are left alone.
void ListBoxCore::AlignLastRow()
{
    const int rows = VisibleRows();
    if (m_usablePx < rows * m_rowPx) {
        SetRowOffset(m_usablePx - rows * m_rowPx);
    }
}

void ListBoxCore::ScrollIntoView()
{
    if (m_selected >= 0 && m_selected < Count()) {
        ScrollToShow(m_selected);
        Invalidate();
    }
}

bool ListBoxCore::SelectIndex(int index) { return Select(index); }
bool ListBoxCore::SelectFirst() { return Count() > 0 && Select(0); }
bool ListBoxCore::SelectLast() { return Count() > 0 && Select(Count() - 1); }
bool ListBoxCore::SelectPrevious() { return m_selected > 0 && Select(m_selected - 1); }
// With nothing selected (-1) this selects item 0; on an empty list the comparison fails.
bool ListBoxCore::SelectNext() { return m_selected < Count() - 1 && Select(m_selected + 1); }

bool ListBoxCore::PageUp()
{
    if (Count() == 0) {
        return false;
    }
    const int rows = VisibleRows();
    // Pages overlap by one row: with 4 visible rows, item 10 goes to 7, and items 0 to 3 go to 0.
    return Select(m_selected < rows ? 0 : m_selected - rows + 1);
}

bool ListBoxCore::PageDown()
{
    if (Count() == 0) {
        return false;
    }
    const int rows = VisibleRows();
    // With 10 items and 4 visible rows, item 2 goes to 5, and items from 6 on go to the last, 9.
    return Select(m_selected < Count() - rows ? m_selected + rows - 1 : Count() - 1);
}

bool ListBoxCore::SelectAtY(int32_t y)
{
    const int32_t inRows = y - (m_arrowsShown ? m_rowHeight : 0);
    // Subtracting the negative row offset adds the hidden part of the first row. With m_first 2,
    // offset -10 and rows of 30, a touch at 25 gives 2 + 35 / 30 = 3.
    const int target = m_first + (WholePixels(inRows) - m_rowOffset) / m_rowPx;
    if (target < 0) {
        return false;
    }
    // A touch below the last item keeps the selection but sets Previous to -1.
    if (target >= Count()) {
        m_previous = -1;
        return false;
    }
    return Select(target);
}

int32_t ListBoxCore::RelativeY(int32_t absY) const { return absY - m_ownerObject.GetAbsYPos() - m_inset; }

// The sign is also the scroll direction: multiplied by the row height it gives a step that moves
// the offset toward 0 for the up arrow and away from it for the down arrow.
int ListBoxCore::ArrowZone(int32_t y) const
{
    if (!m_arrowsShown) {
        return 0;
    }
    if (y < m_rowHeight) {
        return 1;
    }
    if (y > m_height - m_rowHeight) {
        return -1;
    }
    return 0;
}

void ListBoxCore::Invalidate() { m_ownerObject.Invalidate(); }

void ListBoxCore::StartTimer(std::uint32_t periodMs)
{
    // Arrow repeat and coasting share this one timer with different periods, so a running one is
    // stopped before the new period starts.
    if (m_ownerObject.IsAnimationTimerRunning()) {
        m_ownerObject.StopAnimationTimer();
    }
    m_ownerObject.StartAnimationTimer(periodMs);
}

void ListBoxCore::StopTimer()
{
    if (m_ownerObject.IsAnimationTimerRunning()) {
        m_ownerObject.StopAnimationTimer();
    }
}

bool ListBoxCore::TimerRunning() const { return m_ownerObject.IsAnimationTimerRunning(); }

int ListBoxCore::OnPress(int32_t absY)
{
    m_pressY = WholePixels(absY);
    m_dragging = false;
    StopRowScrolls(true);
    // A touch on a moving list just halts it; even on an arrow it makes no step.
    if (TimerRunning()) {
        StopTimer();
        m_animating = false;
        return 1;
    }
    const int zone = ArrowZone(RelativeY(absY));
    if (zone != 0) {
        m_arrowStep = zone * m_rowPx;
        ScrollBy(m_arrowStep * kOne);
        Invalidate();
        m_animating = true;
        StartTimer(kPressRepeatMs);
    }
    return 1;
}

int ListBoxCore::OnDrag(int32_t stepY, int32_t absY)
{
    // A drag cannot begin on an arrow row, but one already under way may cross it.
    if (!m_dragging && ArrowZone(RelativeY(absY)) != 0) {
        return 0;
    }
    if (!m_dragging) {
        // Movement up to 10 pixels still counts as a tap; 11 starts the drag.
        if (std::abs(WholePixels(absY) - m_pressY) <= kDragThresholdPx) {
            return 1;
        }
        m_dragging = true;
    }
    if (stepY != 0) {
        ScrollBy(stepY);
        m_animating = true;
        UpdateScrollTags();
        // The latest step is kept as the speed with which the list coasts after the finger lifts.
        m_velocity = stepY;
    }
    return 1;
}

int ListBoxCore::OnClick(int32_t absY)
{
    // The timer of a held arrow is not stopped here; without a step, OnTimer lets it run out.
    m_arrowStep = 0;
    if (m_dragging) {
        m_dragging = false;
        // The list coasts on and the indicator goes once it stops.
        StartTimer(kCoastMs);
        return 0;
    }
    m_animating = false;
    Invalidate();
    const int32_t y = RelativeY(absY);
    if (ArrowZone(y) != 0) {
        return 0;
    }
    SelectAtY(y);
    return 1;
}

int ListBoxCore::OnRelease()
{
    StartSelectedScroll(m_selected);
    m_arrowStep = 0;
    return 1;
}

// Handles a touch in one call, without the press position and drag state that OnPress, OnDrag and
// OnClick share.
int ListBoxCore::ClickAt(int32_t absY)
{
    const int32_t y = RelativeY(absY);
    const int zone = ArrowZone(y);
    if (zone == 0) {
        SelectAtY(y);
        return 1;
    }
    // The arrow goes on stepping, slower than under a held finger, until the next touch.
    m_arrowStep = zone * m_rowPx;
    ScrollBy(m_arrowStep * kOne);
    Invalidate();
    m_animating = true;
    StartTimer(kClickRepeatMs);
    return 0;
}

void ListBoxCore::OnTimer()
{
    // An arrow step takes precedence and does not decay; it repeats until a touch clears it or
    // stops the timer.
    if (m_arrowStep != 0) {
        ScrollBy(m_arrowStep * kOne);
        UpdateScrollTags();
        return;
    }
    if (m_velocity != 0) {
        ScrollBy(m_velocity);
        UpdateScrollTags();
    }
    StopRowScrolls(false);
    // The product needs 64 bits: 10 pixels in 16.16 times kDecay exceeds 32. From 10 pixels per
    // step the speed falls below the limit after 38 steps, a little over a second at kCoastMs.
    m_velocity = static_cast<int32_t>((static_cast<int64_t>(m_velocity) * kDecay) >> 16);
    if (std::abs(m_velocity) > kStopVelocity) {
        return;
    }
    m_velocity = 0;
    m_animating = false;
    StartSelectedScroll(m_selected);
    StopTimer();
    Invalidate();
}

// Null when the item has no row object at the current scroll position. The pointer holds until
// Resize rebuilds the pool.
ListRowEntry* ListBoxCore::RowEntry(int index)
{
    const int k = index - m_first;
    if (k < 0 || k >= RowObjectCount()) {
        return nullptr;
    }
    return &m_rows[static_cast<std::size_t>(k)];
}

void ListBoxCore::Paint()
{
    m_source->BeginPaint();
    const int last = m_first + VisibleRows() - 1;
    for (int i = m_first; i <= last; ++i) {
        if (ListRowEntry* entry = RowEntry(i)) {
            m_source->PaintRow(i, i == m_selected, *entry);
        }
    }
    if (m_arrowsShown) {
        m_source->PaintArrow(true, *m_upArrow);
        m_source->PaintArrow(false, *m_downArrow);
    }
    PaintIndicator();
}

void ListBoxCore::PaintIndicator()
{
    const int64_t content = static_cast<int64_t>(Count()) * m_rowPx;
    const int64_t area = m_usablePx;
    // Content larger than a positive area also rules out a division by zero below.
    if (!m_animating || m_hideIndicator || content <= area || area <= 0) {
        return;
    }
    const CGUIRect abs = m_ownerObject.GetAbsRect();
    const int32_t right = abs.x2 - m_inset;
    // Bar length and position scale by area over content: 300 pixels of 1200 give a bar of 75, and
    // at offset -900 it starts 225 down, ending at the bottom.
    const int64_t length = area * area / content;
    const int64_t topPx = WholePixels(abs.y1 + m_inset + (m_arrowsShown ? m_rowHeight : 0)) + 1 -
                          area * TotalOffset() / content;
    const int32_t x1 = right - 5 * kOne;
    const int32_t x2 = right - kOne;
    const int32_t y1 = static_cast<int32_t>(topPx * kOne);
    const int32_t y2 = static_cast<int32_t>((topPx + length) * kOne);
    Rnd::DrawRenderer().FillRect(x1, y1, x2, y2, kIndicatorColour);
}

int64_t ListBoxCore::ScrollRange() const
{
    const int64_t content = static_cast<int64_t>(Count()) * m_rowPx;
    const int64_t shown = WholePixels(m_ownerObject.Height - 2 * m_inset);
    return std::max<int64_t>(0, content - shown);
}

void ListBoxCore::UpdateScrollTags()
{
    if (m_rangeTag == nullptr || m_positionTag == nullptr) {
        return;
    }
    const int64_t range = ScrollRange();
    m_rangeTag->SetFromInt64(range);
    // The cap keeps the position tag from exceeding the range tag.
    m_positionTag->SetFromInt64(std::min<int64_t>(-TotalOffset(), range));
}

bool ListBoxCore::OnScrollTagChanged(DataModel::DataAbs* changed)
{
    if (m_positionTag == nullptr || changed == nullptr || m_positionTag->GetData() != changed) {
        return false;
    }
    // A position beyond the list would leave rows without items on the screen.
    const int64_t position = std::clamp<int64_t>(m_positionTag->AsInt64(), 0, ScrollRange());
    ScrollTo(static_cast<int>(-position));
    StopRowScrolls(false);
    Invalidate();
    if (m_source->ScrollsSelectedText()) {
        // The selected text was stopped just above; m_settle starts it again after the delay,
        // through StartSelectedScroll.
        m_settle.Start(kSettleMs);
    }
    return true;
}

void ListBoxCore::StartSelectedScroll(int index)
{
    if (!m_source->ScrollsSelectedText()) {
        return;
    }
    ListRowEntry* entry = RowEntry(index);
    if (entry == nullptr || !entry->text) {
        return;
    }
    // Scrolling is switched off and the geometry restored before measuring, so that the text is
    // measured from its resting state.
    entry->text->SetScrolling(false);
    entry->text->RestoreScrollGeometry();
    int32_t width = 0;
    int32_t height = 0;
    entry->text->GetTextExtent(width, height);
    // The text box, not the row: a row's text may have a cell of its own.
    const int32_t room = entry->text->GetTextWidth() > 0 ? entry->text->GetTextWidth() : entry->row->Width;
    if (width > room) {
        entry->text->SetScrolling(true);
        m_selectedTextScrolls = true;
    }
}

// With keepSelected the text of the selected item goes on scrolling, as on a press; the others
// return to their resting place.
void ListBoxCore::StopRowScrolls(bool keepSelected)
{
    if (!m_source->ScrollsSelectedText()) {
        return;
    }
    ListRowEntry* selected = RowEntry(m_selected);
    for (ListRowEntry& entry : m_rows) {
        if (!entry.text || (keepSelected && &entry == selected)) {
            continue;
        }
        entry.text->SetScrolling(false);
        entry.text->RestoreScrollGeometry();
    }
    m_selectedTextScrolls = keepSelected && selected != nullptr && selected->text && selected->text->IsScrolling();
}

// Gives the list its starting selection: the saved one while positions are being restored,
// otherwise the given index, or the first item for -1.
void ListBoxCore::RestoreSelection(int index)
{
    ListPositions& positions = ScreenServicesSlot::Get().GetListPositions();
    const auto key = static_cast<std::uint32_t>(m_owner.GetObjectId());
    if (positions.RestoreFlag()) {
        if (const std::optional<ListPosition> saved = positions.Find(key)) {
            if (saved->selected >= 0 && saved->selected < Count()) {
                Select(saved->selected);
            }
            // Must follow Select, which scrolls by itself to show the item and would overwrite the
            // saved offset.
            ScrollTo(saved->offset);
            return;
        }
        // The restore flag stays set after a language change: a list that has nothing saved
        // still starts at its own initial item.
    }
    if (index == -1) {
        // Cleared first, so that an empty list, where SelectFirst fails, ends with no selection.
        m_selected = -1;
        m_previous = -1;
        SelectFirst();
    } else {
        SelectIndex(index);
    }
    // While the screen is being read again the position its predecessor saved stays.
    if (!positions.SaveFlag()) {
        positions.Store(key, {m_selected, TotalOffset()});
    }
}

void ListBoxCore::SaveSelection()
{
    ListPositions& positions = ScreenServicesSlot::Get().GetListPositions();
    // Once positions are restored, a list that goes keeps its latest one: else showing it again
    // would bring back the place it had at the language change.
    if (positions.SaveFlag() || positions.RestoreFlag()) {
        positions.Store(static_cast<std::uint32_t>(m_owner.GetObjectId()), {m_selected, TotalOffset()});
    }
}

// Takes only the size from the rectangle. The selection stays, but may be out of view until
// ScrollIntoView.
void ListBoxCore::Resize(const CGUIRect& rect)
{
    m_width = ClampSide(rect.x2 - rect.x1);
    m_height = ClampSide(rect.y2 - rect.y1);
    DeleteRows();
    BuildRows();
    const int rows = VisibleRows();
    // A taller area may show past the end: with 10 items, 4 visible rows and m_first 8, the list
    // moves back to 6.
    if (Count() < rows + m_first) {
        m_first = std::max(0, Count() - rows);
    }
    Invalidate();
}

void ListBoxCore::SetRowHeight(int32_t rowHeight)
{
    rowHeight = ClampSide(rowHeight);
    // A height below one pixel is ignored, since m_rowPx is a divisor throughout.
    if (rowHeight == m_rowHeight || WholePixels(rowHeight) <= 0) {
        return;
    }
    m_rowHeight = rowHeight;
    m_rowPx = WholePixels(rowHeight);
    m_remainderPx = m_usablePx > 0 ? m_usablePx % m_rowPx : 0;
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        CGUIObject& row = *m_rows[k].row;
        row.YPos = m_inset + static_cast<int32_t>(k) * m_rowHeight;
        row.Height = m_rowHeight;
    }
    Invalidate();
}
