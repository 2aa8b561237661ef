/*
 * Turns each index of the communication table into a running communication and reports the step
 * that fails. For one index, the wrapper supplies a creator, the creator builds the properties,
 * and the manager makes the communication from them. The resulting handle goes back into the
 * table, and a connection state value is then registered with it.
 */
#include "communication/CommunicationBuilder.h"

#include "communication/CommIniSettings.h"
#include "communication/CommunicationErrors.h"
#include "communication/CommunicationTable.h"
#include "communication/ConnectionStatus.h"
#include "communication/ProjectAbs.h"
#include "platform/lq/Manager.h"
#include "platform/lq/SpecialTag.h"
#include "tags/TagValue.h"

bool CommunicationBuilder::CreateAllCommunications()
{
    bool result = true;
    for (std::size_t i = 0; i < m_table.GetHandleCount(); ++i) {
        // A failure is only remembered, so that the later indexes still get their communication.
        if (!CreateOneCommunication(static_cast<std::uint8_t>(i))) {
            result = false;
        }
    }
    return result;
}

bool CommunicationBuilder::CreateOneCommunication(std::uint8_t index)
{
    ProjectAbs& project = m_table.GetProject();
    std::shared_ptr<TBX::CreatorAbs> creator;
    try {
        creator = m_table.GetWrapper().GetCreator(index);
    } catch (const TBX::Exception& error) {
        ReportCommunicationError(index, error.what());
    }
    // Reached with null after the exception reported above, or when the wrapper itself returned no
    // creator.
    if (!creator) {
        return false;
    }
    // The table shares this creator, so the settings made below reach the stored one too.
    m_table.SetCreator(index, creator);
    if (const auto serial = m_overrides.FindSerialInterfaceOverride(index)) {
        creator->SetSerialInterfaceOverride(*serial);
    }
    // These go in before CreateProperties, so that the creator has them when it builds the
    // properties.
    creator->SetProjectWord16(project.GetHeaderValue16());
    creator->SetDataDirectory(project.GetDataDirectory());
    creator->SetProjectDirectory(project.GetProjectDirectory());
    creator->SetUngracefulShutdown(project.IsUngracefulCommShutdown());

    std::shared_ptr<lq::Utility::CommunicationProperties> properties;
    try {
        properties = creator->CreateProperties(m_table.GetWrapper().GetParameters(index));
    } catch (const TBX::Exception& error) {
        ReportCommunicationError(index, "Communication properties failed to initialize", std::string(error.what()));
        return false;
    }
    if (!properties || properties->IsEmpty()) {
        ReportCommunicationError(index, "Communication properties failed to initialize");
        return false;
    }

    auto& manager = lq::Manager::Instance();
    const std::uint32_t managerIndex = manager.CreateCommunication(*properties);
    // The manager signals failure by this reserved index, which must not be used to fetch a
    // handle.
    if (managerIndex == lq::detail::Manager::CreationFailed) {
        const auto message = manager.GetLastErrorMessage(true);
        std::optional<std::string> detail;
        // An empty message leaves the detail unset instead of reporting a blank one.
        if (message && !message->GetMessageW().empty()) {
            detail = message->GetMessageW();
        }
        // There is no return here: the connection status still gets its entry below.
        ReportCommunicationError(index, "Communication creation failed", detail);
    } else {
        m_table.SetHandle(index, manager.GetCommunication(managerIndex));
        project.SetManagerCommunicationIndex(index, managerIndex);
    }

    lq::CommunicationProxy& handle = m_table.GetHandle(index);
    bool registered = false;
    if (Tag::ConnectionStatus* status = project.GetConnectionStatus()) {
        // The new count includes the entry just added, so a count of 3 means entry 2.
        const unsigned count = status->AddCommunication();
        lq::Core::Tag::Special::ConnectionStateTag special(status->GetEntry(count - 1).GetData());
        registered = handle.RegisterTag(special);
    }
    // A refused registration fails the call only when there is a real handle behind it.
    return registered || handle.IsEmpty();
}
