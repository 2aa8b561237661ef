#pragma once
// What the user-list commands and the buttons of the user-management pop-ups reach: user
// management, the values the pop-ups edit, the dialog results, and the GUI's ways of opening a
// pop-up and a selection list and of naming the pop-up on top. The GUI ways are replaceable for
// tests; by default they post to the GUI kit's command handler.

#include "controls/lists/SelectionListCommand.h"
#include "gui/ScreenCommands.h"

#include <cstdint>
#include <functional>

namespace Users {

class UserDialogResults;
class UserDialogValues;
class UserManagement;

struct TopDialog {
    std::uint16_t id = 0xFFFF;
    // The pop-up edits a user (its user-edit flag).
    bool editsUser = false;
};

struct UserDialogServices {
    UserManagement* users = nullptr;
    UserDialogValues* values = nullptr;
    UserDialogResults* results = nullptr;
    std::function<void(const KeyboardCommandRequest&)> openKeyboard = &OpenKeyboardCommand::Post;
    std::function<void(SelectionListRequest)> openList;
    std::function<TopDialog()> topDialog;
    // The project's list sort order: 0 descending, other ascending.
    std::uint8_t sortOrder = 1;

    void OpenList(SelectionListRequest request) const;
    // The pop-up `dialog` for the owner and the value: the keyboard table's entry with `table`.
    void OpenPopup(CGUIObject* owner, DisplayableValue* value, std::uint16_t dialog, bool table) const;
    TopDialog Top() const { return topDialog ? topDialog() : TopDialog{}; }
};

} // namespace Users
