#include "project/ProjectRootProject.h"

#include "project/ProjectRoot.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"

ProjectRootProject::ProjectRootProject(ProjectRoot& root, const ProjectSectionHeader& header)
    : m_root(root), m_header(header)
{
}

void ProjectRootProject::RegisterSystemValue(std::uint8_t id, TagValue* value)
{
    m_root.RegisterSystemValue(id, value);
}

const std::vector<TagValue*>& ProjectRootProject::GetSystemValueList(std::uint8_t id)
{
    return m_root.GetSystemValueList(id);
}

Tag::CS::ServiceVRN* ProjectRootProject::GetControlStatusService()
{
    return m_root.GetControlStatusService().get();
}

Tag::ConnectionStatus* ProjectRootProject::GetConnectionStatus()
{
    return m_root.GetConnectionStatus().get();
}

ConfigAbs* ProjectRootProject::GetConfiguration()
{
    return m_root.GetConfiguration().get();
}

std::uint8_t ProjectRootProject::GetCommunicationCount() const
{
    return m_header.U8(212);
}

std::string ProjectRootProject::GetTagName(std::uint32_t nameId) const
{
    return m_root.GetTagName(nameId);
}

bool ProjectRootProject::IsCommOff() const
{
    return m_root.IsCommOff();
}

bool ProjectRootProject::IsUngracefulCommShutdown() const
{
    return m_root.IsUngracefulCommShutdown();
}

std::uint8_t ProjectRootProject::GetCanCommunicationIndex() const
{
    return m_header.U8(246);
}

std::string ProjectRootProject::GetDataDirectory() const
{
    return m_root.GetDataDirectory();
}

std::string ProjectRootProject::GetProjectDirectory() const
{
    return m_root.GetProjectDirectory();
}

std::uint32_t ProjectRootProject::GetProjectVersion() const
{
    return m_header.U32(12);
}

std::uint32_t ProjectRootProject::GetHeaderValue16() const
{
    return m_header.U32(16);
}

std::uint16_t ProjectRootProject::GetHeaderWord72() const
{
    return m_header.U16(72);
}

std::uint16_t ProjectRootProject::GetHeaderWord74() const
{
    return m_header.U16(74);
}

std::uint32_t ProjectRootProject::GetHeaderByte69Times100() const
{
    return m_header.U8(69) * 100u;
}

std::uint32_t ProjectRootProject::GetHeaderByte71Times100() const
{
    return m_header.U8(71) * 100u;
}

std::uint8_t ProjectRootProject::GetPlatformType() const
{
    return m_header.U8(36);
}

std::string ProjectRootProject::GetProjectFileBaseName() const
{
    return m_root.GetProjectNameWithoutExtension();
}

std::string ProjectRootProject::GetProjectName() const
{
    return m_root.GetProjectName();
}

std::uint64_t ProjectStreamSource::GetSize() const
{
    return m_stream.Size();
}

bool ProjectStreamSource::ReadAt(std::uint64_t position, void* destination, std::size_t count)
{
    return count <= 0xFFFFFFFFu && m_stream.ReadAt(destination, static_cast<std::uint32_t>(count), position);
}
