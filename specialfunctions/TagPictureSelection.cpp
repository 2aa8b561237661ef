/*
 * Finds the picture of the requested kind for the tag in argument 1, then either opens its entry
 * or cancels the keyboard already editing it.
 */
#include "specialfunctions/TagPictureSelection.h"

#include "utility/SystemMessagePosters.h"

namespace SF {

std::int32_t SelectTagPicture::operator()(const Call& call) const
{
    ScreenObject* picture = m_screens->FindTagPicture(m_kind, call.first.Value());
    if (picture == nullptr) {
        SystemMessage::PostError("The selected tag is not available on the current screen", SystemMessage::Action::None);
        return 0;
    }
    KeyboardTarget* keyboard = m_screens->GetKeyboardTarget();
    // Compared by object, so a keyboard editing another picture does not count.
    if (keyboard != nullptr && keyboard->GetEditedObject() == picture) {
        m_screens->CloseKeyboard(false, 0x0484, ScreenOperations::NoScript);
        return 1;
    }
    m_screens->EnterTagPicture(*picture);
    return 1;
}

} // namespace SF
