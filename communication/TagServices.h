#pragma once
// The tag module: made once by the module factory before the project is read, it creates the
// control-status service and the connection status, registers the internal tags
// 0x1000000-0x10000DA, installs the tag subscriber and the assign-and-write service. Its
// destruction tears the communications down in a fixed order: the deferred calls (timers, the
// start-up thread), the gateway slave syncers, the control-status slots, the communication
// manager, and only then the tag registry with every tag value.

#include "communication/TagModuleAbs.h"
#include "platform/lq/DataList.h"

#include <cstdint>
#include <memory>

class ProjectAbs;

namespace Tag {

namespace SystemValue {
class FactoryVRN;
namespace Observer {
class Factory;
}
} // namespace SystemValue

class ModuleVRN final : public ModuleAbs {
public:
    explicit ModuleVRN(std::shared_ptr<CS::ServiceVRN> controlStatusService);
    ~ModuleVRN() override;
    ModuleVRN(const ModuleVRN&) = delete;
    ModuleVRN& operator=(const ModuleVRN&) = delete;

    void SetTagNameTable(std::shared_ptr<const void> tagNames) override { m_tagNameTable = std::move(tagNames); }
    std::shared_ptr<CS::ServiceVRN> GetControlStatusService() override { return m_controlStatusService; }
    std::shared_ptr<ConnectionStatus> GetConnectionStatus() override { return m_connectionStatus; }
    // Keeps the project's view for the threads and values that use it after the project read.
    void AdoptProject(std::shared_ptr<ProjectAbs> project) { m_project = std::move(project); }

private:
    void Teardown();

    std::shared_ptr<const void> m_tagNameTable;
    std::shared_ptr<CS::ServiceVRN> m_controlStatusService;
    std::shared_ptr<ConnectionStatus> m_connectionStatus;
    std::shared_ptr<ProjectAbs> m_project;
};

class FactoryVRN final : public FactoryAbs {
public:
    std::shared_ptr<ModuleAbs> CreateModule() override;
    // Binds system value 25 of the project read with this factory (UseProjectView) to the
    // backlight; nothing when no project was read with it or the project has no value 25.
    void CreateBacklightLevelValue(ProjectRoot& root) override;
    // The view of the project whose tags this factory sets up; kept weakly, as the tag module
    // owns it.
    void UseProjectView(const std::shared_ptr<ProjectAbs>& project) { m_projectView = project; }

    std::shared_ptr<CS::ServiceVRN> CreateControlStatusService();
    std::shared_ptr<SystemValue::FactoryVRN> CreateSystemValueFactory(ProjectAbs& project);
    std::shared_ptr<SystemValue::Observer::Factory> CreateSystemValueObserverFactory(ProjectAbs& project);

private:
    std::weak_ptr<ProjectAbs> m_projectView;
};

namespace Gateway {
class Service final : public ServiceAbs {
public:
    bool LinkMasterToSlave(TagValue& master, TagValue& slave) override;
};
} // namespace Gateway

// Every id 0x1000000-0x10000DA gets a stand-alone value (uint32 for 0x1000092-0x10000D1,
// bool for the others) in one registry bucket.
void RegisterInternalTags();
lq::Core::DataList CollectTagData(std::uint32_t first, std::uint32_t end);
lq::Core::DataList CollectInternalTagDataMain();
lq::Core::DataList CollectPanelStateTagData();

} // namespace Tag
