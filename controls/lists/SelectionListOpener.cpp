#include "controls/lists/SelectionListOpener.h"

#include "controls/lists/TextListControl.h"

SelectionListOpener::SelectionListOpener(OpenDialog open) : m_open(std::move(open))
{
    SelectionListScreensSlot::Install(this);
}

SelectionListOpener::~SelectionListOpener() { SelectionListScreensSlot::Remove(this); }

void SelectionListOpener::OpenSelectionList(SelectionListRequest request)
{
    m_handover->Offer(std::move(request.source), request.listKind, request.flag);
    if (m_open) {
        m_open(request);
    }
    // A dialog shown again without being read keeps its list: it takes the source now.
    if (m_handover->HasPending() && m_handover->List() != nullptr && m_handover->List()->IsVisibleInTree()) {
        m_handover->GiveToList();
    }
    m_handover->Drop();
}
