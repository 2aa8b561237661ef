/*
 * Turns each update of the value's tag, and each Execute call, into a Refresh that rewrites the
 * button's text item and invalidates the owner.
 */
#include "users/UserValueTextBinding.h"

#include "objects/text/PageTextTarget.h"
#include "platform/kit/CGUIObject.h"
#include "objects/core/ScreenObjectCommon.h"
#include "tags/DisplayableValue.h"

namespace Users {

UserValueTextBinding::UserValueTextBinding(ScreenObjectCommon& button, DisplayableValue& value, std::string keyText)
    : m_button(button), m_value(value), m_keyText(std::move(keyText))
{
    // Without a text item here m_text stays null, and every Refresh returns early.
    BoundItem* item = m_button.LastItemOfPage(0);
    if (item != nullptr && item->IsText()) {
        m_text = dynamic_cast<PageTextTarget*>(item);
    }
    if (TagValue* tag = m_value.GetValue()) {
        tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(this));
    }
    Refresh();
}

UserValueTextBinding::~UserValueTextBinding()
{
    // The tag was handed this object's address, so m_value must outlive the binding.
    if (TagValue* tag = m_value.GetValue()) {
        tag->GetData()->RemoveObserver(this);
    }
}

void UserValueTextBinding::Refresh()
{
    if (m_text == nullptr) {
        return;
    }
    TagValue* tag = m_value.GetValue();
    // A missing tag counts as empty, so the key text appears.
    const bool empty = tag == nullptr || tag->ToString().empty();
    // A password value answers its fixed mask here, never its text.
    m_text->SetText(empty ? m_keyText : m_value.GetText(false));
    if (CGUIObject* owner = m_button.GetOwner()) {
        owner->Invalidate();
    }
}

} // namespace Users
