/*
 * Builds sequences of GUI work by queueing commands rather than calling them directly, and relies
 * on the handler keeping the posting order. LoadingAnimationCommand shows the animation at once
 * and queues the inner command and then the hide.
 */
#include "gui/GuiCommands.h"

#include "utility/Logging.h"

#include <utility>

void PostGuiCommand(CGUICommand* command)
{
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(command));
}

void PostWithLoadingAnimation(GuiScreenManagerAbs& screens, CGUICommand* command, uint16_t kind)
{
    PostGuiCommand(new LoadingAnimationCommand(screens, kind, CGUICommandPtr(command)));
}

LoadingAnimationCommand::LoadingAnimationCommand(GuiScreenManagerAbs& screens, uint16_t kind, CGUICommandPtr inner)
    : m_screens(screens), m_kind(kind), m_inner(std::move(inner))
{
}

void LoadingAnimationCommand::Do()
{
    m_screens.ShowLoadingAnimation(m_kind, GuiLoadingRect{}, true);
    if (m_inner) {
        // Must be queued before the follow-up, or the animation would vanish before the work
        // starts. Whatever the inner command posts itself runs after the hide.
        CGUICommandHandler::GetInstance().AddCommand(std::exchange(m_inner, {}));
    }
    PostGuiCommand(new LoadingAnimationFollowUp(m_screens, m_kind));
}

LanguageChangeCommand::LanguageChangeCommand(GuiScreenManagerAbs& screens, Switch switchLanguage, uint8_t language,
                                             bool reload, UserLanguage userLanguage)
    : m_screens(screens),
      m_switch(std::move(switchLanguage)),
      m_userLanguage(std::move(userLanguage)),
      m_language(language),
      m_reload(reload)
{
}

void LanguageChangeCommand::Do()
{
    bool switched = false;
    // Without a user-language callback the flag is false; without a switch callback nothing is
    // switched or reloaded.
    if (m_userLanguage && m_userLanguage(m_language)) {
        switched = m_switch && m_switch(m_language, true);
    } else {
        switched = m_switch && m_switch(m_language, false);
    }
    if (m_reload && switched) {
        m_screens.ReloadCurrentScreen();
    }
    // Written even when the switch failed.
    if (IsLogLineEnabled(lq::Logger::Log::Test, "Event")) {
        LogLine(lq::Logger::Log::Test, "Event") << "<LanguageChanged> " << static_cast<unsigned>(m_language) << "\n";
    }
}
