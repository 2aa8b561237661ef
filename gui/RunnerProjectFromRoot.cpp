#include "gui/RunnerProjectAbs.h"

#include "project/ProjectRoot.h"
#include "rendering/LanguageSwitch.h"

uint8_t RunnerProjectFromRoot::GetStartLanguage() const
{
    // The project read put the stored language (or the project's, after a state reset) there.
    return m_root.GetLanguageState()->AsUInt8();
}

uint32_t RunnerProjectFromRoot::GetTouchTimeAMs() const
{
    return m_root.GetTouchTimeAMs();
}

uint32_t RunnerProjectFromRoot::GetTouchTimeBMs() const
{
    return m_root.GetTouchTimeBMs();
}

bool RunnerProjectFromRoot::GetAlarmRefresh() const
{
    return m_root.GetProjectByteL() != 0;
}

bool RunnerProjectFromRoot::GetScreenSaverDims() const
{
    return m_root.GetScreenSaverDims() != 0;
}

bool RunnerProjectFromRoot::GetPrefetchAfterSync() const
{
    const ConfigAbs* configuration = m_root.GetConfiguration();
    return configuration && configuration->GetPrefetchingAfterDataSync() != 0;
}

void RunnerProjectFromRoot::SetTouchPosition(int32_t x, int32_t y)
{
    // A release is (-1, -1): the values show it as their largest number.
    m_root.SetTouchPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

void RunnerProjectFromRoot::RefreshUptimeValue()
{
    m_root.RefreshUptimeValue();
}

void RunnerProjectFromRoot::RefreshResourceValues()
{
    m_root.RefreshResourceValues();
}

uint32_t RunnerProjectFromRoot::GetSyncState() const
{
    // Every project read makes system value 112; without it nothing waits for a synchronisation.
    return m_root.HasSystemValue(112) ? m_root.GetSystemValue112()->AsUInt32() : 1;
}

void RunnerProjectFromRoot::SaveAppStateIfChanged()
{
    if (const auto configuration = m_root.GetConfiguration()) {
        configuration->SaveAppStateIfChanged();
    }
}

bool RunnerProjectFromRoot::SwitchLanguage(uint8_t language, bool userLanguage)
{
    if (m_texts != nullptr) {
        return m_texts->Switch(language, userLanguage);
    }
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
