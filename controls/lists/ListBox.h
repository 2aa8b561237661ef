#pragma once
// The list box control of a screen (type 1022): shows its list in place, or, as a dropdown, a
// header with the selected text and a drop button that opens the list over the screen; while a
// dropdown is open an invisible catcher covers the container and a touch on it closes the list.
// The list-box special function moves the selection through the operations here. GUI thread
// only.

#include "controls/lists/ListComposite.h"
#include "controls/lists/ListPainting.h"
#include "controls/lists/ListRecords.h"
#include "project/ControlDefaults.h"

class ListBoxCatcher;
class ListBoxHeader;
class ListBoxList;

class ListBox final : public ListComposite {
public:
    static constexpr uint16_t kTypeId = 1022;
    static constexpr const char* kNoSpace = "Not enough space to open dropdown listbox";

    // container: the kit composite that holds the list box (and a dropdown's list and catcher);
    // rect: the box relative to it.
    ListBox(CGUICompositeObject* container, TagBinderAbs* tagBinder, const CGUIRect& rect, uint8_t frameKind,
            const ControlDefaults& frameStyle, const ListBoxRecord& record);
    ~ListBox() override;

    void ReadItems(double value);
    void FinishRead();

    // --- the special function's operations ---
    bool SelectFirst();
    bool SelectLast();
    bool SelectPrevious();
    bool SelectNext();
    bool PageUp();
    bool PageDown();
    bool SelectIndexFromTag(int index);

    void SetOpen(bool open);
    void Toggle();
    void BringToFront();
    // A click in the list selected: a dropdown closes.
    void CloseAfterSelect();
    void MarkNoSpace() { m_noSpace = true; }
    // Header and list take the box's size again.
    void Layout();

    bool IsDropdown() const { return m_dropdown; }
    bool IsOpen() const { return m_open; }
    bool HasNoSpace() const { return m_noSpace; }
    ListBoxList& List() { return *m_list; }
    ListBoxHeader* Header() { return m_header; }
    ListBoxCatcher* Catcher() { return m_catcher; }
    void ForgetPart(const CGUIObject* part);
    // The object id of the record: the key of the list's remembered position.
    void SetObjectId(int32_t id);

    // --- kit: routed to the list unless the dropdown is closed ---
    bool DoClick(int32_t x, int32_t y) override;
    bool OnDoubleClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y) override;
    bool DoDraw() override;

    void RestoreListState() override;
    void SaveListState() override;
    void AfterRefresh() override;

private:
    bool ClosedDropdown() const { return m_dropdown && !m_open; }
    bool Selected(bool selected);

    CGUICompositeObject* m_container;
    ListBoxCatcher* m_catcher = nullptr;
    ListBoxList* m_list = nullptr;
    ListBoxHeader* m_header = nullptr;
    bool m_open = false;
    bool m_dropdown;
    bool m_noSpace = false;
};
