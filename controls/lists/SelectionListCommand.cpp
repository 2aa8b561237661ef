/*
 * Packs a dialog request into a command and queues it, so the dialog opens when the command runs
 * and not inside the caller. The item source is moved at each step, so it has one owner at a time.
 */
#include "controls/lists/SelectionListCommand.h"

// Moves the request out, so m_request has no source afterwards and a second run would have no
// items to offer.
void SelectionListCommand::Do() { SelectionListScreensSlot::Get().OpenSelectionList(std::move(m_request)); }

void OpenListDialog(bool explicitOptions, std::uint16_t dialogId, ScreenObjectCommon* owner, DisplayableValue* target,
                    std::unique_ptr<ListItemSource> source, std::uint8_t listKind, std::uint8_t flag)
{
    SelectionListRequest request;
    request.explicitOptions = explicitOptions;
    request.dialogId = dialogId;
    request.owner = owner;
    request.target = target;
    request.source = std::move(source);
    request.listKind = listKind;
    request.flag = flag;
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new SelectionListCommand(std::move(request))));
}

void OpenValueListDialog(DisplayableValue* target, ScreenObjectCommon* owner, std::unique_ptr<ListItemSource> source,
                         std::uint8_t listKind, std::uint8_t flag)
{
    OpenListDialog(false, kValueListDialog, owner, target, std::move(source), listKind, flag);
}
