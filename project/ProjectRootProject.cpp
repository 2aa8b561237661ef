/*
 * Passes requests from the tags-and-communications side on to the project root, so that side
 * depends on an interface and not on ProjectRoot itself. The adapter holds only a reference to the
 * root, so answers come from the root at the time of the call. A few methods do more than forward:
 * they narrow a number, supply an empty list or filter a request. The stream adapter does the same
 * job for section readers that want sized, positioned reads.
 */
#include "project/ProjectRootProject.h"

#include "project/ProjectRoot.h"
#include "shell/ProjectStream.h"

ProjectRootProject::ProjectRootProject(ProjectRoot& root) : m_root(root) {}

void ProjectRootProject::RegisterSystemValue(std::uint8_t id, TagValue* value)
{
    m_root.RegisterSystemValue(id, value);
}

const std::vector<TagValue*>& ProjectRootProject::GetSystemValueList(std::uint8_t id)
{
    // The tag set-up asks for ids that may have no value yet.
    static const std::vector<TagValue*> none;
    // The check comes first so that an unknown id never reaches the root's lookup. The fallback is
    // static because a reference is returned; a local list would be gone before the caller used
    // it.
    return m_root.HasSystemValue(id) ? m_root.GetSystemValueList(id) : none;
}

Tag::CS::ServiceVRN* ProjectRootProject::GetControlStatusService()
{
    return m_root.GetControlStatusService();
}

Tag::ConnectionStatus* ProjectRootProject::GetConnectionStatus()
{
    return m_root.GetConnectionStatus();
}

ConfigAbs* ProjectRootProject::GetConfiguration()
{
    return m_root.GetConfiguration();
}

std::uint8_t ProjectRootProject::GetCommunicationCount() const
{
    return m_root.GetProjectCommunicationCount();
}

std::string ProjectRootProject::GetTagName(std::uint32_t nameId) const
{
    return m_root.GetTagName(nameId);
}

bool ProjectRootProject::IsCommOff() const
{
    return m_root.IsCommunicationOff();
}

bool ProjectRootProject::IsUngracefulCommShutdown() const
{
    return m_root.IsUngracefulCommShutdown();
}

std::uint8_t ProjectRootProject::GetCanCommunicationIndex() const
{
    return m_root.GetProjectByteJ();
}

std::string ProjectRootProject::GetDataDirectory() const
{
    return m_root.GetDataDirectory();
}

std::string ProjectRootProject::GetProjectDirectory() const
{
    return m_root.GetProjectDirectory();
}

std::uint64_t ProjectRootProject::GetApplicationFilesSize() const
{
    return m_root.GetApplicationSize();
}

std::uint32_t ProjectRootProject::GetProjectVersion() const
{
    return m_root.GetProjectVersion();
}

std::uint32_t ProjectRootProject::GetHeaderValue16() const
{
    return m_root.GetBuildNumber();
}

std::uint16_t ProjectRootProject::GetHeaderWord72() const
{
    // The cast keeps the low 16 bits: 1920 passes unchanged, 65536 would come out as 0.
    return static_cast<std::uint16_t>(m_root.GetDisplayWidth());
}

std::uint16_t ProjectRootProject::GetHeaderWord74() const
{
    return static_cast<std::uint16_t>(m_root.GetDisplayHeight());
}

std::uint32_t ProjectRootProject::GetHeaderByte69Times100() const
{
    return m_root.GetTouchTimeBMs();
}

std::uint32_t ProjectRootProject::GetHeaderByte71Times100() const
{
    return m_root.GetTouchTimeAMs();
}

std::uint8_t ProjectRootProject::GetPlatformType() const
{
    return static_cast<std::uint8_t>(m_root.GetTargetPlatform());
}

std::string ProjectRootProject::GetProjectFileBaseName() const
{
    return m_root.GetProjectBaseName();
}

std::string ProjectRootProject::GetProjectName() const
{
    return m_root.GetProjectFileName();
}

std::uint64_t ProjectStreamSource::GetSize() const
{
    return m_stream.Size();
}

bool ProjectStreamSource::ReadAt(std::uint64_t position, void* destination, std::size_t count)
{
    // The length is tested before the cast; otherwise 0x100000001 would shrink to 1 and a one-byte
    // read would pass for the whole. The stream also takes its arguments in another order.
    return count <= 0xFFFFFFFFu && m_stream.ReadAt(destination, static_cast<std::uint32_t>(count), position);
}

Tag::CS::PanelActionsAbs& ProjectRootProject::GetPanelActions()
{
    return m_root.GetPanelActions();
}

Tag::SystemValue::SourcesAbs& ProjectRootProject::GetSystemValueSources()
{
    return m_root.GetSystemValueSources();
}

void ProjectRootProject::SetPeriodicAlarmPublish(std::uint8_t flag)
{
    // A zero is ignored rather than stored, so a later communication that does not ask cannot
    // cancel an earlier request through this call.
    if (flag != 0) {
        m_root.SetProjectByteL(1);
    }
}
