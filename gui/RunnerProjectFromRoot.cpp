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
