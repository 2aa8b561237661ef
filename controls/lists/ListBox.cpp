/*
 * Runs a list box in one of two forms: a plain list that is a child of the box, or a dropdown with
 * a header in the box and the list and a catcher placed in the container. Selection and pointer
 * input are passed on to the list, while SetOpen switches the dropdown's list and catcher
 * together. As those two live outside the box, it has to hide, raise and delete them itself, and
 * ForgetPart clears its pointers to them.
 */
#include "controls/lists/ListBox.h"

#include "controls/lists/ListBoxHeader.h"
#include "controls/lists/ListBoxList.h"
#include "utility/SystemMessagePosters.h"

#include <utility>

ListBox::ListBox(CGUICompositeObject* container, TagBinderAbs* tagBinder, const CGUIRect& rect, uint8_t frameKind,
                 const ControlDefaults& frameStyle, const ListBoxRecord& record)
    : ListComposite(container, tagBinder, rect), m_container(container), m_dropdown(record.Dropdown())
{
    // The id is -1 until SetObjectId gives both the box and its list the real one.
    Common().SetHeaderValues(true, kTypeId, -1);
    const int32_t containerWidth = container != nullptr ? container->Width : 0;
    const int32_t containerHeight = container != nullptr ? container->Height : 0;
    const ListRowStyle styleA = ListPainting::StyleOf(record.pairA);
    const ListRowStyle styleC = ListPainting::StyleOf(record.pairC);
    // A dropdown's list gets no parent here, since it is added to the container below; a plain
    // list becomes a child of this box.
    m_list = new ListBoxList(m_dropdown ? nullptr : this, tagBinder, rect, frameKind, frameStyle, record, styleA,
                             styleC, *this, containerWidth, containerHeight);
    if (m_dropdown) {
        // Missing style pairs fall back in turn: open to closed, closed to the first pair.
        const ListRowStyle closed = record.pairB ? ListPainting::StyleOf(*record.pairB) : styleA;
        const ListRowStyle open = record.pairD ? ListPainting::StyleOf(*record.pairD) : closed;
        m_header = new ListBoxHeader(*this, *m_list, frameKind, frameStyle, closed, open, record.DropdownOption());
        // The catcher spans the whole container, not just the box.
        m_catcher = new ListBoxCatcher(*this, CGUIRect(0, 0, containerWidth, containerHeight));
        if (m_container != nullptr) {
            m_container->AddObject(m_catcher);
            m_container->AddObject(m_list);
        }
        // A dropdown starts closed, with list and catcher both hidden and disabled.
        m_list->Invisible = true;
        m_list->Disabled = true;
        m_catcher->Invisible = true;
        m_catcher->Disabled = true;
    }
    Disabled = false;
}

ListBox::~ListBox()
{
    // A dropdown's parts live in the container; they go with the list box.
    delete std::exchange(m_catcher, nullptr);
    // A plain list that is still a child of this box is not deleted here.
    if (m_dropdown || (m_list != nullptr && m_list->GetParent() != this)) {
        delete std::exchange(m_list, nullptr);
    }
}

void ListBox::ForgetPart(const CGUIObject* part)
{
    if (part == m_catcher) {
        m_catcher = nullptr;
    }
    if (part == m_list) {
        m_list = nullptr;
    }
}

void ListBox::SetObjectId(int32_t id)
{
    Common().SetHeaderValues(true, kTypeId, id);
    m_list->Common().SetHeaderValues(true, kTypeId, id);
}

void ListBox::ReadItems(double value) { m_list->ReadItem(value); }

void ListBox::FinishRead()
{
    m_list->FinishRead();
    if (m_header != nullptr) {
        m_header->Layout();
    }
}

// Asks for a repaint whatever the result, then passes it through. The callers' list move is
// evaluated as the argument, so it is done before the repaint is asked for.
bool ListBox::Selected(bool selected)
{
    Invalidate();
    return selected;
}

