#pragma once
// Opening the selection-list dialog: a kit command, posted by the special functions and buttons
// that let the operator pick a user, a group, a printer or a file, asks the screen manager in
// the next frame step to open the dialog of a keyboard-table id with an item source; the
// dialog's list shows the items and hands the chosen text to the dialog, which passes it to the
// target value. The command owns the source until the screen manager takes it and deletes it
// otherwise.

#include "controls/lists/ListItemSource.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/Replaceable.h"

#include <cstdint>
#include <memory>

class DisplayableValue;
class ScreenObjectCommon;

// List kinds handed to the dialog with the source.
namespace ListKind {
constexpr std::uint8_t kFiles = 1;
constexpr std::uint8_t kUsers = 2;
constexpr std::uint8_t kLockList = 3;
constexpr std::uint8_t kGroups = 4;
constexpr std::uint8_t kAssignableGroups = 5;
constexpr std::uint8_t kPrinters = 6;
} // namespace ListKind

struct SelectionListRequest {
    // Open with the keyboard table's entry of the id (nothing when it has none), else the pop-up
    // screen of that id with the project's default keyboard options.
    bool explicitOptions = false;
    std::uint16_t dialogId = 0;
    ScreenObjectCommon* owner = nullptr;
    DisplayableValue* target = nullptr;
    std::unique_ptr<ListItemSource> source;
    std::uint8_t listKind = 0;
    std::uint8_t flag = 0;
};

// The screen manager's side; until it installs itself the request is dropped with its source.
class SelectionListScreensAbs {
public:
    virtual ~SelectionListScreensAbs() = default;
    virtual void OpenSelectionList(SelectionListRequest request) = 0;
};

class SelectionListScreensNull final : public SelectionListScreensAbs {
public:
    void OpenSelectionList(SelectionListRequest) override {}
};

using SelectionListScreensSlot = Os::Replaceable<SelectionListScreensAbs, SelectionListScreensNull>;

class SelectionListCommand final : public CGUICommand {
public:
    explicit SelectionListCommand(SelectionListRequest request) : m_request(std::move(request)) {}
    void Do() override;
    const SelectionListRequest& Request() const { return m_request; }

private:
    SelectionListRequest m_request;
};

// The dialog id of the file and printer selections.
constexpr std::uint16_t kValueListDialog = 65115;

// Posts the command; the source goes with it.
void OpenListDialog(bool explicitOptions, std::uint16_t dialogId, ScreenObjectCommon* owner, DisplayableValue* target,
                    std::unique_ptr<ListItemSource> source, std::uint8_t listKind, std::uint8_t flag);
// The file and printer selection: dialog 65115 with the default keyboard options.
void OpenValueListDialog(DisplayableValue* target, ScreenObjectCommon* owner, std::unique_ptr<ListItemSource> source,
                         std::uint8_t listKind, std::uint8_t flag);
