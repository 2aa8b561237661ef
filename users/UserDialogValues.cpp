/*
 * Creates the text values that the user pop-ups edit and show, and reads, writes, masks and wipes
 * them. Each is a local UTF-8 string made by DialogText; the three password values start masked,
 * and ApplyKeyboardOptions later adjusts the masking to the project's keyboards.
 */
#include "users/UserDialogValues.h"

#include "project/UserManagementRecords.h"
#include "tags/StringTagValue.h"

namespace Users {

namespace {

constexpr std::uint16_t kUserTextLength = 255;

std::unique_ptr<DisplayableValue> DialogText(bool password)
{
    auto value = std::make_unique<DisplayableValue>(
        CreateLocalStringValue(kUserTextLength, DataModel::StrEncoding::Utf8), password, 0);
    // A password shows as "****" whatever its length.
    value->SetPasswordMode(password, password);
    return value;
}

} // namespace

UserDialogValues::UserDialogValues()
    : m_userName(DialogText(false)),
      m_password(DialogText(true)),
      m_passwordEntry(DialogText(true)),
      m_passwordConfirmation(DialogText(true)),
      m_markedGroup(DialogText(false)),
      m_selectedGroup(DialogText(false)),
      m_selectedUser(DialogText(false)),
      m_caption(DialogText(false))
{
}

std::string UserDialogValues::Text(DisplayableValue& value)
{
    // A value without a tag reads as empty text, and SetText leaves it unchanged.
    TagValue* tag = value.GetValue();
    return tag != nullptr ? tag->ToString() : std::string();
}

void UserDialogValues::SetText(DisplayableValue& value, const std::string& text)
{
    if (TagValue* tag = value.GetValue()) {
        tag->SetFromString(text);
    }
}

void UserDialogValues::WipePasswords()
{
    for (DisplayableValue* value : {m_password.get(), m_passwordEntry.get(), m_passwordConfirmation.get()}) {
        TagValue* tag = value->GetValue();
        if (tag == nullptr) {
            continue;
        }
        // The length is taken before the overwrite, so a four-byte password is first replaced by
        // four zero bytes and then by empty text.
        const std::size_t length = tag->ToString().size();
        tag->SetFromString(std::string(length, '\0'));
        tag->SetFromString("");
    }
}

void UserDialogValues::ApplyKeyboardOptions(const KeyboardOption& option, const UserSettingsRecord& settings)
{
    // One bit sets the mask style for all four values. The passwords get a constant true for
    // hiding, so the option affects only how their mask looks; the user name is hidden only if bit
    // 3 of its own keyboard is set.
    const bool fixedMask = option(settings.changePasswordKeyboard, 4);
    for (DisplayableValue* value : {m_password.get(), m_passwordEntry.get(), m_passwordConfirmation.get()}) {
        value->SetPasswordMode(true, fixedMask);
    }
    m_userName->SetPasswordMode(option(settings.userNameKeyboard, 3), fixedMask);
}

} // namespace Users
