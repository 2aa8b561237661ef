#pragma once
// The list part of a list box: its items (a value and a display text each), shown through the
// list engine, writing the selected index to the index tag and the selected text (text mode) or
// value to the target tag, and following the index tag. The operator's choice (a touch, a list
// key) is written to the tags' PLCs at once, as a typed value is: one the PLC did not take is not
// written later, is said, and the list goes back to the row it showed before. In a plain list box it fills the box; in
// a dropdown it lies in the box's container, hidden until the dropdown opens, sized to its items
// and placed below or above the box. GUI thread only.

#include "controls/lists/ListBoxCore.h"
#include "controls/lists/ListComposite.h"
#include "controls/lists/ListPainting.h"
#include "controls/lists/ListRecords.h"
#include "objects/core/OperatorWrite.h"

#include <memory>
#include <string>
#include <vector>

class ListBox;
class TagValue;

class ListBoxList final : public ListComposite {
public:
    static constexpr const char* kIndexOutOfRange = "Selected index tag in listbox is out of range";

    // rect: the list box's rectangle relative to its container; the list's parent is the list box
    // (plain) or the container (dropdown).
    ListBoxList(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect, uint8_t frameKind,
                const ControlDefaults& frameStyle, const ListBoxRecord& record, const ListRowStyle& style1,
                const ListRowStyle& style2, ListBox& box, int32_t containerWidth, int32_t containerHeight);
    ~ListBoxList() override;

    void ReadItem(double value);
    // Makes the engine and selects the first item to show.
    void FinishRead();

    // --- selection for the list box's special function ---
    bool SelectFirst();
    bool SelectLast();
    bool SelectPrevious();
    bool SelectNext();
    bool PageUp();
    bool PageDown();
    // An index from the tag: out of range posts the system message and changes nothing. With
    // write it is the operator's choice; without, the tags are left as they are (the index came
    // from the tag, which the PLC may not have answered yet).
    bool SelectIndex(int index, bool write = true);

    // The selection set into the tags, as the list shows them without the operator's choice.
    void WriteSelection();
    void RestoreListState() override;
    void SaveListState() override;
    void OnTagChanged(DataModel::DataAbs* changed) override;
    // Places the list for the list box's rectangle (container coordinates); a dropdown fits its
    // geometry there and becomes a plain list when it cannot.
    void Place(const CGUIRect& boxRect);
    // Whether the dropdown fits its container: sets the list's rectangle and visible rows.
    bool FitDropdown(const CGUIRect& boxRect);

    const std::string& SelectedText() const;
    const std::string& ItemText(int index) const;
    int Count() const { return static_cast<int>(m_values.size()); }
    bool IsDropdown() const { return m_dropdown; }
    bool TextMode() const { return m_textMode; }
    int VisibleRowCount() const { return m_visibleRows; }
    int RowHeightPx() const { return m_rowPx; }
    int32_t Inset() const { return m_inset; }
    const CGUIRect& ListRect() const { return m_listRect; }
    ListBoxCore* Core() { return m_core.get(); }
    const ListRowStyle& Style(bool selected) const { return selected ? m_style2 : m_style1; }

    // --- kit ---
    bool DoDraw() override;
    bool DoClick(int32_t x, int32_t y) override;
    bool OnDoubleClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y) override;
    void DoAnimate() override;

    // --- painting, for the row source ---
    void PaintRow(int index, bool selected, ListRowEntry& entry);
    void PaintArrow(bool up, CGUIObject& arrow);

private:
    // One move of the selection by the list's core, the chosen row then written to its tags.
    bool Step(bool (ListBoxCore::*step)());
    bool Blocked() const;
    // The writes of the selected row into the index and target tags.
    std::vector<OperatorWrite::Change> SelectionChanges() const;
    // The operator's choice, written at once; the list shows the row before when it is not.
    void WriteChoice();
    bool FitRows(const CGUIRect& boxRect);
    void AfterSelect(bool selected);
    // The display text of an item value.
    std::string DisplayText(double value) const;

    ListBox& m_box;
    std::unique_ptr<ListBoxCore> m_core;
    CGUIRect m_listRect;
    int32_t m_inset = 0;
    int m_rowPx = 0;
    std::vector<std::string> m_texts;
    std::vector<double> m_values;
    ListRowStyle m_style1;
    ListRowStyle m_style2;
    uint32_t m_background;
    bool m_textMode;
    bool m_dropdown;
    TagValue* m_indexTag = nullptr;
    TagValue* m_targetTag = nullptr;
    int32_t m_containerWidth;
    int32_t m_containerHeight;
    int m_visibleRows;
    int m_initialIndex;
    uint8_t m_highlight;
    // A dropdown's list lives in the container, not in the list box.
    bool m_inContainer;
};
