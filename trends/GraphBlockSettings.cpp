/*
 * Answers a graph block's questions about the project and carries its few writes back. The
 * root-backed class keeps no copy: it asks the project root, or the configuration the root hands
 * out, anew on each call. While there is no configuration, reads give false or 0 and writes are
 * dropped. The base class covers a runtime without a project, with folders below the system's
 * temporary one, and its free-space measurement serves the root-backed class too.
 */
#include "trends/GraphBlockSettings.h"

#include "platform/os/PathMapping.h"
#include "project/ProjectRoot.h"
#include "shell/ConfigAbs.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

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

std::string GraphBlockSettingsAbs::GetProjectDirectory() const
{
    std::error_code error;
    return std::filesystem::temp_directory_path(error).string() + "/";
}

// Built on the virtual GetProjectDirectory, so a class that overrides only that one gets its data
// folder below it.
std::string GraphBlockSettingsAbs::GetDataFolder() const
{
    return GetProjectDirectory() + "data/";
}

std::uint64_t GraphBlockSettingsAbs::GetFreeBytes(const std::string& folder) const
{
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    // On failure the library sets the sizes to the largest value, which would read as unlimited
    // room, so the error is turned into 0 here.
    if (error) {
        return 0;
    }
    // A volume that reports no size at all (a FAT driver in user space answers 0 blocks) has room
    // unknown, not none: the archive is written and a full medium fails the write itself.
    return space.capacity == 0 ? std::numeric_limits<std::uint64_t>::max() : space.available;
}

std::uint16_t GraphBlockSettingsOfRoot::GetGraphsArchiveNo(std::uint16_t index) const
{
    const ConfigAbs* config = m_root.GetConfiguration();
    return config != nullptr ? config->GetGraphsArchiveNo(index) : 0;
}

void GraphBlockSettingsOfRoot::SetGraphsArchiveNo(std::uint16_t index, std::uint16_t value)
{
    if (ConfigAbs* config = m_root.GetConfiguration()) {
        config->SetGraphsArchiveNo(index, value);
    }
}

bool GraphBlockSettingsOfRoot::IsSimulation() const
{
    return m_root.IsSimulation();
}

std::string GraphBlockSettingsOfRoot::GetProjectDirectory() const
{
    return m_root.GetProjectDirectory();
}

std::string GraphBlockSettingsOfRoot::GetDataFolder() const
{
    std::string folder = m_root.GetDataDirectory();
    if (folder.empty()) {
        return m_root.GetProjectDirectory() + "data/";
    }
    // A folder the project names on the device lies where the device's paths are placed here.
    const std::string& project = m_root.GetProjectDirectory();
    // A prefix test: with the project at "/a/b/", the folder "/a/b/log" is kept as it is and ends
    // up as "/a/b/log/". Other folders are mapped, and one without a mapping stays unchanged.
    if (folder.compare(0, project.size(), project) != 0) {
        if (const std::optional<std::string> mapped = Os::MapDevicePath(folder)) {
            folder = *mapped;
        }
    }
    // Callers append names directly, so a missing slash is added and a present one is not doubled.
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool GraphBlockSettingsOfRoot::IsStorageForbidden(const std::string& folder) const
{
    return m_root.IsProtectedPath(folder);
}
