/*
 * Builds and takes down the tag side of the runtime and fills the registry with the internal tags.
 * The factory makes the module with a fresh control-status service; the module's constructor
 * registers the internal tags and then installs the shared helpers. Teardown works through the
 * same singletons and lets the tag registry go after the communications. Gateway links run beside
 * this, as observers on the master's data. The collect functions read the registry by id.
 */
#include "communication/TagServices.h"

#include "communication/CommunicationDirectory.h"
#include "communication/ConnectionStatus.h"
#include "communication/ControlStatusService.h"
#include "communication/TagSubscriber.h"
#include "platform/lq/Manager.h"
#include "utility/DeferredCallList.h"
#include "tags/StandAloneValues.h"
#include "communication/SystemValueFactory.h"
#include "tags/TagRegistry.h"

namespace Tag {

namespace {

constexpr std::uint32_t InternalFirst = 0x1000000;
// 0xDB is 219 ids, so the last one is 0x1000000 + 218 = 0x10000DA.
constexpr std::uint32_t InternalCount = 0xDB;

// Writes the master's value into its slave on the thread that changed the master.
class GatewayLinkObserver final : public DataModel::ObserverAbs {
public:
    // Keeps references to both tags, so both must outlive the observer.
    GatewayLinkObserver(TagValue& master, TagValue& slave) : m_master(master), m_slave(slave) {}
    void PostUpdate(DataModel::DataAbs*) override { m_master.AssignTo(m_slave); }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

private:
    TagValue& m_master;
    TagValue& m_slave;
};

void SetBool(TagRegistry& registry, std::uint32_t id)
{
    registry.SetValue(id, TagRegistry::ValueWord::Owned(MakeNumericValueBool(false)));
}

} // namespace

ModuleVRN::ModuleVRN(std::shared_ptr<CS::ServiceVRN> controlStatusService)
    : m_controlStatusService(std::move(controlStatusService))
{
    m_connectionStatus = std::make_shared<ConnectionStatus>(m_controlStatusService.get());
    RegisterInternalTags();
    try {
        TagSubscriptionManager::Instance().InstallTagSubscriber();
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<AssignAndSyncWriteVRN>());
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the teardown is called by
        // hand.
        Teardown();
        throw;
    }
}

ModuleVRN::~ModuleVRN()
{
    Teardown();
}

void ModuleVRN::Teardown()
{
    // Deferred calls run first, while the service, the manager and the registry they may reach
    // still exist.
    DeferredCallList::Instance().RunAll();
    StartupReadSlots& slots = CommunicationDirectory::Instance().GetStartupReadSlots();
    slots.ClearAll();
    if (m_controlStatusService) {
        m_controlStatusService->DetachCommunicationsAll();
    }
    // A setting of the instance that the next line destroys, so the two cannot be swapped.
    lq::Manager::Instance().FreeLibrariesOnDestruction(false);
    lq::Manager::Destroy();
    // The communications are gone, so every synchronisation still running has its answer.
    slots.JoinAll();
    // Drops this module's share; a caller that kept the pointer from GetControlStatusService keeps
    // the service alive.
    m_controlStatusService.reset();
    // The registry goes after the manager, because the subscriber hands the tags' data objects to
    // the communications.
    TagRegistry::DestroyInstance();
    m_connectionStatus.reset();
    m_tagNameTable.reset();
    m_project.reset();
}

std::shared_ptr<ModuleAbs> FactoryVRN::CreateModule()
{
    return std::make_shared<ModuleVRN>(CreateControlStatusService());
}

void FactoryVRN::CreateBacklightLevelValue(ProjectRoot&)
{
    // The root is reached through the view its tags were set up with: the system values hold
    // that view, and so does the relay of value 25.
    if (const std::shared_ptr<ProjectAbs> project = m_projectView.lock()) {
        CreateSystemValueFactory(*project)->AttachBacklightLevel();
    }
}

std::shared_ptr<CS::ServiceVRN> FactoryVRN::CreateControlStatusService()
{
    return std::make_shared<CS::ServiceVRN>();
}

std::shared_ptr<SystemValue::FactoryVRN> FactoryVRN::CreateSystemValueFactory(ProjectAbs& project)
{
    return std::make_shared<SystemValue::FactoryVRN>(project, CreateSystemValueObserverFactory(project));
}

std::shared_ptr<SystemValue::Observer::Factory> FactoryVRN::CreateSystemValueObserverFactory(ProjectAbs& project)
{
    return std::make_shared<SystemValue::Observer::Factory>(project);
}

bool Gateway::Service::LinkMasterToSlave(TagValue& master, TagValue& slave)
{
    master.GetData()->AddObserver(DataModel::ObserverWord::Owned(std::make_unique<GatewayLinkObserver>(master, slave)));
    return true;
}

void RegisterInternalTags()
{
    TagRegistry& registry = TagRegistry::Instance();
    registry.AppendBucket(InternalFirst, InternalCount);
    // The loops leave out 0x1000010, 0x1000011 and 0x1000091, which are set one by one below;
    // together they leave no id of the bucket without a value.
    for (std::uint32_t id = 0x1000000; id <= 0x100000F; ++id) {
        SetBool(registry, id);
    }
    for (std::uint32_t id = 0x1000012; id <= 0x1000090; ++id) {
        SetBool(registry, id);
    }
    for (std::uint32_t id = 0x1000092; id <= 0x10000D1; ++id) {
        registry.SetValue(id, TagRegistry::ValueWord::Owned(MakeNumericValueU32(0)));
    }
    SetBool(registry, 0x1000091);
    SetBool(registry, 0x1000010);
    SetBool(registry, 0x1000011);
    for (std::uint32_t id = 0x10000D2; id <= 0x10000DA; ++id) {
        SetBool(registry, id);
    }
}

// The range is half open, and end must not lie below first, because the difference is unsigned.
lq::Core::DataList CollectTagData(std::uint32_t first, std::uint32_t end)
{
    lq::Core::DataList list;
    list.reserve(end - first);
    for (std::uint32_t id = first; id < end; ++id) {
        TagValue* value = TagRegistry::Instance().Find(id);
        // An id without a value still takes a place, so entry i belongs to id first + i.
        list.push_back(value ? value->GetData() : nullptr);
    }
    return list;
}

lq::Core::DataList CollectInternalTagDataMain()
{
    // 210 is 0xD2, so the list ends with 0x10000D1, right before the panel state ids.
    return CollectTagData(0x1000000, 0x1000000 + 210);
}

lq::Core::DataList CollectPanelStateTagData()
{
    return CollectTagData(0x10000D2, 0x10000D2 + 9);
}

} // namespace Tag
