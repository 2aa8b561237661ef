/*
 * Carries out sub-screen paging, picture loading, the language switch and the window frame by
 * handing the work to the screens, the request queue or the configuration, whose pointers are
 * checked for null first.
 */
#include "specialfunctions/ScreenFunctions.h"

#include "gui/GuiRequestHandlers.h"
#include "gui/GuiRequestQueue.h"
#include "shell/ConfigAbs.h"
#include "specialfunctions/ClockFunctions.h"
#include "specialfunctions/MediaFunctions.h"
#include "tags/TagValue.h"
#include "utility/SystemMessagePosters.h"

#include <string>

namespace SF {

std::int32_t SubScreenPage::operator()(const Call& call) const
{
    return m_screens != nullptr && m_screens->PageSubScreen(call.first.Value(), call.id, call.second.Word()) ? 1 : 0;
}

std::int32_t LoadImage::operator()(const Call& call) const
{
    const std::string name = TextOrReadTagText(call, 0x1501);
    // Null screens take the same path as a missing control: the message carries the object id, and
    // the answer stays 1.
    if (m_screens == nullptr || !m_screens->LoadImageFile(call.first.Value(), name)) {
        SystemMessage::PostErrorWithCode("Image Control not found!", call.first.Value(), SystemMessage::Action::None);
    }
    return 1;
}

std::int32_t ChangeLanguage::operator()(const Call& call) const
{
    if (m_requests == nullptr) {
        return 0;
    }
    m_requests->Post(GuiRequest::ChangeLanguage, 0, GuiRequest::LanguageObject(call.first.LowByte()), 0);
    return 1;
}

std::int32_t WindowFrame::operator()(const Call& call) const
{
    if (m_state == nullptr || m_configuration == nullptr) {
        return 0;
    }
    const bool current = m_state->AsBool();
    const bool wanted = SwitchedState(call.parameter, current);
    // State and configuration are written together and only on a change; asking for the present
    // state writes nothing and still answers 1.
    if (wanted != current) {
        m_state->SetFromBool(wanted);
        m_configuration->SetWindowFrameVisible(wanted ? 1 : 0);
    }
    return 1;
}

} // namespace SF
