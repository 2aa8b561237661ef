/*
 * Puts the communications into their start state and then launches the start-up read. The modifier
 * switches each communication on or off, mirrors the state in internal tags and adds the node and
 * PDO switches for the CAN communication. The starter then has the start-up reads selected and,
 * unless communications are off for the whole project, hands them to a background thread whose
 * stop is queued as a deferred call. A separate initializer passes the communications and three
 * lists of system values to the control-status service.
 */
#include "communication/CommunicationsStarter.h"

#include "communication/Commands.h"
#include "communication/CommunicationDirectory.h"
#include "communication/CommunicationErrors.h"
#include "communication/CommunicationIdentifiers.h"
#include "communication/CommunicationTable.h"
#include "communication/ConnectionStatus.h"
#include "communication/ControlStatusService.h"
#include "communication/GatewayRelationTable.h"
#include "communication/ProjectAbs.h"
#include "communication/RuntimeTagContainers.h"
#include "utility/GuiCallQueue.h"
#include "platform/lq/Manager.h"
#include "utility/DeferredCallList.h"
#include "utility/SystemMessagePosters.h"
#include "shell/ConfigAbs.h"
#include "tags/TagRegistry.h"
#include "utility/TimerRegistry.h"

#include <unordered_map>

namespace KTN::DeSer::Tag {

namespace {

// These are base ids to which the communication index or node is added. Communications have the 18
// ids up to 0x1000011, and the last node, 126, gets 0x1000090, directly below PdoTag.
constexpr std::uint32_t CommunicationOnTag = 0x1000000;
constexpr std::uint32_t SdoNodeTag = 0x1000012;
constexpr std::uint32_t PdoTag = 0x1000091;

void SetInternal(std::uint32_t id, bool value)
{
    // An id that is not registered is skipped, so the commands still go out when a project lacks
    // the state tag.
    if (TagValue* tag = TagRegistry::Instance().Find(id)) {
        tag->SetFromBool(value);
    }
}

// Installed with the turn-off rule: switches a communication off while its connection cannot
// be established, and on again once it can.
class OnConnectionEstablishCallback {
public:
    OnConnectionEstablishCallback(lq::CommunicationProxyWeak communication, std::string message, TagValue* onState)
        : m_communication(std::move(communication)), m_message(std::move(message)), m_onState(onState)
    {
    }

