#pragma once
// The screen manager's side of the selection-list dialog: it hands the request's item source to
// the dialog's list (through the handover the dialog list factory shares) and opens the dialog
// by keyboard-table id or screen id. A source that no list took is freed. Installed in
// SelectionListScreensSlot for its life. GUI thread only.

#include "controls/lists/DialogListFactory.h"
#include "controls/lists/SelectionListCommand.h"

#include <functional>
#include <memory>

class SelectionListOpener final : public SelectionListScreensAbs {
public:
    // open(explicit options, dialog id, request): opens the dialog for the request's owner and
    // target.
    using OpenDialog = std::function<void(const SelectionListRequest&)>;

    explicit SelectionListOpener(OpenDialog open);
    ~SelectionListOpener() override;
    SelectionListOpener(const SelectionListOpener&) = delete;
    SelectionListOpener& operator=(const SelectionListOpener&) = delete;

    void OpenSelectionList(SelectionListRequest request) override;
    const std::shared_ptr<SelectionListHandover>& Handover() const { return m_handover; }

private:
    OpenDialog m_open;
    std::shared_ptr<SelectionListHandover> m_handover = std::make_shared<SelectionListHandover>();
};