bool ListBox::SelectFirst() { return Selected(m_list != nullptr && m_list->SelectFirst()); }
bool ListBox::SelectLast() { return Selected(m_list != nullptr && m_list->SelectLast()); }
bool ListBox::SelectPrevious() { return Selected(m_list != nullptr && m_list->SelectPrevious()); }
bool ListBox::SelectNext() { return Selected(m_list != nullptr && m_list->SelectNext()); }
bool ListBox::PageUp() { return Selected(m_list != nullptr && m_list->PageUp()); }
bool ListBox::PageDown() { return Selected(m_list != nullptr && m_list->PageDown()); }
bool ListBox::SelectIndexFromTag(int index) { return Selected(m_list != nullptr && m_list->SelectIndex(index)); }

void ListBox::SetOpen(bool open)
{
    if (!m_dropdown || m_list == nullptr) {
        return;
    }
    // While this is set, a call only posts the message and leaves list and catcher as they are.
    if (m_noSpace) {
        SystemMessage::PostError(kNoSpace, SystemMessage::Action::None);
        return;
    }
    if (open) {
        // Placed anew at each opening, because whether it fits depends on where the box is now.
        m_list->Place(GetRelRect());
        if (!m_list->IsDropdown()) {
            // The list no longer fits where the box is now.
            m_noSpace = true;
            SystemMessage::PostError(kNoSpace, SystemMessage::Action::None);
            // Falls through as a close, so the list and the catcher end up hidden and m_open
            // false.
            open = false;
        }
    }
    m_open = open;
    m_list->SetInvisible(!open);
    m_list->SetDisabled(!open);
    if (m_catcher != nullptr) {
        m_catcher->SetInvisible(!open);
        m_catcher->SetDisabled(!open);
    }
    Invalidate();
}

void ListBox::Toggle() { SetOpen(!m_open); }

void ListBox::BringToFront()
{
    if (m_container == nullptr) {
        return;
    }
    // The catcher goes first so that the open list, raised after it, ends up above it.
    if (m_catcher != nullptr) {
        m_container->BringObjectToFront(m_catcher);
    }
    if (m_open && m_list != nullptr) {
        m_container->BringObjectToFront(m_list);
    }
}

void ListBox::CloseAfterSelect()
{
    if (m_dropdown && m_open) {
        SetOpen(false);
    }
}

void ListBox::Layout()
{
    // In a dropdown the header is laid out and the list waits until SetOpen places it; a plain
    // list follows the box's rectangle at once.
    if (m_header != nullptr) {
        m_header->Layout();
    } else if (m_list != nullptr) {
        m_list->Place(GetRelRect());
    }
}

// A closed dropdown, or a box without its list, reports the click as handled and passes nothing
// on; the other pointer methods do the same.
bool ListBox::DoClick(int32_t x, int32_t y) { return ClosedDropdown() || m_list == nullptr || m_list->DoClick(x, y); }

bool ListBox::OnDoubleClick(int32_t x, int32_t y)
{
    return ClosedDropdown() || m_list == nullptr || m_list->OnDoubleClick(x, y);
}

bool ListBox::OnButtonDown(int32_t x, int32_t y)
{
    return ClosedDropdown() || m_list == nullptr || m_list->OnButtonDown(x, y);
}

bool ListBox::OnButtonUp(int32_t x, int32_t y) { return ClosedDropdown() || m_list == nullptr || m_list->OnButtonUp(x, y); }

bool ListBox::DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y)
{
    return ClosedDropdown() || m_list == nullptr || m_list->DoDrag(dx, dy, x, y);
}

bool ListBox::DoDraw()
{
    KitCanvas canvas;
    return Common().Draw(canvas);
}

void ListBox::RestoreListState()
{
    if (m_list != nullptr) {
        m_list->RestoreListState();
    }
}

void ListBox::SaveListState()
{
    // A dropdown left open would still be open when its screen shows again.
    if (m_open) {
        SetOpen(false);
    }
    if (m_list != nullptr) {
        m_list->SaveListState();
    }
}

void ListBox::AfterRefresh()
{
    // The open list and the catcher belong to the container and would stay on screen when only the
    // box is hidden or disabled, so the dropdown is closed here.
    if (m_open && (Disabled || !IsVisibleInTree())) {
        SetOpen(false);
    }
}
