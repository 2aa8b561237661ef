#pragma once
// The list box of the selection-list dialog (id 1172 of a dialog screen): a text list over the
// item source of the request that opened the dialog, handing the chosen text to the dialog. The
// handover keeps the source between the request and the dialog's list: the list read for the
// dialog takes it, and a list read earlier (a dialog shown again) is given it. GUI thread only.

#include "controls/lists/ListItemSource.h"
#include "objects/reading/DialogListFactory.h"

#include <cstdint>
#include <memory>

class TextListControl;

class SelectionListHandover {
public:
    // The source of the request being opened; a source not taken is dropped at the next offer
    // or by Drop.
    void Offer(std::unique_ptr<ListItemSource> source, std::uint8_t listKind, std::uint8_t flag);
    std::unique_ptr<ListItemSource> Take();
    bool HasPending() const { return m_pending != nullptr; }
    void Drop() { m_pending.reset(); }
    std::uint8_t ListKind() const { return m_listKind; }
    std::uint8_t Flag() const { return m_flag; }
    // The dialog list shown last; it forgets itself when it goes.
    void SetList(TextListControl* list) { m_list = list; }
    void ForgetList(const TextListControl* list)
    {
        if (m_list == list) {
            m_list = nullptr;
        }
    }
    TextListControl* List() const { return m_list; }
    // A pending source goes to the dialog list shown last (when it was not read anew).
    void GiveToList();

private:
    std::unique_ptr<ListItemSource> m_pending;
    TextListControl* m_list = nullptr;
    std::uint8_t m_listKind = 0;
    std::uint8_t m_flag = 0;
};

class DialogListFactoryVRN final : public DialogListFactoryAbs {
public:
    explicit DialogListFactoryVRN(std::shared_ptr<SelectionListHandover> handover) : m_handover(std::move(handover)) {}
    MadeControl CreateDialogListBox(const SerializedItemContext& context, KeyHostAbs* host,
                                    const DialogListRecord& record) override;

private:
    std::shared_ptr<SelectionListHandover> m_handover;
};