    // The communication is held weakly and locked for the length of one call, so it may disappear
    // while the callback still exists. The on-state tag is set on success even then; after a
    // failure nothing is left to switch off.
    void operator()(bool established) const
    {
        lq::CommunicationProxy handle = m_communication.Lock();
        if (established) {
            if (m_onState) {
                m_onState->SetFromBool(true);
            }
            if (!handle.IsEmpty()) {
                CommunicationOnCommand on(0);
                handle.Execute(on);
            }
            return;
        }
        if (handle.IsEmpty()) {
            return;
        }
        // The communication itself decides whether this failure counts. Without a positive answer
        // the tag, the communication and the operator's display stay as they are.
        ConnectionFailureQueryCommand query;
        handle.Execute(query);
        if (!query.answer) {
            return;
        }
        if (m_onState) {
            m_onState->SetFromBool(false);
        }
        CommunicationOffCommand off(0);
        handle.Execute(off);
        // The text is copied into the queued call, which therefore does not depend on this
        // callback object still existing when the GUI queue runs it.
        GuiCallQueue::Instance().Post([message = m_message] { SystemMessage::PostInfo(message); });
    }

private:
    lq::CommunicationProxyWeak m_communication;
    std::string m_message;
    TagValue* m_onState;
};

} // namespace

void CommunicationsModifier::ModifyAll()
{
    // The table is built with an 8-bit count, so the index fits the narrower type.
    for (std::size_t i = 0; i < m_table.GetHandleCount(); ++i) {
        ModifyCommunication(static_cast<std::uint8_t>(i));
    }
}

void CommunicationsModifier::ModifyCommunication(std::uint8_t index)
{
    ProjectAbs& project = m_table.GetProject();
    ConfigAbs* config = project.GetConfiguration();
    // Installed before the communication is switched on below, so that the rule is already in
    // place for the first attempt to connect.
    if (config && config->GetTurnCommOffOnConnectFail()) {
        TurnOffCommunicationWhenEstablishingOfConnectionFails(index);
    }
    const std::uint32_t offMask = config ? static_cast<std::uint32_t>(config->GetCommunicationOff()) : 0u;
    // The mask has one bit per communication: 0x5 switches off 0 and 2. Indexes from 32 up have no
    // bit, and shifting a 32-bit value that far would be undefined, so they can be switched off
    // here only by the project-wide setting.
    const bool on = !(index < 32 && ((offMask >> index) & 1u)) && !project.IsCommOff();
    SetInternal(CommunicationOnTag + index, on);
    if (on) {
        TurnOn(index);
    } else {
        TurnOff(index);
    }
    if (index == project.GetCanCommunicationIndex()) {
        lq::CommunicationProxy& handle = m_table.GetHandle(index);
        constexpr std::uint16_t nodes = 127;
        // The configuration lists what is off, while tags and commands state what is on, hence the
        // negations below. Without a configuration all 127 entries are false and each node is
        // switched on. A configured list must have at least 127 entries, because it is indexed
        // unchecked.
        const std::vector<bool> nodesOff = config ? config->GetSdoNodesOff(nodes) : std::vector<bool>(nodes);
        for (std::uint16_t node = 0; node < nodes; ++node) {
            const bool off = nodesOff[node];
            SetInternal(SdoNodeTag + node, !off);
            CommandHolder command(MakeCanSdoNodeCommand(node, !off));
            handle.Execute(command);
        }
        const bool off = config && config->GetPdoOff();
        SetInternal(PdoTag, !off);
        CommandHolder command(MakeCanPdoCommand(!off));
        handle.Execute(command);
    }
}

std::uint32_t CommunicationsModifier::GetStartupErrorDisableTime(std::uint8_t index)
{
    const std::string text = m_table.GetWrapper().GetParameters(index).Get("StartupErrorDisableTime");
    // An empty setting means no hold-back and is not reported, unlike a text that cannot be
    // parsed.
    if (text.empty()) {
        return 0;
    }
    try {
        return ParseSecondsSetting(text);
    } catch (const TBX::Exception& error) {
        ReportCommunicationError(index, "StartupErrorDisableTime is invalid", std::string(error.what()));
        return 0;
    }
}

void CommunicationsModifier::DisableErrorReportingFor(std::uint8_t index, std::uint32_t seconds)
{
    if (seconds == 0) {
        return;
    }
    lq::CommunicationProxy handle = m_table.GetHandle(index);
    DisableErrorReportingCommand disable;
    handle.Execute(disable);
    // The timer call owns a copy of the handle and does not use this modifier, which Start creates
    // as a temporary and which is gone long before the timer fires. A setting of 5 re-enables
    // reporting after 5000 ms.
    KTN::Utility::TimerRegistry::Instance().Start(seconds * 1000, [handle]() mutable {
        lq::Core::Command::EnableErrorReporting enable;
        handle.Execute(enable);
    });
}

void CommunicationsModifier::TurnOn(std::uint8_t index)
{
    // Reports are held back before the on command, so errors raised while connecting already fall
    // into the quiet time.
    DisableErrorReportingFor(index, GetStartupErrorDisableTime(index));
    CommunicationOnCommand on(0);
    m_table.GetHandle(index).Execute(on);
}

void CommunicationsModifier::TurnOff(std::uint8_t index)
{
    DisableErrorReportingFor(index, GetStartupErrorDisableTime(index));
    CommunicationOffCommand off(0);
    m_table.GetHandle(index).Execute(off);
    // GetEntry throws for an index without an entry, so the status must already have an entry for
    // this communication.
    if (::Tag::ConnectionStatus* status = m_table.GetProject().GetConnectionStatus()) {
        status->GetEntry(index).SetFromBool(true); // switched off never counts as failed
    }
}

void CommunicationsModifier::TurnOffCommunicationWhenEstablishingOfConnectionFails(std::uint8_t index)
{
    lq::CommunicationProxy& handle = m_table.GetHandle(index);
    GetCommunicationNameCommand name;
    handle.Execute(name);
    // The name and the tag are looked up once, at installation. The tag must therefore be
    // registered by now and outlive the callback, which keeps a plain pointer to it; a tag not
    // found is null and is skipped.
    OnConnectionEstablishCallback callback(
        lq::CommunicationProxyWeak(handle),
        "Communication '" + name.name +
            "' will be turned off because the connection could not be established. No errors will be reported "
            "until a connection could be established",
        TagRegistry::Instance().Find(CommunicationOnTag + index));
    SetConnectionCallbackCommand install(callback);
    handle.Execute(install);
}

CommunicationsStarter::CommunicationsStarter(CommunicationTable& table, RuntimeTagContainers& containers,
                                             const GatewayRelationTable* gateways)
    : m_table(table), m_containers(containers), m_gateways(gateways)
{
}

void CommunicationsStarter::Start()
{
    // The start states come first, so communications are already on or off before any start-up
    // read is selected or run.
    CommunicationsModifier(m_table).ModifyAll();
    const std::size_t count = m_table.GetHandleCount();
    detail::ReadOnceContainer reads(count);
    for (std::size_t i = 0; i < count; ++i) {
        reads[i].handle = lq::CommunicationProxyWeak(m_table.GetHandle(static_cast<std::uint8_t>(i)));
    }
    StartupReadSlots& slots = CommunicationDirectory::Instance().GetStartupReadSlots();
    // Gateway slaves take their values from their masters' tags.
    std::unordered_map<const TagValue*, TagValue*> masters;
    if (m_gateways) {
        for (const auto& [master, slave] : m_gateways->ByMaster()) {
            // A relation whose slave is not registered is dropped. One whose master is not
            // registered stays in the map with a null master.
            if (const TagValue* slaveValue = TagRegistry::Instance().Find(slave)) {
                masters[slaveValue] = TagRegistry::Instance().Find(master);
            }
        }
    }
    detail::StartupSelection(reads, slots, count, m_containers, [&masters](const TagValue& slave) -> TagValue* {
        const auto it = masters.find(&slave);
        // Null means either that the tag is no gateway slave or that its master is not registered.
        return it == masters.end() ? nullptr : it->second;
    });
    // The selection has already been made at this point; only the thread is left out, so
    // GetStartupSync keeps answering null.
    if (m_table.GetProject().IsCommOff()) {
        return;
    }
    detail::SlaveSyncerOnceContainer slaves(count);
    for (std::size_t i = 0; i < count; ++i) {
        slaves[i].index = static_cast<std::uint8_t>(i);
        // The syncers point into the slots of the process-wide directory and not into this object,
        // so they do not depend on the starter's lifetime.
        slaves[i].slots = &slots;
    }
    m_sync = detail::StartSyncAtStartupThread(std::move(reads), std::move(slaves), m_table.GetProject(), m_options);
    // The deferred call shares ownership of the sync object, so it can still be stopped after the
    // starter is gone.
    DeferredCallList::Instance().Add([sync = m_sync] { sync->Stop(); });
}

void ControlStatusServiceInitializer::Run()
{
    auto& manager = lq::Manager::Instance();
    std::vector<lq::CommunicationProxy> handles;
    // Handles are collected in index order, so a handle's position in the list is its
    // communication index.
    for (std::uint32_t i = 0; i < manager.GetNumCommunications(); ++i) {
        handles.push_back(manager.GetCommunication(i));
    }
    const std::vector<TagValue*> dateTime = m_project.GetSystemValueList(242);
    const std::vector<TagValue*> status = m_project.GetSystemValueList(241);
    const std::vector<TagValue*> control = m_project.GetSystemValueList(240);
    if (::Tag::CS::ServiceVRN* service = m_project.GetControlStatusService()) {
        service->BuildSlots(control, status, dateTime, handles, m_project.GetPanelActions());
    }
}

} // namespace KTN::DeSer::Tag
