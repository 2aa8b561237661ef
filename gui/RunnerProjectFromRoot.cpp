#include "gui/RunnerProjectAbs.h"

#include "project/ProjectRoot.h"

uint8_t RunnerProjectFromRoot::GetStartLanguage() const
{
    const auto configuration = m_root.GetConfiguration();
    return configuration ? static_cast<uint8_t>(configuration->GetLanguage()) : 0;
}

void RunnerProjectFromRoot::SaveAppStateIfChanged()
{
    if (const auto configuration = m_root.GetConfiguration()) {
        configuration->SaveAppStateIfChanged();
    }
}

bool RunnerProjectFromRoot::SwitchLanguage(uint8_t language, bool)
{
    if (!m_root.LoadLanguageTexts(language, false).empty()) {
        m_startLanguageLoaded = true;
        return true;
    }
    // Without the texts of its start language a project cannot show a screen: the second report
    // of the missing file stops the runtime. A later switch to a missing language only reports.
    if (!m_startLanguageLoaded) {
        m_root.LoadLanguageTexts(language, true);
    }
    return false;
}
