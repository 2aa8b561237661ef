#pragma once
// What runs once every tag is registered: each communication's start state (on or off, error
// reports held back for StartupErrorDisableTime, the turn-off rule for connections that cannot
// be established, the CAN settings), then the start-up read and gateway sync thread. Also the
// hand-over of the communications to the control-status service.

#include "communication/StartupSync.h"

#include <cstdint>
#include <memory>
#include <string>

class CommunicationTable;
class GatewayRelationTable;
class ProjectAbs;
struct RuntimeTagContainers;

namespace KTN::DeSer::Tag {

class CommunicationsModifier {
public:
    explicit CommunicationsModifier(CommunicationTable& table) : m_table(table) {}
    void ModifyAll();
    void ModifyCommunication(std::uint8_t index);
    void TurnOffCommunicationWhenEstablishingOfConnectionFails(std::uint8_t index);
    // StartupErrorDisableTime in seconds; a bad text is reported and 0 used.
    std::uint32_t GetStartupErrorDisableTime(std::uint8_t index);

private:
    void TurnOn(std::uint8_t index);
    void TurnOff(std::uint8_t index);
    void DisableErrorReportingFor(std::uint8_t index, std::uint32_t seconds);

    CommunicationTable& m_table;
};

class CommunicationsStarter {
public:
    CommunicationsStarter(CommunicationTable& table, RuntimeTagContainers& containers,
                          const GatewayRelationTable* gateways);
    virtual ~CommunicationsStarter() = default;
    virtual void Start();

    // The running start-up thread (null with "-commoff" or before Start).
    std::shared_ptr<detail::StartupSync> GetStartupSync() const { return m_sync; }
    // Lets tests choose how the start-up thread waits and posts.
    void SetStartupOptions(detail::StartupSyncOptions options) { m_options = std::move(options); }

private:
    CommunicationTable& m_table;
    RuntimeTagContainers& m_containers;
    const GatewayRelationTable* m_gateways;
    detail::StartupSyncOptions m_options;
    std::shared_ptr<detail::StartupSync> m_sync;
};

class ControlStatusServiceInitializer {
public:
    explicit ControlStatusServiceInitializer(ProjectAbs& project) : m_project(project) {}
    virtual ~ControlStatusServiceInitializer() = default;
    virtual void Run();

private:
    ProjectAbs& m_project;
};

} // namespace KTN::DeSer::Tag
