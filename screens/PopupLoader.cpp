#include "screens/PopupLoader.h"

#include "objects/SubscribedControl.h"
#include "screens/ScreenProjectAbs.h"
#include "tags/DisplayableValue.h"

#include <map>

PopupLoader::PopupLoader(ScreenProjectAbs& project, CGUICompositeObject& screens,
                         std::function<bool(const SubscribedControl*)> isOpen)
    : m_project(project), m_screens(screens), m_isOpen(std::move(isOpen))
{
}

SubscribedControl* PopupLoader::GetPopup(const KeyboardOpening& opening)
{
    const std::uint16_t id = opening.screenWord;
    if (m_reader == nullptr || id == kNeverPopup || id == 0xFFFF) {
        return nullptr;
    }
    std::unique_ptr<SubscribedControl> read =
        m_reader->ReadKeyboard(&m_screens, m_project.GetProjectRoot(), m_project.GetSystemScreenFilePath(id), opening);
    if (!read) {
        return nullptr;
    }
    SubscribedControl* keyboard = read.release();
    keyboard->SetInvisible(true);
    m_screens.AddObject(keyboard);
    if (keyboard->IsPersistent()) {
        const int kind = opening.value != nullptr ? TagValue::GetValueTypeOrDefault(opening.value->GetValue())
                                                  : opening.valueTypeCode;
        SubscribedControl*& kept = m_kept[{id, kind}];
        if (kept != nullptr && kept != keyboard && !m_isOpen(kept)) {
            delete kept;
        }
        kept = keyboard;
    }
    return keyboard;
}

bool PopupLoader::LoadIntoPopup(std::uint16_t screenId, SubscribedControl& keyboard)
{
    if (m_reader == nullptr) {
        return false;
    }
    return m_reader->ReadLayoutInto(keyboard, m_project.GetProjectRoot(), m_project.GetSystemScreenFilePath(screenId),
                                    screenId);
}

void PopupLoader::Release(SubscribedControl& popup)
{
    if (m_isOpen(&popup)) {
        return;
    }
    std::erase_if(m_kept, [&popup](const auto& entry) { return entry.second == &popup; });
    m_screens.RemoveObject(&popup);
    delete &popup;
}
