#pragma once
// The text list of a list button and of the selection-list dialog: a ListControl whose rows show
// one text (or a marker and a text) laid out by an alignment kind, and which hands the selected
// item's text to its text target (the keyboard or dialog it was read into). GUI thread only.

#include "controls/lists/ListControl.h"
#include "objects/popups/KeyboardChildPartsAbs.h"

#include <memory>

class SelectionListHandover;

class TextListControl final : public ListControl, public KeyboardSelectionListAbs {
public:
    static constexpr uint8_t kAllColumns = 255;
    // The source's last column: the name beside a mark column (the lock and group marks).
    static constexpr uint8_t kLastColumn = 254;

    // alignmentKind 1 to 6 (others build no texts); target may be null.
    TextListControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                    std::unique_ptr<ListItemSource> source, const TextStyle& style, uint8_t frameKind,
                    const ControlDefaults& frameStyle, uint16_t alignmentKind, KeyboardListTextTargetAbs* target,
                    uint8_t targetColumn, int highlightStyle = 1);
    ~TextListControl() override;

    // The items of another source, from its initial item on.
    void SetSource(std::unique_ptr<ListItemSource> source);
    // The handover that gives the list the sources of later requests.
    void SetHandover(const std::shared_ptr<SelectionListHandover>& handover);

    // The selected item's text (all columns joined by tabs, the last or the target column) to the
    // target.
    void UpdateSelectedText() override;
    // What UpdateSelectedText hands over.
    std::string SelectedText() const;
    bool DoClick(int32_t x, int32_t y) override;

private:
    void LayoutRows() override;

    uint16_t m_alignmentKind;
    KeyboardListTextTargetAbs* m_target;
    uint8_t m_targetColumn;
    std::weak_ptr<SelectionListHandover> m_handover;
};
