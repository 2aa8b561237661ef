/*
 * Declares two thin adapters, each wrapping a borrowed reference and offering it through an
 * interface its users already know. Calls go straight through to the wrapped object, so neither
 * class caches anything or has state of its own to keep in step. The definitions, including the
 * few that convert or filter, are in the source file.
 */
#pragma once
// The project root as the tags-and-communications subsystem sees it (ProjectAbs), and the
// project file as its section readers see it (SectionSource).

#include "communication/ProjectAbs.h"
#include "shell/ProjectSectionHeader.h"
#include "tags/SectionSource.h"

class ProjectRoot;
class ProjectStream;

class ProjectRootProject final : public ProjectAbs {
public:
    explicit ProjectRootProject(ProjectRoot& root);

    void RegisterSystemValue(std::uint8_t id, TagValue* value) override;
    // Returns a reference, which is empty for an id without values, so callers need no separate
    // test.
    const std::vector<TagValue*>& GetSystemValueList(std::uint8_t id) override;
    Tag::CS::ServiceVRN* GetControlStatusService() override;
    Tag::ConnectionStatus* GetConnectionStatus() override;
    ConfigAbs* GetConfiguration() override;
    std::uint8_t GetCommunicationCount() const override;
    std::string GetTagName(std::uint32_t nameId) const override;
    bool IsCommOff() const override;
    bool IsUngracefulCommShutdown() const override;
    std::uint8_t GetCanCommunicationIndex() const override;
    std::string GetDataDirectory() const override;
    std::string GetProjectDirectory() const override;
    std::uint32_t GetProjectVersion() const override;
    std::uint32_t GetHeaderValue16() const override;
    std::uint16_t GetHeaderWord72() const override;
    std::uint16_t GetHeaderWord74() const override;
    std::uint32_t GetHeaderByte69Times100() const override;
    std::uint32_t GetHeaderByte71Times100() const override;
    std::uint8_t GetPlatformType() const override;
    std::string GetProjectFileBaseName() const override;
    std::string GetProjectName() const override;
    std::uint64_t GetApplicationFilesSize() const override;
    Tag::CS::PanelActionsAbs& GetPanelActions() override;
    Tag::SystemValue::SourcesAbs& GetSystemValueSources() override;
    // A communication that asks for it makes the GUI runner publish the alarms every second.
    void SetPeriodicAlarmPublish(std::uint8_t flag) override;

    ProjectRoot& Root() { return m_root; }

private:
    // Not owned: the root must outlive this adapter, and the reference cannot be pointed at
    // another root later.
    ProjectRoot& m_root;
};

class ProjectStreamSource final : public SectionSource {
public:
    explicit ProjectStreamSource(ProjectStream& stream) : m_stream(stream) {}
    std::uint64_t GetSize() const override;
    // Returns false when the stream refuses the read or when count does not fit in 32 bits.
    bool ReadAt(std::uint64_t position, void* destination, std::size_t count) override;

private:
    // Borrowed as well; the stream has to stay alive for as long as a reader uses this source.
    ProjectStream& m_stream;
};
