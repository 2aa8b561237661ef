#pragma once
// Builds the alarm service of the project at start-up: the persistent memory blocks, the history
// loaded from them, the texts, the export and the back end. Without persistent memory it posts
// "NO HISTORY MEMORY FOUND" (the runtime ends) and makes no service. It keeps the service weakly
// to hand out the service's system-message and export adapters to the GUI runner.

#include "alarms/ServiceAdapters.h"
#include "project/AlarmServiceAbs.h"

#include <memory>

namespace Alarm {

class FactoryVRN final : public FactoryAbs {
public:
    std::shared_ptr<ServiceAbs> CreateService(ProjectRoot& root) override;

    std::shared_ptr<SystemMessageRecordsAbs> GetSystemMessageRecords() const;
    std::shared_ptr<FileExportTargetAbs> GetFileExportTarget() const;

private:
    std::weak_ptr<ServiceAbs> m_service;
};

} // namespace Alarm
