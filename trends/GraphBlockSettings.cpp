#include "trends/GraphBlockSettings.h"

#include "project/ProjectRoot.h"
#include "shell/ConfigAbs.h"

bool GraphBlockSettingsOfRoot::GetGraphsRunning(std::uint16_t index) const
{
    const ConfigAbs* config = m_root.GetConfiguration();
    return config != nullptr && config->GetGraphsRunning(index);
}

void GraphBlockSettingsOfRoot::SetGraphsRunning(std::uint16_t index, bool running)
{
    if (ConfigAbs* config = m_root.GetConfiguration()) {
        config->SetGraphsRunning(index, running);
    }
}

bool GraphBlockSettingsOfRoot::GetCreateGraphBufferOnDemand(std::uint16_t index) const
{
    const ConfigAbs* config = m_root.GetConfiguration();
    return config != nullptr && config->GetCreateGraphBufferOnDemand(index);
}

std::string GraphBlockSettingsOfRoot::GetTagName(std::uint32_t id) const
{
    return m_root.GetTagName(id);
}
