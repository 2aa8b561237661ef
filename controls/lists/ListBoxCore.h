#pragma once
// The engine under every list control: the row objects of the visible area, the mapping of item
// indexes onto them while the list scrolls by pixels, the selected item, paging and stepping,
// touches (press, drag, click, release, arrow rows with repeat), the scroll indicator, the two
// scroll tags and the list's remembered position across a rebuild of its screen. It is a plain
// object owned by its control (the owner), whose kit object parents the rows and whose timer
// drives the repeats and the coasting after a drag. GUI thread only.
//
// Positions: y values of the touch operations are absolute 16.16; sizes given to the engine are
// 16.16; offsets are whole pixels, 0 or negative (how far the items are pushed up).

#include "controls/lists/ListRowSource.h"
#include "controls/lists/ListSettleTimer.h"
#include "platform/kit/CGUIRect.h"

#include <cstdint>
#include <deque>
#include <memory>

class CGUICompositeObject;
class CGUIObject;
class ScreenObjectCommon;
class TagValue;
namespace DataModel {
class DataAbs;
}

class ListBoxCore {
public:
    static constexpr std::uint32_t kPressRepeatMs = 150;
    static constexpr std::uint32_t kClickRepeatMs = 300;
    static constexpr std::uint32_t kSettleMs = 500;
    // The steps of the coasting after a drag.
    static constexpr std::uint32_t kCoastMs = 30;
    static constexpr int kDragThresholdPx = 10;
    static constexpr std::uint32_t kIndicatorColour = 0xFF808080u;
    // The largest side and row height (pixels): the rows' positions stay within 16.16 for it.
    static constexpr int32_t kMaxSidePx = 10000;

    ListBoxCore(ScreenObjectCommon& owner, CGUICompositeObject& ownerObject, int32_t inset, int32_t width,
                int32_t height, int32_t rowHeight, std::unique_ptr<ListRowSource> source, bool arrowsEnabled);
    ~ListBoxCore();
    ListBoxCore(const ListBoxCore&) = delete;
    ListBoxCore& operator=(const ListBoxCore&) = delete;

    void BindScrollTags(int32_t rangeTagId, int32_t positionTagId);

    // --- selection; each answers whether it selected ---
    bool SelectIndex(int index);
    bool SelectFirst();
    bool SelectLast();
    bool SelectPrevious();
    bool SelectNext();
    bool PageUp();
    bool PageDown();
    // y inside the row area (16.16).
    bool SelectAtY(int32_t y);

    // --- touch ---
    int OnPress(int32_t absY);
    int OnDrag(int32_t stepY, int32_t absY);
    int OnClick(int32_t absY);
    int OnRelease();
    int ClickAt(int32_t absY);
    // The owner's timer callback.
    void OnTimer();

    void Paint();
    void Resize(const CGUIRect& rect);
    void SetRowHeight(int32_t rowHeight);
    void ScrollIntoView();
    ListRowEntry* RowEntry(int index);
    int LastVisibleIndex() const { return VisibleRows() + m_first - 1; }

    void RestoreSelection(int index);
    void SaveSelection();
    // True when the data was the position tag's.
    bool OnScrollTagChanged(DataModel::DataAbs* changed);
    void UpdateScrollTags();
    void StartSelectedScroll(int index);
    void StopRowScrolls(bool keepSelected);

    // --- state ---
    int Count() const { return m_source->Count(); }
    int Selected() const { return m_selected; }
    // Counts the selections made, so that a caller can tell whether a touch selected.
    unsigned SelectionSerial() const { return m_selections; }
    int Previous() const { return m_previous; }
    int Marked() const { return m_marked; }
    void SetMarked(int index) { m_marked = index; }
    int First() const { return m_first; }
    int RowOffset() const { return m_rowOffset; }
    int TotalOffset() const { return m_rowOffset - m_first * m_rowPx; }
    int VisibleRows() const;
    int RowObjectCount() const { return static_cast<int>(m_rows.size()); }
    int RowHeightPx() const { return m_rowPx; }
    int UsableHeightPx() const { return m_usablePx; }
    bool ArrowsShown() const { return m_arrowsShown; }
    bool ContentTaller() const;
    bool Animating() const { return m_animating; }
    bool Dragging() const { return m_dragging; }
    int ArrowStep() const { return m_arrowStep; }
    void SetHideIndicator(bool hide) { m_hideIndicator = hide; }
    CGUIObject* UpArrow() const { return m_upArrow; }
    CGUIObject* DownArrow() const { return m_downArrow; }
    ListRowSource& Source() { return *m_source; }
    // The scroll range the range tag receives.
    int64_t ScrollRange() const;
    // Scrolls to a total offset (pixels, ≤ 0); false when the request lay outside the limits.
    bool ScrollTo(int offset);
    void ScrollBy(int32_t step);

private:
    void BuildRows();
    void DeleteRows();
    void SetRowOffset(int offset);
    bool Select(int target);
    void SetSelected(int target);
    void ScrollToShow(int target);
    void AlignLastRow();
    // +1 up arrow, -1 down arrow, 0 none; y relative to the row area (16.16).
    int ArrowZone(int32_t y) const;
    int32_t RelativeY(int32_t absY) const;
    void Invalidate();
    void StartTimer(std::uint32_t periodMs);
    void StopTimer();
    bool TimerRunning() const;
    void PaintIndicator();

    bool m_animating = false;
    bool m_hideIndicator = false;
    int32_t m_width;
    int32_t m_height;
    CGUICompositeObject& m_ownerObject;
    ScreenObjectCommon& m_owner;
    ListSettleTimer m_settle;
    std::unique_ptr<ListRowSource> m_source;
    std::deque<ListRowEntry> m_rows;
    int m_selected = 0;
    int m_previous = 0;
    int m_marked = -1;
    int32_t m_rowHeight;
    int32_t m_inset;
    int32_t m_velocity = 0;
    int m_insetPx;
    int m_remainderPx = 0;
    int m_rowPx = 1;
    int m_usablePx = 0;
    bool m_arrowsEnabled;
    bool m_arrowsShown = false;
    bool m_selectedTextScrolls = false;
    CGUIObject* m_upArrow = nullptr;
    CGUIObject* m_downArrow = nullptr;
    TagValue* m_rangeTag = nullptr;
    TagValue* m_positionTag = nullptr;
    int m_first = 0;
    int m_rowOffset = 0;
    bool m_dragging = false;
    int m_arrowStep = 0;
    int m_pressY = 0;
    unsigned m_selections = 0;
};
