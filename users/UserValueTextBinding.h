#pragma once
// Shows a user-management value as the text of a button inside a user-management pop-up: the
// entered name, the marked group, or a password as its mask (never its text). With an empty
// value the button shows its key text. It follows the value's changes on the GUI thread and is
// kept by the button as its helper, so it goes with the button.

#include "objects/core/ObjectAction.h"
#include "utility/UpdateObserver.h"

#include <cstdint>
#include <functional>
#include <string>

class DisplayableValue;
class PageTextTarget;
class ScreenObjectCommon;

namespace Users {

class UserValueTextBinding final : public ObjectAction, public UpdateObserver {
public:
    // `keyText` is the button's key text for an empty value.
    UserValueTextBinding(ScreenObjectCommon& button, DisplayableValue& value, std::string keyText);
    ~UserValueTextBinding() override;

    void Refresh();
    bool Execute(intptr_t, intptr_t) override
    {
        Refresh();
        return true;
    }

private:
    void OnUpdate(DataModel::DataAbs*) override { Refresh(); }

    ScreenObjectCommon& m_button;
    DisplayableValue& m_value;
    PageTextTarget* m_text = nullptr;
    std::string m_keyText;
};

} // namespace Users
